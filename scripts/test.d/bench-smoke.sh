#!/usr/bin/env bash
# Runs every bench of bench/ once in its smoke mode (QUORLIN_BENCH_SMOKE=1: each case once, at
# small sizes) to show that each still measures. A bench that exits with an error, reports an
# error on a case (SkipWithError), or writes no results fails the run. The figures are not
# judged here: scripts/bench.sh measures. Needs the display scripts/test.sh provides.
set -euo pipefail
source "$(dirname "$0")/../common.sh"

if [ -z "${DISPLAY:-}" ]; then
  echo "bench smoke: no display" >&2
  exit 1
fi
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
status=0
found=0
for b in "$BUILD_DIR"/bench/bin/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  found=1
  name="$(basename "$b")"
  start=$SECONDS
  rc=0
  QUORLIN_BENCH_SMOKE=1 timeout 900 "$b" --benchmark_min_time=0.01 \
    --benchmark_out="$OUT/$name.json" --benchmark_out_format=json >"$OUT/$name.log" 2>&1 || rc=$?
  verdict="$(python3 - "$OUT/$name.json" <<'PY'
import json, sys
try:
    with open(sys.argv[1]) as f:
        runs = json.load(f).get("benchmarks", [])
except (OSError, ValueError) as e:
    print("no results (%s)" % e)
    sys.exit(1)
if not runs:
    print("no case ran")
    sys.exit(1)
bad = [r for r in runs if r.get("error_occurred")]
for r in bad:
    print("%s: %s" % (r.get("name"), r.get("error_message", "error")))
sys.exit(1 if bad else 0)
PY
)" || { [ "$rc" != 0 ] || rc=1; }
  if [ "$rc" != 0 ]; then
    echo "FAIL $name ($((SECONDS - start)) s, exit $rc)"
    [ -n "$verdict" ] && echo "$verdict"
    tail -n 30 "$OUT/$name.log"
    status=1
  else
    echo "ok   $name ($((SECONDS - start)) s)"
  fi
done
if [ "$found" = 0 ]; then
  echo "bench smoke: no bench in $BUILD_DIR/bench/bin (configured with QUORLIN_BUILD_BENCH=OFF?)" >&2
  exit 1
fi
exit $status
