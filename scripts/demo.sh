#!/usr/bin/env bash
# Sets up the machine when needed, builds, and runs the demo under Wine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
source "$root/scripts/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start
"$root/scripts/wine-run.sh" "$DIVEDU_BUILD/bin/divedu_demo.exe"
