#!/bin/sh
# `make run` installs and builds only what the program needs: its install
# step names no package that only the tests, benchmarks, fuzzing or packaging
# use, and it builds the program alone.
# Usage: check-run-deps.sh SOURCE_DIR
set -u
source=$1
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

run_set=$("$source/scripts/install-deps" --list) || fail "install-deps --list failed"
test_set=$("$source/scripts/install-deps" --list test bench fuzz deb) || fail "install-deps --list test bench fuzz deb failed"
for p in libgtest-dev tmux procps xvfb xterm x11-apps imagemagick fonts-dejavu-core xdotool pterm mlterm screen libbenchmark-dev \
    whiptail dialog clang libclang-rt-dev dpkg-dev file lintian; do
    case " $run_set " in *" $p "*) fail "make run would install $p, which only the tests, benchmarks or packaging need" ;; esac
    case " $test_set " in *" $p "*) ;; *) fail "install-deps test bench fuzz deb does not name $p" ;; esac
done
for p in cmake ninja-build g++ libncurses-dev; do
    case " $run_set " in *" $p "*) ;; *) fail "make run would not install $p" ;; esac
done

# What `make run` does, without doing it (in a build directory that does not
# exist, so that it would be configured afresh).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
plan=$(make -n -C "$source" run BUILD="$scratch/build" 2>&1) || fail "make -n run failed: $plan"
echo "$plan" | grep -q '^scripts/install-deps$' || fail "make run does not call scripts/install-deps with no set: $plan"
echo "$plan" | grep -q 'install-deps .*test' && fail "make run installs the test set: $plan"
echo "$plan" | grep -q -- '-DZAZIZE_TESTS=OFF' || fail "make run configures the tests in: $plan"
echo "$plan" | grep -q -- '--target zazize' || fail "make run builds more than the program: $plan"
echo "$plan" | grep -q 'ctest' && fail "make run runs tests: $plan"

[ "$failures" -eq 0 ] || exit 1
echo "make run installs: $run_set"
