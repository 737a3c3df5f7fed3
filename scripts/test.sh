#!/usr/bin/env bash
# Sets up the machine when needed, builds everything and runs the whole test suite under Wine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
source "$root/scripts/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start
cd "$DIVEDU_BUILD"
ctest --output-on-failure -j "$(nproc)" "$@"
