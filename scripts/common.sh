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

# Starts weston with its X11 back end as one window on the suite's Xvfb (DISPLAY must be
# set): a compositor with a seat, so the client can run as a native Wayland client. It gets a
# runtime folder of its own (0700) and a socket name unique to this run; WAYLAND_DISPLAY is
# exported as the socket's full path, so clients find it whatever their XDG_RUNTIME_DIR.
# Weston and the helpers it launches share one process group, which quorlin_stop_weston ends.
# Returns non-zero (after printing weston's log) when the socket does not come up.
quorlin_start_weston() {
  WESTON_DIR="$(mktemp -d "${TMPDIR:-/tmp}/quorlin-weston.XXXXXX")"
  chmod 700 "$WESTON_DIR"
  local socket="quorlin-$$-$RANDOM"
  # No panel, lock screen, animations or on-screen keyboard; a plain background.
  cat >"$WESTON_DIR/weston.ini" <<'INI'
[core]
idle-time=0

[shell]
panel-position=none
locking=false
startup-animation=none
animation=none
close-animation=none
focus-animation=none
background-color=0xff30343c

[input-method]
path=
INI
  XDG_RUNTIME_DIR="$WESTON_DIR" setsid weston --backend=x11-backend.so --socket="$socket" \
    --width=1600 --height=1000 --idle-time=0 --config="$WESTON_DIR/weston.ini" \
    --log="$WESTON_DIR/weston.log" </dev/null >/dev/null 2>&1 &
  WESTON_PID=$!
  for _ in $(seq 1 200); do
    [ -S "$WESTON_DIR/$socket" ] && break
    kill -0 "$WESTON_PID" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -S "$WESTON_DIR/$socket" ] || ! kill -0 "$WESTON_PID" 2>/dev/null; then
    echo "weston did not start:" >&2
    cat "$WESTON_DIR/weston.log" >&2 2>/dev/null || true
    quorlin_stop_weston
    return 1
  fi
  export WAYLAND_DISPLAY="$WESTON_DIR/$socket"
}

# Ends weston and every process it launched, and removes its runtime folder.
quorlin_stop_weston() {
  if [ -n "${WESTON_PID:-}" ]; then
    kill -TERM -- "-$WESTON_PID" 2>/dev/null || true
    for _ in $(seq 1 60); do
      kill -0 -- "-$WESTON_PID" 2>/dev/null || break
      sleep 0.05
    done
    kill -KILL -- "-$WESTON_PID" 2>/dev/null || true
    wait "$WESTON_PID" 2>/dev/null || true
    WESTON_PID=""
  fi
  unset WAYLAND_DISPLAY
  if [ -n "${WESTON_DIR:-}" ]; then
    rm -rf "$WESTON_DIR"
    WESTON_DIR=""
  fi
}
