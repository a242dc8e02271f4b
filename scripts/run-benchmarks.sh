#!/usr/bin/env bash
# Runs every benchmark: the Google Benchmark binaries built from bench/*_bench.cpp
# and the scripts bench/*.py that time the built programs. Figures go to
# standard output and to bench/out/.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/bench/out"
mkdir -p "$out"
for src in "$here"/bench/*_bench.cpp; do
  [ -e "$src" ] || continue
  name=$(basename "$src" .cpp)
  bin="$build/bin/$name"
  [ -x "$bin" ] || { echo "missing $bin" >&2; continue; }
  echo "== $name"
  "$bin" --benchmark_out="$out/$name.json" --benchmark_out_format=json
done
for script in "$here"/bench/*.py; do
  [ -e "$script" ] || continue
  echo "== $(basename "$script")"
  python3 "$script" "$build/bin" | tee "$out/$(basename "$script" .py).txt"
done
