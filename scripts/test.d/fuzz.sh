#!/usr/bin/env bash
# Builds the answer-decoding fuzzer with clang + libFuzzer (AddressSanitizer, UBSan, leak
# checks) in its own build folder and runs it for 30 s. Any crash, hang, leak or disagreement
# with QJsonDocument fails the run.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${QUORLIN_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_TO_RUN="${QUORLIN_FUZZ_SECONDS:-30}"

cmake -S "$ROOT/tests/fuzz" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$BUILD" -j"$(nproc)" >/dev/null

CORPUS="$(mktemp -d)"
trap 'rm -rf "$CORPUS"' EXIT
cp "$ROOT"/tests/fuzz/seeds/* "$CORPUS"/
cd "$BUILD"
ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ./fuzz_records "$CORPUS" -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -dict="$ROOT/tests/fuzz/records.dict" -print_final_stats=1 2>&1 | tail -n 40
status=${PIPESTATUS[0]}
exit "$status"
