#!/usr/bin/env bash
# Builds the Release and the sanitizer builds and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
source scripts/headless-env.sh

jobs=$(nproc)
configure() {  # dir, extra cmake args...
  local dir=$1; shift
  [[ -f $dir/build.ninja ]] || cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}
configure build -DCMAKE_BUILD_TYPE=Release
configure build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELM_SANITIZE=ON
cmake --build build -j "$jobs" | grep -vE '^\[[0-9]+/[0-9]+\]' || true
cmake --build build -j "$jobs" >/dev/null   # fails loudly if the first build failed
cmake --build build-asan -j "$jobs" >/dev/null
# The fuzz targets: clang with libFuzzer and the sanitizers, built only as far as they need.
[[ -f build-fuzz/build.ninja ]] || CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELM_SANITIZE=ON -DVELM_FUZZ=ON -DVELM_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_pack_readers fuzz_settings_file fuzz_scene_description \
  fuzz_cell_records fuzz_script_block fuzz_global_settings fuzz_predmets fuzz_wave >/dev/null

status=0
echo "== Release"
(cd build && timeout -s KILL 1500 ctest -j "$jobs" --output-on-failure --timeout 300) || status=1
echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
(cd build-asan && timeout -s KILL 2400 ctest -j "$jobs" --output-on-failure --timeout 600) || status=1

echo "== Fuzzing (bounded)"
fuzz=$PWD/build-fuzz
mkdir -p "$fuzz/corpus/pack_readers" "$fuzz/corpus/settings_file" "$fuzz/findings" "$fuzz/run"
# The scene readers start from the text fixtures of the scene tests.
for target in scene_description cell_records script_block global_settings predmets wave; do
  mkdir -p "$fuzz/corpus/$target"
done
cp -n tests/fixtures/scenes/*/*.scc tests/fixtures/scenes/*/*.txt "$fuzz/corpus/scene_description/"
cp -n tests/fixtures/scenes/*/*.scc "$fuzz/corpus/cell_records/"
cp -n tests/fixtures/scenes/*/*.txt "$fuzz/corpus/script_block/"
cp -n tests/fixtures/game/GlobalSettings.def "$fuzz/corpus/global_settings/"
cp -n tests/fixtures/scenes/Predmets/Predmets.prd "$fuzz/corpus/predmets/"
# The WAV reader starts from a small PCM file with a padded LIST chunk before its data.
printf 'RIFF\x34\x00\x00\x00WAVELIST\x03\x00\x00\x00abc\x00fmt \x10\x00\x00\x00\x01\x00\x01\x00\x22\x56\x00\x00\x44\xac\x00\x00\x02\x00\x10\x00data\x04\x00\x00\x00\x01\x02\x03\x04' \
  >"$fuzz/corpus/wave/seed.wav"
if [[ ! -f $fuzz/corpus/pack_readers/seed.psc ]]; then
  # Seeds: small packs of both kinds from the pack writer, and the defaults' Settings.ini.
  printf 'PlayAVI(3);\r\n{\r\nx=1;\r\n}\r\n' >"$fuzz/run/cell.txt"
  printf 'ab' >"$fuzz/run/a.dds"
  build/tools/velm-pack files "$fuzz/corpus/pack_readers/seed.pvd" "$fuzz/run/cell.txt" "$fuzz/run/a.dds"
  build/tools/velm-pack scripts "$fuzz/corpus/pack_readers/seed.psc" "$fuzz/run/cell.txt" "$fuzz/run/a.dds"
  printf 'Resolution=1024;\r\nScreenBits=32;\r\nAudioVolum=100;\r\nMPEG3Volum=100;\r\nEnvVolum=100;\r\nSubTitres=1;\r\n' \
    >"$fuzz/corpus/settings_file/seed.ini"
fi
run_fuzz() {  # target, extra libFuzzer options...
  local target=$1; shift
  if (cd "$fuzz/run" && timeout -s KILL 180 "$fuzz/fuzz/fuzz_$target" -max_total_time=25 \
        -artifact_prefix="$fuzz/findings/$target-" "$@" "$fuzz/corpus/$target" >"$fuzz/run/$target.log" 2>&1); then
    echo "fuzz_$target: nothing found ($(grep -o 'Done [0-9]* runs' "$fuzz/run/$target.log"))"
  else
    echo "fuzz_$target: FOUND A FAULT (findings in $fuzz/findings):"
    tail -n 40 "$fuzz/run/$target.log"
    status=1
  fi
  rm -rf "$fuzz"/run/velm-fuzz-*
}
run_fuzz pack_readers -max_len=8192
run_fuzz settings_file -max_len=2048 -dict="$PWD/fuzz/settings.dict"
run_fuzz scene_description -max_len=4096 -dict="$PWD/fuzz/scene.dict"
run_fuzz cell_records -max_len=4096 -dict="$PWD/fuzz/scene.dict"
run_fuzz script_block -max_len=4096 -dict="$PWD/fuzz/scene.dict"
run_fuzz global_settings -max_len=2048 -dict="$PWD/fuzz/settings_text.dict"
run_fuzz predmets -max_len=4096 -dict="$PWD/fuzz/settings_text.dict"
run_fuzz wave -max_len=1024 -dict="$PWD/fuzz/wave.dict"
exit $status
