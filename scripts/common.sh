# Shared by the scripts: the build folder and a configured, built tree.
# Source it; it defines quorlin_build <type>.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${QUORLIN_BUILD_DIR:-$ROOT/build}"

quorlin_build() {
  local type="$1"; shift
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  # -l keeps parallel builds from piling up when the machine is already busy.
  cmake --build "$BUILD_DIR" -j"$(nproc)" -- -l "$(( $(nproc) + 4 ))"
}

# Starts one Xvfb for everything that needs a display and exports DISPLAY.
quorlin_start_xvfb() {
  local fdfile
  fdfile="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  export DISPLAY=":$(cat "$fdfile")"
  rm -f "$fdfile"
}
