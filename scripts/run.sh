#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts the client.
#
#   scripts/run.sh                 the client on a demo profile of its own (under the build
#                                  folder) against the local content server on 127.0.0.1:2026,
#                                  which is stopped again when the client exits
#   scripts/run.sh --own-profile   only the client, on your own profile and server
#
# Any other argument goes to the client.
set -euo pipefail
source "$(dirname "$0")/common.sh"

own_profile=0
client_args=()
for arg in "$@"; do
  if [ "$arg" = "--own-profile" ]; then
    own_profile=1
  else
    client_args+=("$arg")
  fi
done

"$ROOT/scripts/install-deps.sh"
quorlin_build Release

CLIENT="$BUILD_DIR/bin/quorlin"
if [ "$own_profile" = 1 ]; then
  exec "$CLIENT" "${client_args[@]}"
fi

SERVER="$BUILD_DIR/bin/quorlin-content-server"
SERVER_URL="http://127.0.0.1:2026"
DEMO="$BUILD_DIR/demo-profile"
mkdir -p "$DEMO/config/Quorlin" "$DEMO/cache" "$DEMO/data"

# The demo profile always names the local server; whatever else the client stored stays.
settings="$DEMO/config/Quorlin/Quorlin.conf"
touch "$settings"
if grep -q '^quorlin\.mac\.server_url=' "$settings"; then
  sed -i "s|^quorlin\.mac\.server_url=.*|quorlin.mac.server_url=$SERVER_URL|" "$settings"
elif grep -q '^\[General\]' "$settings"; then
  sed -i "s|^\[General\]|[General]\nquorlin.mac.server_url=$SERVER_URL|" "$settings"
else
  printf '[General]\nquorlin.mac.server_url=%s\n\n%s' "$SERVER_URL" "$(cat "$settings")" >"$settings"
fi

server_log="$DEMO/content-server.log"
QT_QPA_PLATFORM=offscreen "$SERVER" --port 2026 --media-dir "$BUILD_DIR/demo-media" \
  --log "$DEMO/requests.jsonl" >"$server_log" 2>&1 &
SERVER_PID=$!
trap 'kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true' EXIT

for _ in $(seq 1 100); do
  grep -q '^listening on ' "$server_log" 2>/dev/null && break
  if ! kill -0 "$SERVER_PID" 2>/dev/null; then
    echo "The content server did not start:" >&2
    cat "$server_log" >&2
    exit 1
  fi
  sleep 0.1
done
echo "Content server on $SERVER_URL (log: $server_log); test account demo@quorlin.local / quorlin2026"

status=0
XDG_CONFIG_HOME="$DEMO/config" XDG_CACHE_HOME="$DEMO/cache" XDG_DATA_HOME="$DEMO/data" \
  "$CLIENT" "${client_args[@]}" || status=$?
exit $status
