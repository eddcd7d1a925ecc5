#!/usr/bin/env bash
# Builds the app and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/ and runs the tests there; any report fails its test.
# Arguments go to ctest, e.g. scripts/sanitize.sh -R 'MarkdownWebView|ChatComposer'.
# ZORVATH_SANITIZE_JOBS sets the build's parallel jobs (all cores if unset).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${ZORVATH_SANITIZE_BUILD_DIR:-$ROOT/build-asan}"

cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVATH_SANITIZE=ON \
    -DZORVATH_BUILD_BENCH=OFF -DZORVATH_ORDER_STARTUP_CODE=OFF
cmake --build "$BUILD_DIR" --parallel "${ZORVATH_SANITIZE_JOBS:-$(nproc)}"

# The web engine allocates and frees some objects through mismatched
# operators of its own; leaks of the web engine and Qt's globals at exit are
# not ours either.
export ASAN_OPTIONS="new_delete_type_mismatch=0:detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure "$@"
