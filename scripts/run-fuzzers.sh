#!/usr/bin/env bash
# Runs each fuzzer of a fuzz build (make fuzz) for SECONDS, JOBS at a time,
# and reports per fuzzer the executions, the coverage libFuzzer counts
# (cov: code edges, ft: features) and the findings. Each fuzzer starts from
# its checked-in seeds (fuzz/corpus/NAME, never written to) and keeps what it
# finds in BUILD/fuzz-corpus/NAME for the next run; a crashing or
# invariant-breaking input is written to BUILD/fuzz-findings/NAME/. Fails
# when there is any finding.
#   run-fuzzers.sh BUILD [SECONDS] [JOBS] [NAME...]
set -uo pipefail
build=$(cd "${1:?usage: run-fuzzers.sh BUILD [SECONDS] [JOBS] [NAME...]}" && pwd)
seconds=${2:-60}
jobs=${3:-1}
shift $(( $# < 3 ? $# : 3 ))
root=$(cd "$(dirname "$0")/.." && pwd)

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$build"/fuzz/*_fuzzer; do names+=("$(basename "$f" _fuzzer)"); done
fi

run_one() {
  local name=$1
  local corpus="$build/fuzz-corpus/$name" findings="$build/fuzz-findings/$name"
  mkdir -p "$corpus" "$findings"
  # Leaks inside ncurses are the same as in the test suite.
  LSAN_OPTIONS="suppressions=$root/tests/sanitize/lsan.supp" \
    "$build/fuzz/${name}_fuzzer" "$corpus" "$root/fuzz/corpus/$name" \
    -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" >"$build/fuzz-$name.log" 2>&1
  echo $? >"$build/fuzz-$name.status"
}

running=0
for name in "${names[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=0
printf '%-14s %12s %8s %8s %9s  %s\n' fuzzer executions exec/s cov ft findings
for name in "${names[@]}"; do
  log="$build/fuzz-$name.log"
  execs=$(grep -oE 'stat::number_of_executed_units: +[0-9]+' "$log" | tail -1 | grep -o '[0-9]*$')
  rate=$(grep -oE 'stat::average_exec_per_sec: +[0-9]+' "$log" | tail -1 | grep -o '[0-9]*$')
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
  found=$(find "$build/fuzz-findings/$name" -type f | wc -l)
  status=$(cat "$build/fuzz-$name.status")
  note=""
  [ "$status" -eq 0 ] || note="  exit $status, see $log"
  printf '%-14s %12s %8s %8s %9s  %s%s\n' "$name" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$found" "$note"
  if [ "$status" -ne 0 ] || [ "$found" -gt 0 ]; then
    failed=1
    grep -m3 -E 'invariant broken|ERROR: |SUMMARY: ' "$log" | sed 's/^/    /'
    find "$build/fuzz-findings/$name" -type f | sed 's/^/    finding: /'
  fi
done
exit $failed
