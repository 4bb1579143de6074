#!/usr/bin/env bash
# Installs the Debian packages that are missing; does nothing when all are there.
#   scripts/install-deps.sh play   what the program, the tools and the game data need
#   scripts/install-deps.sh test   that, and what the tests, the sanitizer and fuzz builds need
set -euo pipefail

play=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libopenal-dev libgl1-mesa-dri libegl-dev libgles-dev
  libavcodec-dev libavformat-dev libswscale-dev libswresample-dev libavutil-dev
  libmpg123-dev libjpeg-dev libpng-dev zlib1g-dev
  ffmpeg
)
test=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  imagemagick xvfb xauth xdotool x11-utils libx11-dev
)

case "${1:-}" in
  play) packages=("${play[@]}") ;;
  test) packages=("${play[@]}" "${test[@]}") ;;
  *) echo "usage: $0 play|test" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}" >/dev/null
