#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need, and the npm packages of the
# map's world shapes and of the country flags, only when missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkgconf ccache git
  libsdl2-dev libegl-dev libgles-dev libegl1-mesa-dev libgles2-mesa-dev libgl1-mesa-dri libegl-mesa0
  rapidjson-dev nlohmann-json3-dev zlib1g-dev liblz4-dev libsqlite3-dev
  libcurl4-openssl-dev libssl-dev libstb-dev
  libcairo2-dev libpango1.0-dev libfreetype-dev libharfbuzz-dev fonts-inter librsvg2-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  glslang-tools clang-format
  clang lld libclang-rt-14-dev
  xvfb xauth xdotool imagemagick
  util-linux
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# npm comes with Debian's package where no Node.js is installed.
if ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -ne 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Natural Earth coastlines and borders (public domain) as the npm package world-atlas ships them;
# the build makes the map's world shapes of its countries topology.
world_atlas="world-atlas@2.0.2"
if [ ! -f "$(npm root -g)/world-atlas/countries-50m.json" ]; then
  echo "install-deps: installing the npm package $world_atlas"
  $SUDO npm install -g --no-audit --no-fund "$world_atlas"
fi

# The country flags (MIT) as the npm package flag-icons ships them, one SVG drawing a country; the
# build draws the bundle's flags of its 4:3 drawings.
flag_icons="flag-icons@7.5.0"
if [ ! -f "$(npm root -g)/flag-icons/flags/4x3/gb.svg" ]; then
  echo "install-deps: installing the npm package $flag_icons"
  $SUDO npm install -g --no-audit --no-fund "$flag_icons"
fi
