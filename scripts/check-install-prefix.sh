#!/usr/bin/env bash
# Before make install builds or copies anything: can this user write where
# the files go? If not, say so and name both ways out, rather than letting
# the copy fail halfway with "cannot make directory".
#   check-install-prefix.sh PREFIX [DESTDIR]
set -euo pipefail
prefix=$1
root=${2:-}

# The directory that would be written in: the target itself, or the nearest
# of its parents that exists.
nearest_existing() {
  local d=$1
  while [ ! -e "$d" ]; do d=$(dirname "$d"); done
  printf '%s\n' "$d"
}

for sub in bin lib share; do
  d=$(nearest_existing "$root$prefix/$sub")
  if [ ! -w "$d" ] || [ ! -d "$d" ]; then
    echo "make install: $d is not writable by you, so QUELT cannot be installed under $root$prefix." >&2
    echo "  For everyone, as root:  sudo make install" >&2
    echo "  For yourself alone:     make install PREFIX=\$HOME/.local  (with ~/.local/bin on PATH)" >&2
    exit 1
  fi
done
