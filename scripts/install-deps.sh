#!/usr/bin/env bash
# Installs every Debian 12 package needed to build, run and test the client.
# Skips the install when everything is already present; works as root or through sudo.
set -euo pipefail

# qml6-module-qt-labs-qmlmodels: DelegateChooser (lists whose rows are of several kinds).
# fcitx5-frontend-qt6: Chinese input in the client's text fields under fcitx5 (the ibus
# front end ships with Qt itself). weston and qt6-wayland: the tests' runs as a native Wayland
# client, in weston on the tests' Xvfb. qt6-base-private-dev: the platform plugin's native
# interface, through which the player gets the Wayland display for hardware decoding.
PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools qt6-svg-dev
  qt6-tools-dev-tools
  libqt6svg6 qt6-qpa-plugins libqt6opengl6-dev
  qcoro-qt6-dev qtkeychain-qt6-dev libmpv-dev libsecret-1-0
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-templates
  qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-shapes
  qml6-module-qt5compat-graphicaleffects qml6-module-qt-labs-platform qml6-module-qt-labs-qmlmodels
  qt6-translations-l10n fonts-noto-cjk adwaita-icon-theme
  fcitx5-frontend-qt6
  xvfb xauth xdotool ffmpeg gnome-keyring dbus dbus-x11 libsecret-tools libxcb1-dev
  libbenchmark-dev clang libclang-rt-14-dev
  mesa-utils libgl1-mesa-dri openssl
  weston qt6-wayland
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
