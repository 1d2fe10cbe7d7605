#!/usr/bin/env bash
# The sanitizer leg: builds the project with AddressSanitizer and UBSan (QUORLIN_SANITIZE) in a
# build folder of its own and runs every CTest suite under them, the Wayland runs in weston
# included. Any report fails the run: ASan and UBSan stop the test at their first finding, and
# LeakSanitizer checks every process at its exit; tests/sanitizer/lsan.supp names the leaks of
# system libraries that are not ours to fix. Runs inside scripts/test.sh (display, D-Bus
# session, secret store).
set -euo pipefail
source "$(dirname "$0")/../common.sh"
BUILD_DIR="${QUORLIN_SANITIZE_BUILD_DIR:-$ROOT/build-asan}"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# -Os keeps the instrumented binaries to a third of their -O1 size (each test links the whole
# core); line tables are enough for the reports' stacks. The benches are not built: timing an
# instrumented build tells nothing.
start=$SECONDS
quorlin_build RelWithDebInfo -DQUORLIN_SANITIZE=ON -DQUORLIN_BUILD_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-Os -g1 -DNDEBUG" "${launcher[@]}" >/dev/null
echo "sanitizer build: $((SECONDS - start)) s"

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizer/lsan.supp:print_suppressions=0"

status=0
start=$SECONDS
( cd "$BUILD_DIR" && ctest --output-on-failure -j"$(nproc)" -LE 'wayland|software' "$@" ) || status=1
( cd "$BUILD_DIR" && ctest --output-on-failure -L software "$@" ) || status=1
echo "sanitizer suites and software renderer runs: $((SECONDS - start)) s"

start=$SECONDS
if quorlin_start_weston; then
  ( cd "$BUILD_DIR" && ctest --output-on-failure -L wayland "$@" ) || status=1
  quorlin_stop_weston
else
  status=1
fi
echo "sanitizer Wayland runs: $((SECONDS - start)) s"
exit $status
