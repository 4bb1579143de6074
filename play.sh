#!/usr/bin/env bash
# Installs what the game needs, builds the program, the tools and the game data (not the
# tests), prepares the game directory and starts the game in it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh play
# A build folder that ./test.sh configured keeps its configuration: only targets are named here.
[[ -f build/build.ninja ]] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
tools=(velm-pack velm-scene velm-bink velm-dds velm-demo-gen)
if ! cmake --build build -j "$(nproc)" --target velm "${tools[@]}" velm-game-items >build/play-build.log 2>&1; then
  cat build/play-build.log
  echo "play.sh: the build failed (its output: build/play-build.log)" >&2
  exit 1
fi
game=build/game
mkdir -p "$game"
cp -rn tests/fixtures/game/. "$game"/ 2>/dev/null || true
[[ -d $game/Global ]] || build/tools/velm-demo-gen global "$game"
cd "$game"
exec ../velm
