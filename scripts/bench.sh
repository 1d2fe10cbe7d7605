#!/usr/bin/env bash
# Builds (Release) and runs every benchmark of bench/; each prints its figures beside a
# baseline measured in the same run.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$ROOT/scripts/install-deps.sh"
QUORLIN_BUILD_DIR="${QUORLIN_BUILD_DIR:-$ROOT/build-release}"
BUILD_DIR="$QUORLIN_BUILD_DIR"
quorlin_build Release
quorlin_start_xvfb
trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
for b in "$BUILD_DIR"/bench/bin/*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
