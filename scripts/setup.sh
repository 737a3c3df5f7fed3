#!/usr/bin/env bash
# Installs, as root on a Debian 12 machine, everything the driver's build, tests and demo need:
# the i386 architecture, Wine (32-bit, with the Xinerama library that its X11 driver needs to
# see several monitors), the mingw-w64 i686 C++ cross compiler, CMake, Xvfb and the GoogleTest
# sources (cross-built by the project itself), the stb headers (the demo writes its screenshot
# with stb_image_write), for the native side of the converter's benchmark the host's g++ and
# libyuv, and edid-decode, the reference decoder the EDID tables of the chip layer's tests were
# checked against. Idempotent: does nothing when all is already there.
set -euo pipefail

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

for p in wine wine32:i386 libxinerama1:i386 g++-mingw-w64-i686 cmake xvfb xauth googletest make \
    libstb-dev g++ libyuv-dev edid-decode; do
    have_pkg "$p" || need+=("$p")
done

if [ ${#need[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
