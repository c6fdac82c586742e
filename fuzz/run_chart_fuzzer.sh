#!/usr/bin/env bash
# Builds the chart fuzzer with clang in build/fuzz and runs it for the given number of seconds
# (default 60) on the corpus in fuzz/corpus-charts, seeded with two small charts.
# Crash inputs land in build/fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build/fuzz
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFBZ_BUILD_TESTS=OFF -DFBZ_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target chart_fuzzer -j"${FBZ_FUZZ_JOBS:-1}"

corpus=fuzz/corpus-charts
mkdir -p "$corpus" "$build/crashes"
if [ -z "$(ls -A "$corpus")" ]; then
  # Header (480 ticks per beat, three tracks), a tempo track, a guitar and a bass track.
  header='MThd\x00\x00\x00\x06\x00\x01\x00\x03\x01\xe0'
  tempo='MTrk\x00\x00\x00\x0b\x00\xff\x51\x03\x07\xa1\x20\x00\xff\x2f\x00'
  guitar='MTrk\x00\x00\x00\x13\x00\x90\x3c\x64\x00\x3e\x64\x83\x60\x80\x3c\x40\x00\x3e\x40\x00\xff\x2f\x00'
  bass='MTrk\x00\x00\x00\x0d\x83\x60\x90\x48\x64\x83\x60\x48\x00\x00\xff\x2f\x00'
  printf "$header$tempo$guitar$bass" > "$corpus/seed-three-tracks.mid"
  printf "MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60" > "$corpus/seed-header-only.mid"
fi
exec "$build/fuzz/chart_fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -artifact_prefix="$build/crashes/" "$corpus"
