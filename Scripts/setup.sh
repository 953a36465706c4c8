#!/usr/bin/env bash
# Installs every Debian 12 package the project needs. Idempotent; run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  libicu-dev nlohmann-json3-dev libcurl4-openssl-dev libssl-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  python3 sox lua5.4 zip unzip bc
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev libqt6websockets6-dev libgl-dev libxkbcommon-dev
  qt6-qpa-plugins fonts-dejavu-core
  libsdl2-dev libsdl2-mixer-dev libusb-1.0-0-dev libseccomp-dev libsecret-1-dev bubblewrap
  xvfb xauth x11-utils xdotool imagemagick desktop-file-utils shared-mime-info xdg-utils
  dbus-daemon dbus-bin dbus-x11 at-spi2-core python3-pyatspi python3-icu python3-pil
  libx11-dev libxtst-dev umockdev openssl ca-certificates python3-semver python3-rfc3986
  libcairo2-dev libexpat1-dev librsvg2-bin pngcheck
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup.sh: missing packages (${missing[*]}); run as root" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
