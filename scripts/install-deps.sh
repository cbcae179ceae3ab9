#!/usr/bin/env bash
# Installs the Debian packages the terminal, its tools and its tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-multimedia-dev qt6-httpserver-dev
  qt6-connectivity-dev
  qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  qcoro-qt6-dev libserialport-dev nlohmann-json3-dev libsimdjson-dev
  libqrencode-dev libpcsclite-dev zbar-tools ffmpeg dbus-daemon
  fonts-dejavu-core xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && { echo "all packages present"; exit 0; }

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
