#!/usr/bin/env bash
# Opens QUELT in the example files area under the build directory. QUELT
# finds the area's QUELT.CFG in its current directory; its ArchiverPath names
# the stand-in archiver that the build made.
set -euo pipefail
build=$(realpath "${1:-build}")
here=$(dirname "$(realpath "$0")")
area=$(python3 "$here/make-example-area.py" "$build")
cd "$area"
exec "$build/bin/quelt"
