#!/bin/sh
# Checks the Debian package that `make deb` built: its control fields, that
# it holds the program, the gzipped manual page, the bash completion, the
# copyright file and the changelog and nothing else, that lintian finds no
# error and no warning in it, and that the program in it runs. As root in CI (CI=true) it also installs the package
# into the system with dpkg -i, runs the installed program and removes the
# package again.
#
# Usage: tests/packaging/check-deb.sh [PACKAGE.deb]
#        (default: the one zazize_*.deb in $BUILD, which defaults to build/)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)

if [ $# -ge 1 ]; then
    deb=$1
else
    set -- "$source/${BUILD:-build}"/zazize_*.deb
    if [ $# -ne 1 ] || [ ! -f "$1" ]; then
        echo "check-deb: expected exactly one zazize_*.deb in ${BUILD:-build}/ (run make deb): $*" >&2
        exit 2
    fi
    deb=$1
fi
echo "checking $deb"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zazize-deb.XXXXXX")
installed_here=false
cleanup() {
    if $installed_here; then
        dpkg -r zazize >/dev/null 2>&1 || echo "check-deb: could not remove the zazize package" >&2
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

field() {
    dpkg-deb -f "$deb" "$1"
}

# Without a terminal the program refuses at once with exit status 1 and
# says why on stderr.
check_runs() {
    status=0
    "$1" </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status" -eq 1 ] || fail "$1 without a terminal: exit status $status, expected 1"
    grep -q 'must be a terminal' "$scratch/err" || fail "$1 without a terminal: no message on stderr: $(cat "$scratch/err")"
    # The program's version is the package's.
    [ "$("$1" --version </dev/null 2>&1)" = "zazize $version" ] ||
        fail "$1 --version says '$("$1" --version </dev/null 2>&1)', expected 'zazize $version'"
}

# The control fields.
dpkg-deb -I "$deb" >"$scratch/info" || { fail "dpkg-deb -I cannot read the package"; exit 1; }
cat "$scratch/info"
[ "$(field Package)" = zazize ] || fail "Package is '$(field Package)', expected zazize"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)', expected utils"
[ "$(field Maintainer)" = "The ZazIze developers <zazize-bugs@example.org>" ] ||
    fail "Maintainer is '$(field Maintainer)'"
arch=$(dpkg --print-architecture)
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)', expected $arch"
version=$(field Version)
case $(basename "$deb") in
    "zazize_${version}_${arch}.deb") ;;
    *) fail "file name $(basename "$deb") does not match zazize_${version}_${arch}.deb" ;;
esac
depends=$(field Depends)
for lib in libc6 libtinfo6; do
    echo "$depends" | tr ',' '\n' | grep -Eq "^ *$lib( |\$)" || fail "Depends '$depends' does not name $lib"
done
description=$(field Description)
[ "$(echo "$description" | head -n 1)" != "" ] || fail "Description has no summary"
[ "$(echo "$description" | wc -l)" -ge 2 ] || fail "Description has no long text"

# The contents, owned by root, nothing else.
dpkg-deb -c "$deb" >"$scratch/contents" || { fail "dpkg-deb -c cannot list the package"; exit 1; }
files=$(awk '$1 !~ /^d/ { print $1, $2, $6 }' "$scratch/contents" | LC_ALL=C sort)
expected="-rw-r--r-- root/root ./usr/share/bash-completion/completions/zazize
-rw-r--r-- root/root ./usr/share/doc/zazize/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/zazize/copyright
-rw-r--r-- root/root ./usr/share/man/man1/zazize.1.gz
-rwxr-xr-x root/root ./usr/bin/zazize"
[ "$files" = "$expected" ] || fail "package contents differ; expected:
$expected
got:
$files"

# The unpacked files.
dpkg-deb -x "$deb" "$scratch/root"
# The page as written in the source, which names the package's version.
cp "$source/doc/zazize.1" "$scratch/zazize.1"
gzip -dc "$scratch/root/usr/share/man/man1/zazize.1.gz" | cmp -s - "$scratch/zazize.1" ||
    fail "zazize.1.gz does not unpack to doc/zazize.1 with version $version"
[ -x "$scratch/root/usr/bin/zazize" ] && check_runs "$scratch/root/usr/bin/zazize"
cmp -s "$scratch/root/usr/share/bash-completion/completions/zazize" "$source/doc/zazize.bash-completion" ||
    fail "the bash completion differs from doc/zazize.bash-completion"
cmp -s "$scratch/root/usr/share/doc/zazize/copyright" "$source/cmake/debian/copyright" ||
    fail "the copyright file differs from cmake/debian/copyright"
# The copyright file in Debian's machine-readable format, with the licence
# of LICENSE: MIT, its text in full (it is not among the common licences).
copyright=$scratch/root/usr/share/doc/zazize/copyright
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "the copyright file is not in the machine-readable format"
grep -qx 'License: MIT' "$copyright" || fail "the copyright file does not say License: MIT"
grep -q 'Permission is hereby granted, free of charge' "$copyright" || fail "the copyright file lacks the MIT text"
grep -qx 'Copyright (c) 2026 ZazIze developers' "$source/LICENSE" || fail "LICENSE lacks its copyright line"
gzip -dc "$scratch/root/usr/share/doc/zazize/changelog.gz" | cmp -s - "$source/cmake/debian/changelog" ||
    fail "changelog.gz does not unpack to cmake/debian/changelog"
# The changelog's latest entry is this version.
first=$(gzip -dc "$scratch/root/usr/share/doc/zazize/changelog.gz" | head -n 1)
[ "$first" = "zazize ($version) unstable; urgency=medium" ] ||
    fail "the changelog begins '$first', not with version $version"

# Debian's own checks: no error and no warning, the pedantic and
# experimental ones shown too. The notes on the spelling of texts the screens
# show word for word are information only, and stay.
if command -v lintian >/dev/null 2>&1; then
    lintian -EIL +pedantic "$deb" >"$scratch/lintian" 2>"$scratch/lintian.err" || true
    cat "$scratch/lintian"
    if grep -Eq '^[EW]: ' "$scratch/lintian"; then
        fail "lintian reports errors or warnings:
$(grep -E '^[EW]: ' "$scratch/lintian")"
    fi
    if grep -v 'running with root privileges' "$scratch/lintian.err" | grep -q .; then
        fail "lintian failed: $(cat "$scratch/lintian.err")"
    fi
else
    fail "lintian is missing (scripts/install-deps deb installs it)"
fi

# Installing into the real system, only as root in CI.
if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then
    if dpkg-query -W -f='${db:Status-Status}' zazize 2>/dev/null | grep -q installed ||
        [ -e /usr/bin/zazize ]; then
        fail "zazize is already installed on this system; not installing over it"
    else
        installed_here=true
        if dpkg -i "$deb"; then
            [ "$(dpkg-query -W -f='${db:Status-Status}' zazize)" = installed ] ||
                fail "dpkg does not list zazize as installed"
            [ -x /usr/bin/zazize ] || fail "/usr/bin/zazize missing after dpkg -i"
            [ -x /usr/bin/zazize ] && check_runs /usr/bin/zazize
            # Docker images may exclude manual pages from dpkg; check it where kept.
            if [ -e /usr/share/man/man1/zazize.1.gz ] && command -v man >/dev/null 2>&1; then
                [ "$(man -w zazize 2>/dev/null)" = /usr/share/man/man1/zazize.1.gz ] ||
                    fail "man -w zazize does not find the installed page"
            fi
            if dpkg -r zazize; then
                installed_here=false
                [ ! -e /usr/bin/zazize ] || fail "/usr/bin/zazize still there after dpkg -r"
                [ ! -e /usr/share/man/man1/zazize.1.gz ] || fail "the manual page still there after dpkg -r"
                [ ! -e /usr/share/bash-completion/completions/zazize ] ||
                    fail "the bash completion still there after dpkg -r"
            else
                fail "dpkg -r zazize failed"
            fi
        else
            fail "dpkg -i failed"
        fi
    fi
else
    echo "note: not installing into the system (that needs root and CI=true)"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package checks passed"
