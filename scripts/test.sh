#!/usr/bin/env bash
# Runs every test: the normal build, then AddressSanitizer+UBSan, then ThreadSanitizer for the
# tests that start threads, then the Windows cross build with its tests under Wine, then each fuzz
# target for 25 s and a one-minute soak run (scripts/fuzz.sh and scripts/soak.sh run longer).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
jobs=$(nproc)
# GCC 12's sanitizer runtime misreads a thread's dynamic TLS under this glibc once libraries with TLS
# are loaded at run time, and the leak check's tracer then dies at exit ("Tracer caught signal 11").
# Without following __tls_get_addr, dynamic TLS blocks are not leak roots: that errs towards a report.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="suppressions=$PWD/tests/support/tsan.supp:halt_on_error=1:second_deadlock_stack=1"

for preset in default asan tsan; do
    started=$SECONDS
    echo "== $preset build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "== $preset tests"
    ctest --preset "$preset" -j "$jobs"
    echo "== $preset step took $((SECONDS - started)) s"
done

# The Windows x64 module, cross-built with mingw-w64 and run under Wine, after the Linux builds
# (its frames are compared with the default build's).
echo "== windows build"
wine=$(command -v wine64 || command -v wine || { [[ -x /usr/lib/wine/wine64 ]] && echo /usr/lib/wine/wine64; } || true)
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || [[ ! -f build/deps/glew/src/glew.c ]] ||
    [[ -z $wine ]] || ! command -v xvfb-run >/dev/null; then
    echo "== windows: SKIPPED: scripts/setup.sh could not install mingw-w64, Wine, Xvfb or Debian's GLEW source"
else
    started=$SECONDS
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$jobs"
    echo "== windows tests"
    ctest --preset windows -j "$jobs"
    echo "== windows step took $((SECONDS - started)) s"
fi

started=$SECONDS
echo "== fuzz"
./scripts/fuzz.sh 25
echo "== fuzz step took $((SECONDS - started)) s"
started=$SECONDS
echo "== soak"
./scripts/soak.sh 1
echo "== soak step took $((SECONDS - started)) s"
