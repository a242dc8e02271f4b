#!/usr/bin/env bash
# Installs the Debian packages QUELT needs, if any are missing.
#   install-deps.sh           everything: building, testing, benchmarks, fuzzing
#   install-deps.sh run       only what building and running the two programs needs
#   install-deps.sh package   what building the Debian package needs (make deb)
#   install-deps.sh --check run   installs nothing: names the missing packages
#                                 of that set and fails (make install)
# Packages are installed with apt-get as root, through sudo where the user
# may use it without a password prompt, and otherwise named in a message.
set -euo pipefail

check_only=false
if [ "${1:-}" = --check ]; then
  check_only=true
  shift
fi

run_packages=(cmake ninja-build g++ make pkg-config libncurses-dev zlib1g-dev python3)
# dpkg-dev gives dpkg-buildflags and dpkg-shlibdeps; CPack asks file which
# installed files are programs.
package_packages=(dpkg-dev file)
# libclang-rt-dev follows the release's default clang (14 on Debian 12, 19 on 13).
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
               tmux zip unzip libarchive-tools
               file man-db groff-base mandoc lintian
               ncurses-term locales p7zip-full strace acl attr btrfs-progs
               clang libclang-rt-dev clang-tidy clang-format dialog openssh-server sshfs)
packages=("${run_packages[@]}")
case "${1:-}" in
  run) ;;
  package) packages+=("${package_packages[@]}") ;;
  "") packages+=("${package_packages[@]}" "${test_packages[@]}") ;;
  *) echo "install-deps.sh: unknown set \"$1\" (run, package, or none for everything)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == *"install ok installed"* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

refuse() {
  echo "QUELT needs these Debian packages: ${missing[*]}" >&2
  echo "Install them as root: apt-get install ${missing[*]}" >&2
  exit 1
}

$check_only && refuse
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  refuse
fi
echo "Installing missing packages: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
