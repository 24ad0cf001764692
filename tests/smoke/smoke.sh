#!/usr/bin/env bash
# Smoke test of the real executable in a real X server (Xvfb), driven with keys:
#   1. Escape on the first question ends the program with exit code 0.
#   2. With a simulated system of one card, Return (Auto Find) opens the main window directly.
#   3. Tab and Space run an acquisition, Ctrl+S opens the save dialog, the typed name and Return
#      save the acquisition as a CSV file.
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
# The panel's preferences go to a folder of the test's own, not to the user's.
config=$(mktemp -d)
export XDG_CONFIG_HOME=$config
question="Zentrix 7260 SFP: Select Function Card"
pid=
fail() { echo "FAIL: $*"; exit 1; }
# Whatever happens, no panel is left running.
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi; rm -rf "$config"' EXIT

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

# 3. The focus starts on the autoscale switch; Tab moves it to the continuous-acquisition button.
#    The simulated card acquires at once: the first poll completes the acquisition.
out=$(mktemp -d)
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi; rm -rf "$out" "$config"' EXIT
timeout 10 xdotool windowfocus --sync "$main" key Tab space
sleep 1
timeout 10 xdotool windowfocus --sync "$main" key ctrl+s
save=$(wait_window "^Zentrix 7260 SFP Save Data\$" 20) || fail "Ctrl+S did not open the save dialog"
timeout 10 xdotool windowfocus --sync "$save" key ctrl+a
timeout 20 xdotool type --delay 20 "$out/smoke.csv"
sleep 0.5
timeout 10 xdotool windowfocus --sync "$save" key Return
for ((i = 0; i < 100; i++)); do [ -s "$out/smoke.csv" ] && break; sleep 0.1; done
[ -s "$out/smoke.csv" ] || fail "no file was saved"
grep -q '^# card: Zentrix 7260' "$out/smoke.csv" || fail "the file has no card line: $(head -n 3 "$out/smoke.csv")"
grep -qx '# scans: 100' "$out/smoke.csv" || fail "the file does not hold 100 scans"
grep -qx 'Time \[s\],Ch 1 \[V\]' "$out/smoke.csv" || fail "the file has no header of one channel"
rows=$(grep -cv '^#' "$out/smoke.csv")
[ "$rows" -eq 101 ] || fail "the file has $rows lines after the comments, not a header and 100 rows"
echo "ok: Ctrl+S saved the acquisition as $(basename "$out/smoke.csv") with $((rows - 1)) rows"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=
exit 0
