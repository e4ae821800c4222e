#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need. Quick when all are present.
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config clang-format libsdl2-dev libsdl2-ttf-dev fonts-liberation
          libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri libegl1 libegl-mesa0 libwayland-dev
          libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool imagemagick weston)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi
