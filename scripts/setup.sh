#!/usr/bin/env bash
# Installs every build and test dependency (Debian), then configures and builds
# the project with Ninja into ./build.  Safe to run again.
#   TALVEX_WERROR=ON bash scripts/setup.sh   compiler warnings fail the build (as in CI)
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  libxml2-dev libcurl4-openssl-dev libssl-dev libarchive-dev
  libsimpleini-dev libxlsxwriter-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev
  python3 7zip xvfb xauth fonts-dejavu-core clang-format clang-tidy
  xdotool imagemagick qt6-translations-l10n poppler-utils
  dpkg-dev librsvg2-bin lintian desktop-file-utils appstream
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # The Firebird server package would start the machine's own server service;
  # the tests start a server of their own, so services stay down while
  # installing (policy-rc.d), and debconf takes its defaults.
  own_policy=""
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
    $SUDO chmod +x /usr/sbin/policy-rc.d
    own_policy=1
  fi
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
  if [ -n "$own_policy" ]; then $SUDO rm -f /usr/sbin/policy-rc.d; fi
fi

# TALVEX_WERROR=ON (CI sets it) makes every compiler warning an error.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_WERROR="${TALVEX_WERROR:-OFF}"
cmake --build build
