#!/usr/bin/env bash
# lintian on the package: no error. Its warnings and notes are printed (they do not fail the test).
# Usage: package-lintian.sh <deb>
set -u
deb=${1:?deb}
[ -f "$deb" ] || { echo "FAIL: no package at $deb"; exit 1; }
command -v lintian >/dev/null || { echo "FAIL: lintian is not installed (scripts/zq install)"; exit 1; }
# lintian's note about running as root is not about the package.
out=$(lintian --display-info --pedantic --fail-on error "$deb" 2>&1); status=$?
grep -v '^running with root privileges' <<<"$out"
if [ "$status" -ne 0 ]; then
    echo "FAIL: lintian found errors in $(basename "$deb") (exit status $status)"
    exit 1
fi
echo "ok: lintian: no error, $(grep -c '^W:' <<<"$out") warnings, $(grep -c '^[IP]:' <<<"$out") notes"
