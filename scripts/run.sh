#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts the client.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$ROOT/scripts/install-deps.sh"
quorlin_build Release
exec "$BUILD_DIR/bin/quorlin" "$@"
