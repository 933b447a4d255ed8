#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, if any is missing;
# with --web those of the web version (emscripten, the parser its JavaScript passes use,
# Chromium for its tests, npm where Node.js came without it); given package names (a
# benchmark's own needs), those instead.
set -euo pipefail
packages=(cmake g++ make pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev googletest
          libbenchmark-dev libx11-dev xvfb xdotool x11-apps
          clang-14 libclang-rt-14-dev clang-format-14
          desktop-file-utils shared-mime-info xdg-utils dpkg-dev groff-base openbox appstream
          lintian python3)
if [ "${1:-}" = "--web" ]; then
    packages=(cmake make emscripten node-acorn chromium)
    command -v npm >/dev/null || packages+=(npm)
elif [ $# -gt 0 ]; then
    packages=("$@")
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
