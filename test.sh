#!/usr/bin/env bash
# Builds the Release, the sanitizer and the fuzz builds and runs the whole test suite
# headless. Quiet when all is well: one line per build, one per fuzz target, then the total.
# A failing build prints its output, a failing test its whole output.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
source scripts/headless-env.sh

jobs=$(nproc)
status=0
passed_total=0
failed_total=0

# Configures a build folder, or runs its configuration again (cheap) so that what ./play.sh
# configured without the test packages finds them now.
configure() {  # dir, cmake args for a new folder...
  local dir=$1; shift
  local out
  if [[ -f $dir/build.ninja ]]; then
    out=$(cmake "$dir" 2>&1) || { echo "$out"; echo "test.sh: configuring $dir failed" >&2; exit 1; }
  else
    out=$(cmake -S . -B "$dir" -G Ninja "$@" 2>&1) || { echo "$out"; echo "test.sh: configuring $dir failed" >&2; exit 1; }
  fi
}

build() {  # dir, cmake --build args...
  local dir=$1; shift
  if ! cmake --build "$dir" -j "$jobs" "$@" >"$dir/test-build.log" 2>&1; then
    cat "$dir/test-build.log"
    echo "test.sh: the build in $dir failed" >&2
    exit 1
  fi
}

# Runs ctest in a build folder; prints one line, or the failing tests' whole output.
run_tests() {  # label, dir, time limit of the run, time limit of one test, build time, VAR=value...
  local label=$1 dir=$2 limit=$3 one=$4 built=$5
  local environment=("${@:6}")
  local log=$dir/test-run.log start=$SECONDS rc=0
  (cd "$dir" && env "${environment[@]}" timeout -s KILL "$limit" ctest -j "$jobs" --no-tests=error --output-on-failure \
     --timeout "$one") >"$log" 2>&1 || rc=$?
  local took=$((SECONDS - start))
  local summary total failed
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [[ -n $summary ]]; then
    total=${summary##* out of }
    failed=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
  else
    total=0 failed=0
  fi
  passed_total=$((passed_total + total - failed))
  failed_total=$((failed_total + failed))
  if [[ $rc -eq 0 && -n $summary ]]; then
    echo "$label (built in ${built} s): $total tests passed in ${took} s"
    return
  fi
  status=1
  if [[ -z $summary ]]; then
    echo "$label (built in ${built} s): ctest ended without a summary (exit $rc) after ${took} s:"
    cat "$log"
    return
  fi
  echo "$label (built in ${built} s): $failed of $total tests FAILED in ${took} s (whole run: $log):"
  # Everything but the lines of the tests that passed and ctest's own trailer.
  awk '
    /^ *Start +[0-9]+: /                      { next }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /       { show = ($0 !~ / Passed +[0-9.]+ sec$/); if (show) print; next }
    /tests? failed out of [0-9]+/             { show = 0; next }
    /^Total Test time/                        { next }
    /^The following tests (FAILED|did not run):/ { show = 1 }
    /^(Errors while running CTest|Output from these tests are in:|Use "--rerun-failed)/ { show = 0 }
    show                                      { print }
  ' "$log"
}

configure build -DCMAKE_BUILD_TYPE=Release
configure build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELM_SANITIZE=ON
# The fuzz targets: clang with libFuzzer and the sanitizers, built only as far as they need.
CC=clang CXX=clang++ configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELM_SANITIZE=ON -DVELM_FUZZ=ON \
  -DVELM_TESTS=OFF

start=$SECONDS; build build; built=$((SECONDS - start))
run_tests "Release" build 1500 300 "$built"
start=$SECONDS; build build-asan; built=$((SECONDS - start))
# With LeakSanitizer: the dlclose shim after the sanitizer runtime keeps unloaded libraries
# symbolised; cmake/lsan.supp names the libraries' own leaks. intercept_tls_get_addr=0: the
# runtime's __tls_get_addr hook (GCC 12) takes a dynamic TLS block that malloc happens to put
# 16 bytes past a page boundary for an old glibc's block header, reads a start and a length
# from the bytes before it, and the leak checker's tracer then dies scanning that range at
# exit ("Tracer caught signal 11") whatever the test did. Without the hook those blocks are
# still scanned, as heap chunks reached from each thread's TLS.
run_tests "AddressSanitizer + UndefinedBehaviorSanitizer" build-asan 2400 600 "$built" \
  LD_PRELOAD="$(gcc -print-file-name=libasan.so):$PWD/build-asan/libvelm_nodlclose.so" \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 LSAN_OPTIONS="suppressions=$PWD/cmake/lsan.supp:print_suppressions=0"
start=$SECONDS
# The fuzz targets and the libFuzzer options of each, run in this order.
fuzz_targets=(pack_readers settings_file scene_description cell_records script_block global_settings predmets
              subtitles wave pictures xfile shader riff_wave bink_file font_cds frame_sequence bink_memory
              save_game)
declare -A fuzz_options=(
  [pack_readers]="-max_len=8192"
  [settings_file]="-max_len=2048 -dict=$PWD/fuzz/settings.dict"
  [scene_description]="-max_len=4096 -dict=$PWD/fuzz/scene.dict"
  [cell_records]="-max_len=4096 -dict=$PWD/fuzz/scene.dict"
  [script_block]="-max_len=4096 -dict=$PWD/fuzz/scene.dict"
  [global_settings]="-max_len=2048 -dict=$PWD/fuzz/settings_text.dict"
  [predmets]="-max_len=4096 -dict=$PWD/fuzz/settings_text.dict"
  [subtitles]="-max_len=4096 -dict=$PWD/fuzz/subtitles.dict"
  [wave]="-max_len=1024 -dict=$PWD/fuzz/wave.dict"
  [pictures]="-max_len=16384"
  [xfile]="-max_len=8192 -dict=$PWD/fuzz/xfile.dict"
  [shader]="-max_len=4096 -dict=$PWD/fuzz/shader.dict"
  [riff_wave]="-max_len=4096"
  [bink_file]="-max_len=16384"
  [font_cds]="-max_len=8192"
  [frame_sequence]="-max_len=4096"
  [bink_memory]="-max_len=8192"
  [save_game]="-max_len=8192 -dict=$PWD/fuzz/save_game.dict"
)
build build-fuzz --target "${fuzz_targets[@]/#/fuzz_}"
echo "Fuzz build (clang, libFuzzer): built in $((SECONDS - start)) s"

fuzz=$PWD/build-fuzz
mkdir -p "$fuzz/findings" "$fuzz/run"
# Each corpus holds the target's seeds and the inputs that once found a fault there, both
# kept in the repository: the run replays them all before it mutates.
for target in "${fuzz_targets[@]}"; do
  mkdir -p "$fuzz/corpus/$target"
  for kept in fuzz/seeds/$target fuzz/regressions/$target; do
    if [[ -d $kept ]]; then cp -n "$kept"/* "$fuzz/corpus/$target/"; fi
  done
done
# The scene readers start from the text fixtures of the scene tests.
cp -n tests/fixtures/scenes/*/*.scc tests/fixtures/scenes/*/*.txt "$fuzz/corpus/scene_description/"
cp -n tests/fixtures/scenes/*/*.scc "$fuzz/corpus/cell_records/"
cp -n tests/fixtures/scenes/*/*.txt "$fuzz/corpus/script_block/"
cp -n tests/fixtures/game/GlobalSettings.def "$fuzz/corpus/global_settings/"
cp -n tests/fixtures/scenes/Predmets/Predmets.prd "$fuzz/corpus/predmets/"
cp -n tests/fixtures/subtitles/*.txt "$fuzz/corpus/subtitles/"
if [[ ! -f $fuzz/corpus/pack_readers/seed.psc ]]; then
  # Seeds: small packs of both kinds from the pack writer, and the defaults' Settings.ini.
  printf 'PlayAVI(3);\r\n{\r\nx=1;\r\n}\r\n' >"$fuzz/run/cell.txt"
  printf 'ab' >"$fuzz/run/a.dds"
  build/tools/velm-pack files "$fuzz/corpus/pack_readers/seed.pvd" "$fuzz/run/cell.txt" "$fuzz/run/a.dds" >/dev/null
  build/tools/velm-pack scripts "$fuzz/corpus/pack_readers/seed.psc" "$fuzz/run/cell.txt" "$fuzz/run/a.dds" >/dev/null
  printf 'Resolution=1024;\r\nScreenBits=32;\r\nAudioVolum=100;\r\nMPEG3Volum=100;\r\nEnvVolum=100;\r\nSubTitres=1;\r\n' \
    >"$fuzz/corpus/settings_file/seed.ini"
fi
if [[ ! -f $fuzz/corpus/bink_memory/seed.bik ]]; then
  # Seeds: a frame-sequence file of two small DDS pictures, and a short Bink film with key frames.
  ffmpeg -v error -y -nostdin -f lavfi -i testsrc=size=16x8 -frames:v 3 "$fuzz/run/f%d.png"
  build/tools/velm-dds "$fuzz/run/f1.png" "$fuzz/run/f1.dds" && build/tools/velm-dds "$fuzz/run/f2.png" "$fuzz/run/f2.dds"
  build/tools/velm-dsd "$fuzz/corpus/frame_sequence/seed.dsd" --reverse "$fuzz/run/f1.dds" "$fuzz/run/f2.dds"
  build/tools/velm-bink "$fuzz/corpus/bink_memory/seed.bik" --keyframe-every 2 "$fuzz/run/f1.png" "$fuzz/run/f2.png" \
    "$fuzz/run/f3.png" >/dev/null
fi
run_fuzz() {  # target, extra libFuzzer options...
  local target=$1; shift
  if (cd "$fuzz/run" && timeout -s KILL 180 "$fuzz/fuzz/fuzz_$target" -max_total_time=25 \
        -artifact_prefix="$fuzz/findings/$target-" "$@" "$fuzz/corpus/$target" >"$fuzz/run/$target.log" 2>&1); then
    echo "fuzz_$target: nothing found ($(grep -o 'Done [0-9]* runs' "$fuzz/run/$target.log"))"
  else
    echo "fuzz_$target: FOUND A FAULT (findings in $fuzz/findings, whole log $fuzz/run/$target.log):"
    tail -n 40 "$fuzz/run/$target.log"
    status=1
  fi
  rm -rf "$fuzz"/run/velm-fuzz-*
}
for target in "${fuzz_targets[@]}"; do
  # shellcheck disable=SC2086  # the options are words
  run_fuzz "$target" ${fuzz_options[$target]}
done

echo "total: $passed_total passed, $failed_total failed"
exit $status
