#!/usr/bin/env bash
# Makes the files of data/ and the demo songs of songs/ that are missing with the generators
# of the build in $1 (the generated files are committed; this only fills gaps).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/make-data.sh BUILD_DIR}
"$build/tools/fbzart/fbzart" data --missing
"$build/tools/fbzsong/fbzsong" songs --missing
