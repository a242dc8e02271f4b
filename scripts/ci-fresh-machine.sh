#!/usr/bin/env bash
# The README's promise on a machine that has nothing of ours: a minimal
# Debian 12 (minbase with git, make, ca-certificates and sudo, made by
# mmdebstrap from this machine's apt sources) gets a clean clone of the
# committed tree, and there, as root:
#   1. `make run` installs what it needs, builds, and reaches the main menu
#      in a terminal (tmux on this side); E leaves;
#   2. `make test` passes;
#   3. `make install` and `make deb` succeed.
# The root tree as mmdebstrap made it is cached (QUELT_FRESH_CACHE); the
# tree each run works in is a new copy, so nothing installed by one run is
# there for the next. Every step runs in a mount namespace of its own, so
# its /proc, /dev and /sys go away with it, whatever happens; the copy is
# removed at the end. A failing step is named, with the last lines of its
# log.
#   scripts/ci-fresh-machine.sh [JOBS]
# Needs root, tmux, the package mirror, and mmdebstrap (installed if
# missing).
set -euo pipefail
cd "$(dirname "$0")/.."
source_tree=$(pwd)
jobs=${1:-$(nproc)}
suite=bookworm
includes=git,make,ca-certificates,sudo
cache_dir=${QUELT_FRESH_CACHE:-/var/cache/quelt-ci}
sources=/etc/apt/sources.list.d/debian.sources
[ -f "$sources" ] || sources=/etc/apt/sources.list

if [ "$(id -u)" -ne 0 ]; then
  echo "ci-fresh-machine: needs root (chroot, mounts, apt-get)" >&2
  exit 1
fi
if ! command -v mmdebstrap >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq mmdebstrap >/dev/null
fi

# The cached tree is named by what made it: the suite, the packages and the
# apt sources it was fetched from.
key=$(printf '%s\n%s\n' "$suite" "$includes" | cat - "$sources" | sha256sum | cut -c1-16)
tarball="$cache_dir/$suite-minbase-$key.tar"
mkdir -p "$cache_dir"
if [ ! -s "$tarball" ]; then
  echo "fresh machine: making a minimal $suite ($includes)"
  mmdebstrap --quiet --variant=minbase --include="$includes" --format=tar \
    "$suite" "$tarball.part" "$sources"
  mv "$tarball.part" "$tarball"
fi

work=$(mktemp -d /var/tmp/quelt-fresh.XXXXXX)
root="$work/root"
logs="$work/logs"
tmux_socket="$work/tmux"
mkdir -p "$root" "$logs"

cleanup() {
  tmux -S "$tmux_socket" kill-server 2>/dev/null || true
  # The steps' mounts live in namespaces of their own; should one have
  # leaked into this one, it is taken down before the tree is removed.
  local mount_point
  while read -r _ mount_point _; do
    case "$mount_point" in "$root"/*) umount -l "$mount_point" 2>/dev/null || true ;; esac
  done < <(tac /proc/self/mounts)
  if grep -q " $root/" /proc/self/mounts; then
    echo "fresh machine: mounts are left under $root, so the tree stays" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

tar -xf "$tarball" -C "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone --quiet --no-hardlinks "$source_tree" "$root/root/quelt"

# A step is a script in the new machine's /root, run by enter.sh as root in
# /root/quelt: in a mount namespace of its own with the kernel's file
# systems and this machine's devices (ptys, loop devices and FUSE for the
# tests that use them), all gone when the step ends.
enter="$work/enter.sh"
{
  echo '#!/bin/sh'
  echo "root='$root'"
  cat <<'ENTER'
exec unshare --mount --propagation private -- sh -c '
  mount -t proc proc "$0/proc" && mount --rbind /dev "$0/dev" && mount -t sysfs sysfs "$0/sys" &&
  exec chroot "$0" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /root/quelt && . /root/$1.sh"' "$root" "$1"
ENTER
} >"$enter"
chmod +x "$enter"

fail() {
  echo "fresh machine: FAILED at: $1" >&2
  echo "--- the last lines of its log ($2) ---" >&2
  tail -n 40 "$2" >&2 || true
  exit 1
}

write_step() {
  printf 'set -e\n%s\n' "$2" >"$root/root/$1.sh"
}

step() {
  local name=$1 log="$logs/$1.log" start=$SECONDS
  echo "fresh machine: $name"
  write_step "$name" "$2"
  "$enter" "$name" >"$log" 2>&1 </dev/null || fail "$name" "$log"
  echo "fresh machine: $name passed in $((SECONDS - start)) s"
}

# Step 1, in a terminal: the main menu must come up, then E leaves it.
run_log="$logs/make-run.log"
start=$SECONDS
echo "fresh machine: make run"
# Its exit status is written from inside: tmux does not always reap a pane
# whose process ran in another mount namespace, so it is not asked.
printf 'make run JOBS=%s\necho $? >/root/make-run.status\n' "$jobs" >"$root/root/make-run.sh"
tmux -S "$tmux_socket" -f /dev/null new-session -d -x 80 -y 25 sleep 600 \; \
  set-option -g history-limit 10000 \; set-option -g remain-on-exit on \; \
  respawn-pane -k "'$enter' make-run"
menu=false
for _ in $(seq 1 1800); do
  screen=$(tmux -S "$tmux_socket" capture-pane -p 2>/dev/null || true)
  if grep -q "Start Program" <<<"$screen" && grep -q "Exit" <<<"$screen"; then
    menu=true
    break
  fi
  [ -s "$root/root/make-run.status" ] && break
  sleep 1
done
tmux -S "$tmux_socket" capture-pane -p -S - >"$run_log" 2>/dev/null || true
$menu || fail "make run (the main menu never came)" "$run_log"
tmux -S "$tmux_socket" send-keys E
for _ in $(seq 1 60); do
  [ -s "$root/root/make-run.status" ] && break
  sleep 1
done
tmux -S "$tmux_socket" capture-pane -p -S - >"$run_log" 2>/dev/null || true
status=$(cat "$root/root/make-run.status" 2>/dev/null || echo "none: it did not end")
[ "$status" = 0 ] || fail "make run (its exit status after E: $status)" "$run_log"
tmux -S "$tmux_socket" kill-server
echo "fresh machine: make run passed in $((SECONDS - start)) s"

step make-test "make test JOBS=$jobs"
step make-install "make install JOBS=$jobs
test -x /usr/local/bin/quelt
test -x /usr/local/lib/quelt/pkzip"
step make-deb "make deb JOBS=$jobs
dpkg-deb --info build/package/*.deb >/dev/null"
echo "fresh machine: all steps passed"
