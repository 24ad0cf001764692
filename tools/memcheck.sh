#!/usr/bin/env bash
# Runs a demo acquisition and simulated real acquisitions of the card panel under valgrind
# memcheck: no invalid read or write, no use of uninitialised values and no definite leak outside
# the library allocations named in tools/valgrind.supp. Exit code 0 when everything is clean.
#
#   tools/memcheck.sh <build dir>
#
# The build dir is a separate debug build without sanitizers, for example
#   cmake -S . -B build-memcheck -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
#         -DZQ_BUILD_BENCH=OFF && cmake --build build-memcheck -j8 --target tst_paneldemo tst_panelreal
# Each run's whole valgrind report is kept in <build dir>/memcheck/<test>.log.
set -euo pipefail

build=${1:?usage: tools/memcheck.sh <build dir>}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
command -v valgrind >/dev/null || { echo "memcheck: valgrind is not installed (apt-get install valgrind)" >&2; exit 2; }

# test executable, then the test functions it runs
runs=(
    "tests/panel/tst_paneldemo wholeAcquisition"
    "tests/panel/tst_panelreal clockDividerAcquisition softwareTrigger readThatWouldNotFit"
)

logs=$build/memcheck
mkdir -p "$logs"
export QT_QPA_PLATFORM=offscreen
export ZQ_SIM_SYSTEM=   # the built-in system; the tests load their own
status=0
for run in "${runs[@]}"; do
    read -r exe functions <<<"$run"
    name=$(basename "$exe")
    if [ ! -x "$build/$exe" ]; then
        echo "memcheck: $build/$exe is not built" >&2
        status=1
        continue
    fi
    log=$logs/$name.log
    echo "memcheck: $name $functions"
    # shellcheck disable=SC2086 # the functions are separate arguments
    if valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
            --show-leak-kinds=definite --track-origins=yes --num-callers=40 \
            --suppressions="$top/tools/valgrind.supp" \
            "$build/$exe" $functions >"$log" 2>&1; then
        result=passed
    else
        result=FAILED
        status=1
    fi
    grep -E '^(PASS|FAIL!|Totals)' "$log" | sed 's/^/  /' || true
    grep -E '^==[0-9]+== +(ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|suppressed):' "$log" \
        | sed 's/^==[0-9]*== */  /' || true
    echo "  $name: $result (log: $log)"
    if [ "$result" = FAILED ]; then
        grep -E -A12 '^==[0-9]+== (Invalid|Conditional|Use of uninit|Syscall param|.*definitely lost in loss)' "$log" \
            | head -n 80 || true
    fi
done
[ $status -eq 0 ] && echo "memcheck: clean" || echo "memcheck: FAILED"
exit $status
