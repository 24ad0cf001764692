#!/usr/bin/env bash
# Smoke test of the real executable in a real X server (Xvfb), driven with keys:
#   1. Escape on the first question ends the program with exit code 0.
#   2. With a simulated system of one card, Return (Auto Find) opens the main window directly.
# Usage: smoke.sh <path to zq7260fp> <simulated system file>
set -u
exe=${1:?executable}
system=${2:?system file}

if [ -z "${ZQ_SMOKE_IN_XVFB:-}" ]; then
    export ZQ_SMOKE_IN_XVFB=1
    # A random first display number, so that runs started at the same time do not race for one;
    # -noreset keeps the server up when the first panel, its last client, exits.
    exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi

unset QT_QPA_PLATFORM
# The panel draws with the raster engine only; without this the xcb platform still sets up GLX
# for every window, and under Xvfb Mesa's GLX keeps a 128-byte allocation until exit that the
# sanitizer build's leak check reports at every exit.
export QT_XCB_GL_INTEGRATION=none
export ZQ_SIM_SYSTEM=$system
question="Zentrix 7260 SFP: Select Function Card"
pid=
fail() { echo "FAIL: $*"; exit 1; }
# Whatever happens, no panel is left running.
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi' EXIT

wait_window() { # title regex, seconds -> window id
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        local id
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

wait_exit() { # pid, seconds -> exit code
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }
        sleep 0.1
    done
    return 124
}

# 1. Escape on the first question.
"$exe" & pid=$!
win=$(wait_window "^$question\$" 20) || fail "the first question did not appear"
timeout 10 xdotool windowfocus --sync "$win" key Escape
wait_exit "$pid" 10; code=$?
pid=
[ "$code" -eq 0 ] || fail "Escape on the first question gave exit code $code"
echo "ok: Escape on the first question exits with code 0"

# 2. Return runs Auto Find; one card: the main window opens without the selection dialog.
"$exe" & pid=$!
win=$(wait_window "^$question\$" 20) || fail "the first question did not appear"
timeout 10 xdotool windowfocus --sync "$win" key Return
main=$(wait_window "^Zentrix 7260 Soft Front Panel\$" 30) || fail "the main window did not appear"
title=$(xdotool getwindowname "$main")
echo "ok: main window titled '$title'"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=
exit 0
