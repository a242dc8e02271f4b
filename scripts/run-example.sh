#!/usr/bin/env bash
# Opens QUELT in the example files area under the build directory. The
# area's QUELT.CFG names the stand-in archiver that the build made as its
# ArchiverPath.
set -euo pipefail
build=$(realpath "${1:-build}")
here=$(dirname "$(realpath "$0")")
area=$(python3 "$here/make-example-area.py" "$build")
# QUELT starts in the files area itself and finds QUELT.CFG along PATH, as a
# sysop's installation does.
cd "$area/FILES"
PATH="$area:$PATH" exec "$build/bin/quelt"
