#!/usr/bin/env bash
# Sets up the machine when needed, builds everything and runs the whole test suite under Wine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
source "$root/scripts/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start_all
cd "$DIVEDU_BUILD"
echo "Disk left for the build folder: $(df -h --output=avail "$DIVEDU_BUILD" | tail -1 | tr -d ' ')"
# A test that fails is run once more and reported as such. Two test processes have been seen to
# crash under Wine at their exit, after every test in them had passed, on a heavily loaded
# machine (not reproduced alone in a hundred runs); until that is found, one such crash does not
# sink the whole run. A real failure fails both runs.
ctest --output-on-failure -j "$(nproc)" --repeat until-pass:2 "$@"
