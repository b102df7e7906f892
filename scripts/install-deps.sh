#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, and only those missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  portaudio19-dev libpulse-dev libboost-dev qt6-svg-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang-format clang-tidy
  dpkg-dev file desktop-file-utils appstream
  pulseaudio pulseaudio-utils libasound2-plugins alsa-utils
  pipewire pipewire-bin wireplumber libpipewire-0.3-modules dbus-daemon
  xvfb xauth fonts-dejavu-core fonts-dejavu-extra
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
