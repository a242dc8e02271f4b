#!/usr/bin/env bash
# Installs the Debian packages QUELT needs to build and test, if any are missing
# (clang and its run-time libraries for the fuzzers of make fuzz).
set -euo pipefail

packages=(cmake ninja-build g++ make pkg-config libncurses-dev zlib1g-dev
          libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
          tmux zip unzip libarchive-tools python3
          clang libclang-rt-14-dev)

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
