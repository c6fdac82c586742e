#!/usr/bin/env bash
# Makes the files of data/ that are missing with the art generator of the build in $1
# (the generated files are committed; this only fills gaps).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/make-data.sh BUILD_DIR}
"$build/tools/fbzart/fbzart" data --missing
