#!/usr/bin/env bash
# Installs the Debian packages that are missing, and only those.
#   scripts/install-deps.sh           what the build, the program, the package and the tests need
#   scripts/install-deps.sh program   what building the program and its package needs, no more
set -euo pipefail

# The program and its Debian package: compilers, Qt, Qt's own translations and its translation
# tools (lrelease builds the program's translations; lupdate checks them), the two sound
# libraries, and dpkg-dev, which finds the package's dependencies.
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev qt6-translations-l10n qt6-l10n-tools
  portaudio19-dev libpulse-dev libboost-dev libasound2-plugins libkissfft-dev libsndfile1-dev
  dpkg-dev file
)
case "${1:-all}" in
program) ;;
all)
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev clang-format clang-tidy
    desktop-file-utils appstream
    pulseaudio pulseaudio-utils alsa-utils
    pipewire pipewire-bin wireplumber libpipewire-0.3-modules dbus-daemon
    xvfb xauth fonts-dejavu-core fonts-dejavu-extra sox
    openbox x11-utils xdotool ccache
    # scripts/cross-check.sh: the compilers for 64-bit ARM Linux and Windows, the emulators the
    # tests run under, and GoogleTest's sources to build for each
    g++-aarch64-linux-gnu qemu-user g++-mingw-w64-x86-64 wine64 googletest
  )
  ;;
*)
  echo "usage: scripts/install-deps.sh [program]" >&2
  exit 2
  ;;
esac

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
