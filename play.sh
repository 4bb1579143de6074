#!/usr/bin/env bash
# Installs what the game needs, builds the program, the tools and the demo game (not the
# tests) into build/demo and starts the game there.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh play
# A build folder that ./test.sh configured keeps its configuration: only targets are named here.
[[ -f build/build.ninja ]] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
tools=(velm-pack velm-scene velm-bink velm-dds velm-dsd velm-demo-gen)
if ! cmake --build build -j "$(nproc)" --target velm "${tools[@]}" demo >build/play-build.log 2>&1; then
  cat build/play-build.log
  echo "play.sh: the build failed (its output: build/play-build.log)" >&2
  exit 1
fi
# The demo game, which the demo target writes from demo/.
game=build/demo
cd "$game"
exec ../velm
