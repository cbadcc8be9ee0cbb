#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the tools
# need (gdb for tools/soak/run_soak.sh --chunk; locales for the locale of
# Japanese that a Windows test makes for wine); does nothing when they are
# all there. Run as root (or with sudo).
set -euo pipefail

packages=(
  build-essential cmake ninja-build git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-x86-64 wine64 xvfb
  binutils-m68k-linux-gnu
  clang libclang-rt-14-dev llvm
  ffmpeg twolame
  glslang-tools
  gdb
  locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=
[ "$(id -u)" -ne 0 ] && SUDO=sudo
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
