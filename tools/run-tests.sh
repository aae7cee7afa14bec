#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)
fuzz_seconds=${Z8_FUZZ_SECONDS:-20}

# Tests that compare with ffmpeg, xorriso or ImageMagick fail here when the program is missing.
export Z8_REQUIRE_PEERS=1
# The sanitizers exit with codes of their own (the sanitized ctest run sets the same).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:exitcode=97
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=98

echo "== build and test (release)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir build --output-on-failure -j"$jobs"

echo "== build and test (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZ8_SANITIZE=ON -DZ8_BENCH=OFF
cmake --build build-asan -j"$jobs"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== fuzz targets (libFuzzer, ${fuzz_seconds} s each, from seeds the demo disc's writers make)"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZ8_FUZZ=ON -DZ8_TESTS=OFF \
  -DZ8_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz -j"$jobs" --target fuzzers
build/tools/mkseeds build-fuzz/corpus
# The largest input of each target: room for a valid file of its format and then some.
declare -A max_len=(
  [fuzz_archive]=65536 [fuzz_discimage]=262144 [fuzz_ini]=4096 [fuzz_pcx]=65536
  [fuzz_saves]=8192 [fuzz_smacker]=65536 [fuzz_wav]=65536
  [fuzz_road]=65536 [fuzz_d3d]=16384 [fuzz_omp]=4096 [fuzz_race_ini]=4096
  [fuzz_recording]=8192 [fuzz_race_drive]=65536 [fuzz_gamespr]=65536
)
for fuzzer in build-fuzz/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  len=${max_len[$name]:?"no -max_len for $name in tools/run-tests.sh"}
  corpus=build-fuzz/corpus/$name
  [ -n "$(ls -A "$corpus" 2>/dev/null)" ] || { echo "$name has no seeds"; exit 1; }
  echo "-- $name"
  "$fuzzer" -max_total_time="$fuzz_seconds" -max_len="$len" -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus" > "build-fuzz/$name.log" 2>&1 ||
    { tail -50 "build-fuzz/$name.log"; echo "$name failed"; exit 1; }
  grep -E "^Done [0-9]+ runs" "build-fuzz/$name.log" || true
done
echo "all tests passed"
