#!/usr/bin/env bash
# The first minute: seconds from a fresh clone to the first drawn main menu
# with `make run` at -j2, for each git ref given (default: the current
# branch). Each ref is cloned into a new directory under /tmp, `make run
# JOBS=2` runs in a detached tmux session of 80x25, and the clock stops when
# "Start Program" is on the screen. Refs take turns, RUNS rounds (default 1).
# Not part of run-benchmarks.sh: each round builds QUELT from nothing.
#
#   bench/fresh_clone_first_menu.sh [REF...]      RUNS=3 to repeat
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-1}
[ $# -gt 0 ] || set -- "$(git -C "$here" rev-parse --abbrev-ref HEAD)"

measure() {
  local ref=$1 dir sock status start now
  dir=$(mktemp -d /tmp/QCXXXXXX)
  sock="$dir.sock"
  start=$(date +%s.%N)
  git clone -q --no-hardlinks --branch "$ref" "$here" "$dir/q"
  tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 25 -c "$dir/q" \
    "make run JOBS=2 2>$dir/err; echo \$? > $dir/status; sleep 600"
  while :; do
    if tmux -S "$sock" capture-pane -p | grep -q "Start Program"; then break; fi
    if [ -s "$dir/status" ]; then echo "$ref: make run ended without a menu" >&2; cat "$dir/err" >&2; break; fi
    sleep 0.2
  done
  now=$(date +%s.%N)
  echo "$ref $(echo "$now - $start" | bc)"
  tmux -S "$sock" send-keys e
  tmux -S "$sock" kill-server 2>/dev/null || true
  rm -rf "$dir" "$sock"
}

for ((i = 1; i <= runs; i++)); do
  for ref in "$@"; do measure "$ref"; done
done
