#!/usr/bin/env bash
# Runs one Windows executable under the project's Wine environment (CTest's emulator).
# An executable whose name ends in _win98, _win95, _nt40, _win2k or _win7 gets that Windows
# version through Wine's per-application setting, so each family's code paths run for real.
# One whose name ends in _dual (before any version suffix: x_dual.exe, x_dual_win2k.exe) runs
# on two monitors, in the second environment that wine-env.sh starts on demand. One whose name
# ends in _depth16 (likewise before any version suffix) runs on a 16-bit (RGB 565) desktop, in
# the third environment; one ending in _depth8 on an 8-bit palette desktop, in the fourth.
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

exe="$1"; shift
name="$(basename "$exe")"
stem="${name%.exe}"
version=""
case "$stem" in
    *_win98) version=win98 ;;
    *_win95) version=win95 ;;
    *_nt40)  version=nt40 ;;
    *_win2k) version=win2k ;;
    *_win7)  version=win7 ;;
esac
if [ -n "$version" ]; then
    stem="${stem%_"$version"}"
fi
if [[ "$stem" == *_dual ]]; then
    wine_env_start_dual
    wine_env_use_dual
elif [ "${DIVEDU_OWN_SETTINGS:-0}" = 1 ] && [[ "$stem" != *_depth* ]]; then
    # It changes qor.ini: in a prefix of its own (wine-env.sh says why). On two monitors the
    # writer shares its environment with the few tests there, which take the same lock.
    wine_env_start_settings
    wine_env_use_settings
fi
if [[ "$stem" == *_depth16 ]]; then
    wine_env_start_depth16
    wine_env_use_depth16
fi
if [[ "$stem" == *_depth8 ]]; then
    wine_env_start_depth8
    wine_env_use_depth8
fi
if [ -n "$version" ] && [ ! -f "$WINEPREFIX/.version-$name" ]; then
    wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$name" /v Version /d "$version" /f >/dev/null 2>&1
    touch "$WINEPREFIX/.version-$name"
fi
exec wine "$exe" "$@"
