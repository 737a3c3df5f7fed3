#!/usr/bin/env bash
# The project's Wine environment: a private 32-bit prefix reporting Windows XP, Wine's DirectDraw
# on its GDI renderer, no crash dialog or debugger, a 24-bit Xvfb display and a persistent
# wineserver. Sourced by the other scripts; `wine_env_start` and `wine_env_stop` bracket a run.

DIVEDU_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
: "${DIVEDU_BUILD:=$DIVEDU_ROOT/build}"
export WINEPREFIX="${WINEPREFIX:-$DIVEDU_BUILD/wineprefix}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
: "${DIVEDU_DISPLAY:=:57}"
export DISPLAY="$DIVEDU_DISPLAY"

wine_env_make_prefix() {
    if [ -f "$WINEPREFIX/.divedu-ready" ]; then
        return 0
    fi
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot -i >/dev/null 2>&1
    wineserver -w
    local reg="$WINEPREFIX/divedu-settings.reg"
    cat > "$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine]
"Version"="winxp"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\Direct3D]
"renderer"="gdi"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Auto"="1"
"Debugger"=-
REG
    wine regedit "$reg" >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.divedu-ready"
}

wine_env_start() {
    wine_env_make_prefix
    local n="${DISPLAY#:}"
    if [ ! -e "/tmp/.X11-unix/X$n" ]; then
        Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        echo $! > "$DIVEDU_BUILD/xvfb.pid"
        local i
        for i in $(seq 1 100); do
            [ -e "/tmp/.X11-unix/X$n" ] && break
            sleep 0.05
        done
    fi
    wineserver -p >/dev/null 2>&1 </dev/null
    # Boot the prefix's services now, with their streams closed: a service that the first test
    # started would inherit that test's output pipe and keep CTest waiting for it.
    wineboot >/dev/null 2>&1 </dev/null
}

wine_env_stop() {
    wineserver -k >/dev/null 2>&1 || true
    if [ -f "$DIVEDU_BUILD/xvfb.pid" ]; then
        kill "$(cat "$DIVEDU_BUILD/xvfb.pid")" >/dev/null 2>&1 || true
        rm -f "$DIVEDU_BUILD/xvfb.pid"
    fi
}
