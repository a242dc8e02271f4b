#!/usr/bin/env bash
# Runs every test again as an unprivileged user that it makes for this
# (useradd), for a run as root: root reads and writes any directory, so as
# root the tests of read-only and unreadable directories skip. The sources
# are copied into the user's home and built there by the user, so nothing
# of the caller's trees needs to be open to it.
#   scripts/run-tests-unprivileged.sh [JOBS] [CMAKE_ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
shift || true
user=${QUELT_TEST_USER:-quelt-test}

if [ "$(id -u)" -ne 0 ]; then
  echo "run-tests-unprivileged: not root, so the tests already run unprivileged" >&2
  exit 0
fi
id -u "$user" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
tree="$home/quelt"
rm -rf "$tree"
mkdir -p "$tree"
# The tracked sources only: no build trees, nothing of the caller's.
git ls-files -z | tar --null --files-from=- -cf - | tar -xf - -C "$tree"
chown -R "$user:" "$tree"
# A login environment of the user's own (HOME, USER), the caller's PATH.
runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" PATH="$PATH" LANG=C.UTF-8 \
  bash -c 'cd "$1" && shift && jobs=$1 && shift &&
           cmake -S . -B build -G Ninja "$@" >/dev/null && cmake --build build -j "$jobs" &&
           scripts/run-tests.sh build "$jobs"' run "$tree" "$jobs" "$@"
