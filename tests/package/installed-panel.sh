#!/usr/bin/env bash
# Starts the installed panel in an X server of its own (Xvfb) as the smoke test does, waits for its
# first question, writes the shared objects the running panel has loaded (libraries and Qt
# plugins, one path a line) to <loaded list>, answers the question with Escape and expects exit
# code 0.
# Usage: installed-panel.sh <installed zq7260fp> <simulated system file> <loaded list>
set -u
exe=${1:?executable} system=${2:?system file} loaded=${3:?loaded list}

if [ -z "${ZQ_PACKAGE_IN_XVFB:-}" ]; then
    export ZQ_PACKAGE_IN_XVFB=1
    # A random first display number, so that runs started at the same time do not race for one.
    exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi

unset QT_QPA_PLATFORM
export QT_XCB_GL_INTEGRATION=none
export ZQ_SIM_SYSTEM=$system
question="Zentrix 7260 SFP: Select Function Card"
pid=
fail() { echo "FAIL: $*"; exit 1; }
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi' EXIT

wait_window() { # title regex, seconds -> window id
    local i id
    for ((i = 0; i < $2 * 10; i++)); do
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

"$exe" & pid=$!
win=$(wait_window "^$question\$" 20) || fail "the installed panel's first question did not appear"
# By the question the panel has its platform plugin and its style: everything it loads at start.
awk '$6 ~ /\.so(\.|$)/ {print $6}' "/proc/$pid/maps" | sort -u >"$loaded"
[ -s "$loaded" ] || fail "no shared object is mapped into the running panel"
timeout 10 xdotool windowfocus --sync "$win" key Escape
wait_exit "$pid" 10; code=$?
pid=
[ "$code" -eq 0 ] || fail "Escape on the first question gave exit code $code"
echo "ok: $exe started, showed its first question, and Escape ended it with exit code 0"
