#!/bin/sh
# Runs every bench of the figures table in bench/README.md three times and prints the rows it
# reads the figures from, each set after the machine's load. From the source tree:
#   bench/run_figures.sh build/release [OTHER_BUILD]
# BUILD is a Release build with -DFBZ_BUILD_BENCH=ON and the tests on (play_bench and the
# song's memory need the tests' helpers). With OTHER_BUILD (a build of another commit with
# the benches on), the highway and start-up figures of that build are taken in the same runs.
set -u
build=${1:?build directory}
other=${2:-}
screen='-screen 0 1024x768x24'
export FBZ_GAME_DIR="$PWD" ALSOFT_DRIVERS=null LP_NUM_THREADS=2
rows() { grep -E '^(BM_|steady|burst|register|find|update|songClock|stretch|openGl|round)' | cut -c1-600; }
for run in 1 2 3; do
    echo "== run $run: $(uptime)"
    for dir in $other "$build"; do
        echo "-- highway, $dir"
        xvfb-run -a -s "$screen" "$dir/bench/gameplay/highway_bench" \
            --benchmark_filter='OneHighway|PiP' 2>&1 | rows
        echo "-- start-up, game of $dir"
        FBZ_STARTUP_GAME="$(cd "$dir" && pwd)/shell/fretblaze" xvfb-run -a -s "$screen" \
            "$build/bench/shell/startup_bench" 2>&1 | rows
    done
    echo "-- relay"
    "$build/bench/server/relay_bench" 2>&1 | rows
    echo "-- song database"
    "$build/bench/charts/charts_bench" --benchmark_filter='register|find|update' 2>&1 | rows
    echo "-- song clock"
    "$build/bench/sound/sound_bench" --benchmark_filter=songClock 2>&1 | rows
    echo "-- practice stretch"
    "$build/bench/sound/sound_bench" --benchmark_filter=stretch 2>&1 | rows
    echo "-- strum offset, practice frame rate"
    xvfb-run -a -s '-screen 0 1280x1024x24' "$build/bench/gameplay/play_bench" \
        --benchmark_filter=openGl 2>&1 | rows
done
