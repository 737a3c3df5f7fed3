#!/usr/bin/env bash
# The project's Wine environment: a private 32-bit prefix reporting Windows XP, Wine's DirectDraw
# on its GDI renderer, no crash dialog or debugger, a 24-bit Xvfb display and a persistent
# wineserver. Sourced by the other scripts; `wine_env_start` and `wine_env_stop` bracket a run.
#
# Two monitors: `wine_env_start_dual` (run on demand by wine-run.sh for executables named
# *_dual.exe or *_dual_<version>.exe) starts a second environment beside the first: a copy of
# the prefix with Wine's X11 driver told not to use XRandR, its own wineserver (Wine keeps the
# monitor layout per wineserver, so the two cannot share one) and an Xvfb display with Xinerama
# over two screens, 1024x768 and 800x600, both at depth 24. Wine then reports two monitors,
# both at (0,0). `wine_env_use_dual` points WINEPREFIX and DISPLAY at it; `wine_env_stop`
# stops it too.
#
# A 16-bit desktop: `wine_env_start_depth16` (run on demand by wine-run.sh for executables
# named *_depth16.exe or *_depth16_<version>.exe) starts a third environment the same way: a
# copy of the prefix with its own wineserver and an Xvfb display at depth 16, which Wine shows
# as RGB 565. It takes display DIVEDU_DISPLAY + 2 unless DIVEDU_DEPTH16_DISPLAY says otherwise.
# `wine_env_use_depth16` points WINEPREFIX and DISPLAY at it.
#
# An 8-bit (palette) desktop: `wine_env_start_depth8` (for executables named *_depth8.exe or
# *_depth8_<version>.exe) starts a fourth environment the same way, on an Xvfb display at depth
# 8 with the X11 driver's private colour map, which Wine reports as a palette screen of 256
# entries (20 reserved). It takes display DIVEDU_DISPLAY + 3 unless DIVEDU_DEPTH8_DISPLAY says
# otherwise; `wine_env_use_depth8` points WINEPREFIX and DISPLAY at it.
#
# Tests that change the Windows directory's qor.ini: `wine_env_start_settings` (run by
# wine-run.sh when DIVEDU_OWN_SETTINGS=1, which such tests get from CTest) starts a copy of the
# prefix with its own wineserver on the main display. The driver reads qor.ini whenever a system
# is made, so a test that switched DirectDraw off there for a moment would change what every
# other test of the same prefix allocates; in a copy of their own the writers only meet each
# other, and CTest runs those one at a time. `wine_env_use_settings` points WINEPREFIX at it.

DIVEDU_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
: "${DIVEDU_BUILD:=$DIVEDU_ROOT/build}"
export WINEPREFIX="${WINEPREFIX:-$DIVEDU_BUILD/wineprefix}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
: "${DIVEDU_DISPLAY:=:57}"
export DISPLAY="$DIVEDU_DISPLAY"
: "${DIVEDU_DUAL_DISPLAY:=:$(( ${DIVEDU_DISPLAY#:} + 1 ))}"
: "${DIVEDU_DEPTH16_DISPLAY:=:$(( ${DIVEDU_DISPLAY#:} + 2 ))}"
: "${DIVEDU_DEPTH8_DISPLAY:=:$(( ${DIVEDU_DISPLAY#:} + 3 ))}"
DIVEDU_MAIN_PREFIX="$WINEPREFIX"
DIVEDU_DUAL_PREFIX="$WINEPREFIX-dual"
DIVEDU_DEPTH16_PREFIX="$WINEPREFIX-depth16"
DIVEDU_DEPTH8_PREFIX="$WINEPREFIX-depth8"
DIVEDU_SETTINGS_PREFIX="$WINEPREFIX-settings"

wine_env_make_prefix() {
    if [ -f "$WINEPREFIX/.divedu-ready-2" ]; then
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

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Auto"="1"
"Debugger"=-
REG
    wine regedit "$reg" >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.divedu-ready-2"
}

wine_env_start() {
    wine_env_make_prefix
    wine_env_start_xvfb "$DISPLAY" "$DIVEDU_BUILD/xvfb.pid" -screen 0 1280x1024x24 || return 1
    # Exits 2 when a server already runs for the prefix (a run left one): that one serves.
    wineserver -p >/dev/null 2>&1 </dev/null || true
    # Boot the prefix's services now, with their streams closed: a service that the first test
    # started would inherit that test's output pipe and keep CTest waiting for it.
    if ! timeout 180 wineboot >/dev/null 2>&1 </dev/null; then
        echo "scripts/wine-env.sh: wineboot failed in $WINEPREFIX" >&2
        return 1
    fi
}

# Starts Xvfb on display $1 with the remaining arguments, unless it runs; its pid goes to $2.
wine_env_start_xvfb() {
    local display="$1" pidfile="$2"
    shift 2
    local n="${display#:}"
    # A server that died without cleaning up leaves its socket and lock behind; Wine would then
    # find no display at all, and every DirectDraw test would fail for no visible reason.
    local owner
    owner="$(cat "/tmp/.X$n-lock" 2>/dev/null | tr -d ' ' || true)"
    if [ -e "/tmp/.X11-unix/X$n" ] && { [ -z "$owner" ] || ! kill -0 "$owner" 2>/dev/null; }; then
        rm -f "/tmp/.X11-unix/X$n" "/tmp/.X$n-lock"
    fi
    if [ ! -e "/tmp/.X11-unix/X$n" ]; then
        # Without the callers' lock descriptor (9): a server that kept it would hold the lock.
        Xvfb "$display" "$@" -nolisten tcp >/dev/null 2>&1 </dev/null 9>&- &
        local pid=$!
        echo "$pid" > "$pidfile"
        # Up to a minute: on a loaded machine a server has taken more than five seconds, and a
        # Wine desktop started before the display was there stays without one for good.
        local i
        for i in $(seq 1 1200); do
            [ -e "/tmp/.X11-unix/X$n" ] && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
    fi
    if [ ! -e "/tmp/.X11-unix/X$n" ]; then
        wine_env_report_failure "the X server on $display did not start"
        return 1
    fi
}

wine_env_use_dual() {
    export WINEPREFIX="$DIVEDU_DUAL_PREFIX"
    export DISPLAY="$DIVEDU_DUAL_DISPLAY"
}

# Copies prefix $1 to $2 sharing the read-only program files (DLLs, executables, drivers, code
# pages: nearly all of a prefix's 600 MB) through hard links, so that four copies cost the
# disk little more than one. Every other file (registry hives, .ini files, whatever a test may
# rewrite in place) is a copy of its own: a write in one prefix never reaches another.
wine_env_link_copy() {
    local from="$1" to="$2"
    cp -a --link "$from" "$to" || return 1
    local failed=0
    while IFS= read -r -d '' file; do
        if ! { cp -p "$file" "$file.divedu-copy" && mv -f "$file.divedu-copy" "$file"; }; then
            failed=1
            break
        fi
    done < <(find "$to" -type f ! \( -path "$to/drive_c/windows/*" \( -iname '*.dll' -o -iname '*.exe' \
        -o -iname '*.sys' -o -iname '*.drv' -o -iname '*.nls' -o -iname '*.vxd' -o -iname '*.ocx' \
        -o -iname '*.cpl' -o -iname '*.acm' -o -iname '*.tlb' -o -iname '*.ttf' -o -iname '*.fon' \) \) \
        -print0)
    return "$failed"
}

# Says on standard error why an environment could not be made, with the disk space left (a full
# disk is what broke such copies before).
wine_env_report_failure() {
    echo "scripts/wine-env.sh: $1" >&2
    df -h "$DIVEDU_BUILD" >&2 || true
}

# A second environment beside the first: a copy of the main prefix (made once, marked ready),
# its own wineserver and its own Xvfb display. $1 names it (prefix "<main>-$1", pid and lock
# files in the build folder), $2 is its display, $3 a registry file's text applied once to the
# copy (empty for none), and the rest are Xvfb's screen arguments. Several tests may start at
# once under CTest: one makes the environment, under a lock.
wine_env_start_copy() {
    local name="$1" display="$2" registry="$3"
    shift 3
    local prefix="$DIVEDU_MAIN_PREFIX-$name"
    mkdir -p "$DIVEDU_BUILD"
    (
        flock 9
        WINEPREFIX="$DIVEDU_MAIN_PREFIX" wine_env_make_prefix 9>&-
        wine_env_start_xvfb "$display" "$DIVEDU_BUILD/xvfb-$name.pid" "$@" || exit 1
        if [ ! -f "$prefix/.divedu-$name-ready-2" ]; then
            rm -rf "$prefix"
            # The made prefix is on disk (its wineserver was waited for); the per-executable
            # version settings are added again by wine-run.sh in the copy.
            if ! wine_env_link_copy "$DIVEDU_MAIN_PREFIX" "$prefix"; then
                rm -rf "$prefix"
                wine_env_report_failure "copying the prefix for the $name environment failed"
                exit 1
            fi
            rm -f "$prefix"/.version-*
            if [ -n "$registry" ]; then
                local reg="$prefix/divedu-$name.reg"
                printf '%s' "$registry" > "$reg"
                WINEPREFIX="$prefix" DISPLAY="$display" wine regedit "$reg" >/dev/null 2>&1 </dev/null 9>&-
                # Settings such as the monitor layout are taken when the wineserver's desktop
                # starts: start afresh.
                WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
                WINEPREFIX="$prefix" wineserver -w
            fi
            touch "$prefix/.divedu-$name-ready-2"
        fi
        WINEPREFIX="$prefix" DISPLAY="$display" wineserver -p >/dev/null 2>&1 </dev/null 9>&- || true
        if ! WINEPREFIX="$prefix" DISPLAY="$display" timeout 180 wineboot >/dev/null 2>&1 </dev/null 9>&-; then
            wine_env_report_failure "wineboot failed or hung in $prefix"
            exit 1
        fi
    ) 9>"$DIVEDU_BUILD/.$name.lock"
}

wine_env_start_dual() {
    wine_env_start_copy dual "$DIVEDU_DUAL_DISPLAY" \
        $'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"UseXRandR"="N"\n' \
        +xinerama -screen 0 1024x768x24 -screen 1 800x600x24
}

wine_env_use_depth16() {
    export WINEPREFIX="$DIVEDU_DEPTH16_PREFIX"
    export DISPLAY="$DIVEDU_DEPTH16_DISPLAY"
}

wine_env_start_depth16() {
    wine_env_start_copy depth16 "$DIVEDU_DEPTH16_DISPLAY" "" -screen 0 1024x768x16
}

wine_env_use_depth8() {
    export WINEPREFIX="$DIVEDU_DEPTH8_PREFIX"
    export DISPLAY="$DIVEDU_DEPTH8_DISPLAY"
}

wine_env_start_depth8() {
    wine_env_start_copy depth8 "$DIVEDU_DEPTH8_DISPLAY" \
        $'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"PrivateColorMap"="Y"\n' \
        -screen 0 1024x768x8
}

wine_env_use_settings() {
    export WINEPREFIX="$DIVEDU_SETTINGS_PREFIX"
    export DISPLAY="$DIVEDU_DISPLAY"
}

wine_env_start_settings() {
    wine_env_start_copy settings "$DIVEDU_DISPLAY" "" -screen 0 1280x1024x24
}

# Every environment that a test may ask for, one after the other, before any test runs: made on
# demand under a loaded CTest run, a copy's first boot competed with the tests for the machine.
wine_env_start_all() {
    wine_env_start || return 1
    wine_env_start_dual || return 1
    wine_env_start_depth16 || return 1
    wine_env_start_depth8 || return 1
    wine_env_start_settings || return 1
}

wine_env_stop() {
    WINEPREFIX="$DIVEDU_MAIN_PREFIX" wineserver -k >/dev/null 2>&1 || true
    if [ -d "$DIVEDU_DUAL_PREFIX" ]; then
        WINEPREFIX="$DIVEDU_DUAL_PREFIX" wineserver -k >/dev/null 2>&1 || true
    fi
    if [ -d "$DIVEDU_DEPTH16_PREFIX" ]; then
        WINEPREFIX="$DIVEDU_DEPTH16_PREFIX" wineserver -k >/dev/null 2>&1 || true
    fi
    if [ -d "$DIVEDU_DEPTH8_PREFIX" ]; then
        WINEPREFIX="$DIVEDU_DEPTH8_PREFIX" wineserver -k >/dev/null 2>&1 || true
    fi
    if [ -d "$DIVEDU_SETTINGS_PREFIX" ]; then
        WINEPREFIX="$DIVEDU_SETTINGS_PREFIX" wineserver -k >/dev/null 2>&1 || true
    fi
    local pidfile
    for pidfile in "$DIVEDU_BUILD/xvfb.pid" "$DIVEDU_BUILD/xvfb-dual.pid" \
        "$DIVEDU_BUILD/xvfb-depth16.pid" "$DIVEDU_BUILD/xvfb-depth8.pid" \
        "$DIVEDU_BUILD/xvfb-settings.pid"; do
        if [ -f "$pidfile" ]; then
            kill "$(cat "$pidfile")" >/dev/null 2>&1 || true
            rm -f "$pidfile"
        fi
    done
}
