#!/usr/bin/env bash
# Runs one Windows executable under the project's Wine environment (CTest's emulator).
# An executable whose name ends in _win98, _win95, _nt40, _win2k or _win7 gets that Windows
# version through Wine's per-application setting, so each family's code paths run for real.
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

exe="$1"; shift
name="$(basename "$exe")"
version=""
case "$name" in
    *_win98.exe) version=win98 ;;
    *_win95.exe) version=win95 ;;
    *_nt40.exe)  version=nt40 ;;
    *_win2k.exe) version=win2k ;;
    *_win7.exe)  version=win7 ;;
esac
if [ -n "$version" ] && [ ! -f "$WINEPREFIX/.version-$name" ]; then
    wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$name" /v Version /d "$version" /f >/dev/null 2>&1
    touch "$WINEPREFIX/.version-$name"
fi
exec wine "$exe" "$@"
