#!/usr/bin/env bash
# Installs the Debian packages QUELT needs to build and test, if any are missing.
#   install-deps.sh       everything: building, testing, benchmarks, packaging
#   install-deps.sh run   only what building and running the two programs needs
set -euo pipefail

run_packages=(cmake ninja-build g++ make pkg-config libncurses-dev zlib1g-dev python3)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
               tmux zip unzip libarchive-tools
               dpkg-dev file man-db groff-base mandoc lintian
               ncurses-term locales p7zip-full strace btrfs-progs
               clang libclang-rt-14-dev)
packages=("${run_packages[@]}")
[ "${1:-}" = run ] || packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == *"install ok installed"* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "QUELT needs these Debian packages: ${missing[*]}" >&2
  echo "Install them as root: apt-get install ${missing[*]}" >&2
  exit 1
fi
