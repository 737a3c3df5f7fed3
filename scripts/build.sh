#!/usr/bin/env bash
# Configures (once) and builds the driver, the stand-ins, the tests, the demo and the benchmarks.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${DIVEDU_BUILD:-$root/build}"
# CI (which sets CI) builds without line tables: its machine's disk may be small.
case "${CI:-}" in
    "" | 0 | false | False | FALSE) lines=ON ;;
    *) lines=OFF ;;
esac
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake" \
        -DDIVEDU_DEBUG_LINES="$lines" >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
