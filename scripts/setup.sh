#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Grovix need.
# Idempotent; runs as root or re-runs itself through sudo.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi

packages=(
  cmake make g++ g++-multilib python3
  libsdl1.2-dev:i386 liblua5.1-0-dev:i386 libfftw3-dev:i386 libbz2-dev:i386
  libcjson-dev:i386 libgtest-dev:i386 libgmock-dev:i386 libbenchmark-dev:i386
  libfftw3-dev:amd64 libgtest-dev:amd64
  libx11-dev:i386
  xvfb xauth x11-utils imagemagick xdotool
  util-linux iproute2
  clang
  # libFuzzer and the sanitizer runtimes, the i386 ones included; clang only
  # recommends it.
  libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  missing+=(--refresh)
fi

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  pkgs=()
  for p in "${missing[@]}"; do [ "$p" = --refresh ] || pkgs+=("$p"); done
  if [ ${#pkgs[@]} -gt 0 ]; then
    apt-get install -y -q --no-install-recommends "${pkgs[@]}"
  fi
fi
