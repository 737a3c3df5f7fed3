#!/usr/bin/env bash
# Sets up the machine when needed, builds, and runs the pixel converter's benchmark on both
# sides: convert_bench.exe under Wine (the DLL's own i686 build, beside memcpy), then the
# converter's sources built natively with the host's g++ beside libyuv in one program. Only
# this script builds the native program (into $DIVEDU_BUILD/native); the test build never does.
# Arguments: the number of samples per figure of the native side (default 21).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
source "$root/scripts/wine-env.sh"

native="$DIVEDU_BUILD/native"
mkdir -p "$native"
g++ -std=c++17 -O2 -Wall -Wextra -Werror -Wno-unused-parameter -I"$root" \
    "$root/bench/native/ConvertVersusLibyuv.cpp" "$root"/vga/pixel/*.cpp \
    -lyuv -o "$native/convert_versus_libyuv"

echo "== Wine: build/bin/convert_bench.exe"
(
    trap wine_env_stop EXIT
    wine_env_start
    "$root/scripts/wine-run.sh" "$DIVEDU_BUILD/bin/convert_bench.exe"
)
echo
echo "== native: $native/convert_versus_libyuv"
"$native/convert_versus_libyuv" "$@"
