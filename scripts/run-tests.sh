#!/usr/bin/env bash
# Runs every test of a build, one line per test (ctest under -j also prints
# a "Start" line for each, which is dropped here), and the summary.
set -euo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
ctest --test-dir "$build" --output-on-failure -j "$jobs" | sed -u '/^ *Start *[0-9]*: /d'
