#!/bin/sh
# Installs a build with the /usr prefix into a scratch DESTDIR, the way a
# packager does, and checks what lands there: the program, executable and
# runnable, its manual page, plain from `cmake --install` and gzipped
# (without name or time stamp) when installed for the Debian package, and its
# bash completion; the package's install adds the copyright file and the
# gzipped changelog.
#
# Usage: check-install.sh CMAKE BUILD_DIR SOURCE_DIR
set -eu

if [ $# -ne 3 ]; then
    echo "usage: $0 CMAKE BUILD_DIR SOURCE_DIR" >&2
    exit 2
fi
cmake=$1
build=$2
source=$3

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zazize-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' HUP INT TERM

# The one version, project() in CMakeLists.txt, and the manual page, which
# names it in its header.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
source_page=$source/doc/zazize.1

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The regular files and links under a staged root, one path a line, sorted.
installed_files() {
    (cd "$1" && find . ! -type d | LC_ALL=C sort)
}

# The installed program runs from its new place; without a terminal it
# refuses at once with exit status 1 and says why.
check_runs() {
    status=0
    "$1" </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status" -eq 1 ] || fail "$1 without a terminal: exit status $status, expected 1"
    grep -q 'must be a terminal' "$scratch/err" || fail "$1 without a terminal: no message on stderr: $(cat "$scratch/err")"
    [ ! -s "$scratch/out" ] || fail "$1 without a terminal: wrote to stdout: $(cat "$scratch/out")"
    status=0
    "$1" --version </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status" -eq 0 ] || fail "$1 --version: exit status $status, expected 0"
    [ "$(cat "$scratch/out")" = "zazize $version" ] ||
        fail "$1 --version says '$(cat "$scratch/out")', expected 'zazize $version'"
}

[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
grep -q "^\.TH ZAZIZE 1 .* \"ZazIze $version\"" "$source_page" ||
    fail "the manual page's header does not carry version $version: $(grep '^\.TH' "$source_page")"

# 1. cmake --install --prefix /usr with DESTDIR: plain manual page.
plain=$scratch/plain
if ! DESTDIR=$plain "$cmake" --install "$build" --prefix /usr >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log" >&2
    fail "cmake --install failed"
    exit 1
fi
expected="./usr/bin/zazize
./usr/share/bash-completion/completions/zazize
./usr/share/man/man1/zazize.1"
actual=$(installed_files "$plain")
[ "$actual" = "$expected" ] || fail "installed files differ; expected:
$expected
got:
$actual"

bin=$plain/usr/bin/zazize
if [ -f "$bin" ]; then
    [ -x "$bin" ] || fail "usr/bin/zazize is not executable"
    check_runs "$bin"
fi
page=$plain/usr/share/man/man1/zazize.1
if [ -f "$page" ]; then
    cmp -s "$page" "$source_page" || fail "the installed manual page differs from $source_page"
    [ ! -x "$page" ] || fail "the manual page is executable"
    # Rendering is checked where man-db is at hand; building needs none of it.
    if command -v man >/dev/null 2>&1 && command -v groff >/dev/null 2>&1; then
        warnings=$(man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || fail "man cannot render the manual page"
        [ -z "$warnings" ] || fail "the manual page renders with warnings:
$warnings"
    else
        echo "note: man or groff missing, the manual page's rendering is not checked"
    fi
fi

# The completion offers the verbs, the keys after --set and the words of a
# toggle.
completion=$plain/usr/share/bash-completion/completions/zazize
if [ -f "$completion" ]; then
    # Directories are offered as ls offers them (the filenames option: a
    # "/" after each and no space), for the DIRECTORY, --migrate and --drive.
    mkdir -p "$scratch/tree/prov/node1" "$scratch/tree/prov/node2" "$scratch/tree/bbbs"
    got=$(cd "$scratch/tree" && bash -c '
        source "$1"
        compopt() { local IFS=" "; offered="$offered $*"; }
        offer() {
            offered=""
            COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _zazize
            echo "[$(printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " ")]$offered"
        }
        offer zazize --pr
        offer zazize --set use4
        offer zazize --set mode50 = F
        offer zazize --print --s
        offer zazize --mi
        offer zazize --no
        offer zazize --check prov/
        offer zazize --migrate bb
        offer zazize --drive C = pr
        offer zazize --set a=1 --det' _ "$completion" 2>&1)
    want="[--print]
[use4dos=] -o nospace
[FALSE]
[]
[--migrate]
[--no-mouse]
[prov/node1 prov/node2] -o filenames
[bbbs] -o filenames
[prov] -o filenames
[--detailed-exitcodes]"
    [ "$got" = "$want" ] || fail "the bash completion offers:
$got
expected:
$want"
fi

# 2. The install that CPack runs for the Debian package: gzip -9n.
packed=$scratch/packed
if ! DESTDIR=$packed "$cmake" -DCMAKE_INSTALL_PREFIX=/usr -DZAZIZE_GZIP_MANPAGES=ON -DZAZIZE_DEBIAN_DOCS=ON \
        -P "$build/cmake_install.cmake" >"$scratch/install-gz.log" 2>&1; then
    cat "$scratch/install-gz.log" >&2
    fail "the install with ZAZIZE_GZIP_MANPAGES failed"
    exit 1
fi
expected="./usr/bin/zazize
./usr/share/bash-completion/completions/zazize
./usr/share/doc/zazize/changelog.gz
./usr/share/doc/zazize/copyright
./usr/share/man/man1/zazize.1.gz"
actual=$(installed_files "$packed")
[ "$actual" = "$expected" ] || fail "files installed for the package differ; expected:
$expected
got:
$actual"
gz=$packed/usr/share/man/man1/zazize.1.gz
if [ -f "$gz" ]; then
    gzip -dc "$gz" | cmp -s - "$source_page" || fail "zazize.1.gz does not unpack to $source_page"
    # Header: ID1 ID2 CM FLG, then MTIME. -n leaves FLG without FNAME and MTIME 0.
    header=$(od -An -tx1 -N8 "$gz" | tr -d ' \n')
    case $header in
        1f8b080000000000) ;;
        *) fail "zazize.1.gz carries a name or time stamp (header $header)" ;;
    esac
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "install checks passed"
