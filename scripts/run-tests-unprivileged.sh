#!/usr/bin/env bash
# Runs every test again as an unprivileged user that it makes for this
# (useradd), for a run as root: root reads and writes any directory, so as
# root the tests of read-only and unreadable directories skip. The sources
# are copied into the user's home and built there by the user, so nothing
# of the caller's trees needs to be open to it. The user's name is new for
# each run, so two runs on one machine never share a home, and the user, its
# home and whatever it left running go at the end, whatever the outcome.
#   scripts/run-tests-unprivileged.sh [JOBS] [CMAKE_ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
shift || true

if [ "$(id -u)" -ne 0 ]; then
  echo "run-tests-unprivileged: not root, so the tests already run unprivileged" >&2
  exit 0
fi
# useradd takes names of up to 32 characters.
user=quelt-t$$-$(head -c4 /dev/urandom | od -An -tx1 | tr -d ' \n')
run_pid=
remove_user() {
  # What the run started and left behind in its process group goes first
  # (by the group of the pid started here): userdel refuses to remove a user
  # who is still running something.
  if [ -n "$run_pid" ]; then kill -KILL -- "-$run_pid" 2>/dev/null || true; fi
  userdel --remove "$user" 2>/dev/null || userdel --force --remove "$user" 2>/dev/null || true
}
trap remove_user EXIT
useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
tree="$home/quelt"
mkdir -p "$tree"
# The tracked sources only: no build trees, nothing of the caller's.
git ls-files -z | tar --null --files-from=- -cf - | tar -xf - -C "$tree"
chown -R "$user:" "$tree"
# A login environment of the user's own (HOME, USER), the caller's PATH.
# In a process group of its own, so that what it leaves running can be
# ended by the pid started here.
setsid runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" PATH="$PATH" LANG=C.UTF-8 \
  bash -c 'cd "$1" && shift && jobs=$1 && shift &&
           cmake -S . -B build -G Ninja "$@" >/dev/null && cmake --build build -j "$jobs" &&
           scripts/run-tests.sh build "$jobs"' run "$tree" "$jobs" "$@" &
run_pid=$!
status=0
wait "$run_pid" || status=$?
exit "$status"
