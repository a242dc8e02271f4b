#!/usr/bin/env bash
# Opens QUELT in the example files area under the build directory.
set -euo pipefail
build=${1:-build}
exec "$build/bin/quelt"
