#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
# GUI tests share one Xvfb; everything runs inside a private D-Bus session with its own
# unlocked secret store and a temporary HOME, so no real keyring or profile is touched.
set -euo pipefail
source "$(dirname "$0")/common.sh"

if [ "${1:-}" != "--inner" ]; then
  "$ROOT/scripts/install-deps.sh"
  quorlin_build "${QUORLIN_BUILD_TYPE:-RelWithDebInfo}"
  TEST_HOME="$(mktemp -d)"
  trap 'rm -rf "$TEST_HOME"' EXIT
  mkdir -p "$TEST_HOME/run" && chmod 700 "$TEST_HOME/run"
  HOME="$TEST_HOME" XDG_CONFIG_HOME="$TEST_HOME/.config" XDG_CACHE_HOME="$TEST_HOME/.cache" \
  XDG_DATA_HOME="$TEST_HOME/.local/share" XDG_RUNTIME_DIR="$TEST_HOME/run" \
    dbus-run-session -- "$0" --inner "$@"
  exit $?
fi
shift

mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# An unlocked login keyring answering the Secret Service on this session's bus.
eval "$(printf 'quorlin-test' | gnome-keyring-daemon --unlock --components=secrets)" || true
export GNOME_KEYRING_CONTROL
quorlin_start_xvfb
trap 'quorlin_stop_weston; kill "$XVFB_PID" 2>/dev/null || true' EXIT

status=0
( cd "$BUILD_DIR" && ctest --output-on-failure -j"$(nproc)" -LE 'wayland|software' "$@" ) || status=$?

# The software runs (CTest label "software"): the same tests with Qt Quick's software adaptation,
# as on a desktop without OpenGL, one at a time, each window alone on the display.
echo "== Software renderer runs"
( cd "$BUILD_DIR" && ctest --output-on-failure -L software "$@" ) || status=1

# The Wayland runs (CTest label "wayland"): the same tests with the client as a native Wayland
# client, in weston, which runs as one window on the Xvfb. They come after the rest, so that
# no other test's window shares the display with the compositor.
echo "== Wayland runs (weston)"
if quorlin_start_weston; then
  ( cd "$BUILD_DIR" && ctest --output-on-failure -L wayland "$@" ) || status=1
  quorlin_stop_weston
else
  status=1
fi

for extra in "$ROOT"/scripts/test.d/*.sh; do
  [ -e "$extra" ] || continue
  echo "== $(basename "$extra")"
  bash "$extra" || status=1
done
exit $status
