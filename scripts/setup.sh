#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# Quick when everything is present: the package index is refreshed only when something must
# be installed.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-dev
  juce-modules-source-data
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64
  nlohmann-json3-dev libstb-dev fonts-dejavu-core libx11-dev libkissfft-dev libeigen3-dev
  googletest libgtest-dev libbenchmark-dev libsndfile1-dev
  xvfb xauth xdotool imagemagick
  zip unzip nsis pandoc
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
echo "setup: all packages present"
