#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need, only when missing.
# With the argument "fuzz", also clang and its libFuzzer runtime (for `make fuzz` only).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkgconf ccache git
  libsdl2-dev libegl-dev libgles-dev libegl1-mesa-dev libgles2-mesa-dev libgl1-mesa-dri libegl-mesa0
  rapidjson-dev nlohmann-json3-dev zlib1g-dev liblz4-dev libsqlite3-dev
  libcurl4-openssl-dev libssl-dev libstb-dev
  libcairo2-dev libpango1.0-dev libfreetype-dev libharfbuzz-dev fonts-inter
  googletest libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  glslang-tools clang-format
)
if [ "${1:-}" = "fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
