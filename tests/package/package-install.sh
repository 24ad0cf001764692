#!/usr/bin/env bash
# Installs the package on this machine with dpkg, starts the panel from the installed path in Xvfb,
# then removes and purges the package and checks that nothing of it is left. Whatever happens, the
# package is purged again at the end, so the machine is left as it was.
#   1. dpkg -i installs it; every file dpkg lists for it is there.
#   2. The installed panel shows its first question and exits with code 0 on Escape; every shared
#      object it loaded comes from a package that its Depends and Recommends bring (so apt installs
#      what the panel needs on a fresh system).
#   3. The smoke test of the real executable passes on the installed one.
#   4. dpkg -r, then dpkg --purge: no file of the package, no record of it in dpkg's database.
# Needs root (the tests run as root in CI); skips (exit 77) when not root, or when zq7260fp is
# installed already (the test would replace someone's installation).
# Usage: package-install.sh <deb> <simulated system file> <smoke.sh>
set -u
deb=${1:?deb} system=${2:?system file} smoke=${3:?smoke script}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
package=zq7260fp

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing a package needs root; run the package tests as root (CI does)"
    exit 77
fi
status() { dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null; }
case "$(status)" in
    "" | not-installed) ;;
    *) echo "SKIP: $package is on this machine already ($(status)); the test would replace it"; exit 77 ;;
esac
[ -f "$deb" ] || { echo "FAIL: no package at $deb"; exit 1; }
for tool in dpkg xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/zq install)"; exit 1; }
done

work=$(mktemp -d)
installed=
cleanup() {
    if [ -n "$installed" ]; then
        echo "purging $package after a failure"
        dpkg --purge "$package" >"$work/cleanup.log" 2>&1 || cat "$work/cleanup.log"
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# 1. The install.
installed=1
if ! dpkg -i "$deb" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "dpkg -i $(basename "$deb") failed (a dependency missing here? scripts/zq install)"
fi
[ "$(status)" = installed ] || fail "after dpkg -i the package's status is '$(status)'"
count=0
while IFS= read -r path; do
    [ -e "$path" ] || fail "dpkg lists $path for $package, but it is not there"
    count=$((count + 1))
done < <(dpkg-query -L "$package")
exe=$(dpkg-query -L "$package" | grep -x '/usr/bin/zq7260fp') || fail "the package installs no /usr/bin/zq7260fp"
[ -x "$exe" ] || fail "$exe is not executable"
echo "ok: dpkg -i installed $package $(dpkg-query -W -f='${Version}' "$package"): $count paths"

# The installed command line finds its server program: --listen serves (on a port the system
# chooses) until it is stopped.
if cli=$(dpkg-query -L "$package" | grep -x '/usr/bin/zq7260'); then
    timeout -s INT 3 "$cli" --demo --listen 127.0.0.1:0 2>"$work/listen" || true
    grep -q '^zq7260: listening on 127\.0\.0\.1:' "$work/listen" || fail "the installed zq7260 --listen did not serve: $(cat "$work/listen")"
    echo "ok: the installed zq7260 --listen serves"
fi

# 2. The installed panel starts, and all it loads comes with its dependencies.
"$here/installed-panel.sh" "$exe" "$system" "$work/loaded" || fail "the installed panel did not start and end as it should"

# The installed packages: what each provides and depends on (alternatives all count).
declare -A depends_of providers
# Fields apart by the unit separator: tabs would merge around an empty field.
while IFS=$'\x1f' read -r state name provides depends; do
    [ "$state" = installed ] || continue
    depends_of[$name]=$depends
    providers[$name]+=" $name"
    for virtual in $(tr ',' '\n' <<<"$provides" | sed 's/(.*)//; s/:any//; s/ //g'); do
        providers[$virtual]+=" $name"
    done
done < <(dpkg-query -W -f="$(printf '%s\x1f' '${db:Status-Status}' '${Package}' '${Provides}')"'${Pre-Depends}, ${Depends}\n')
names() { tr ',|' '\n\n' <<<"$1" | sed 's/(.*)//; s/\[.*\]//; s/:any//; s/ //g' | grep -v '^$'; }
declare -A brought
queue=("$package")
brought[$package]=1
# apt installs the Recommends of the package itself by default.
for name in $(names "$(dpkg-query -W -f='${Recommends}' "$package")"); do
    for real in ${providers[$name]:-}; do
        [ -n "${brought[$real]:-}" ] || { brought[$real]=1; queue+=("$real"); }
    done
done
while [ ${#queue[@]} -gt 0 ]; do
    current=${queue[0]}; queue=("${queue[@]:1}")
    for name in $(names "${depends_of[$current]:-}"); do
        for real in ${providers[$name]:-}; do
            [ -n "${brought[$real]:-}" ] || { brought[$real]=1; queue+=("$real"); }
        done
    done
done
# Loaded only when present, and nothing lacks without them: Xlib opens libXcursor for cursor themes.
optional='/libXcursor\.so\.[0-9.]+$'
unowned=() stray=()
while IFS= read -r object; do
    [[ $object =~ $optional ]] && continue
    owner=
    # Merged /usr: dpkg may know /lib/... where the loader mapped /usr/lib/...
    for candidate in "$object" "${object#/usr}" "$(readlink -f "$object")"; do
        owner=$(dpkg-query -S "$candidate" 2>/dev/null | grep -v '^diversion' | head -n 1 | cut -d: -f1 |
                sed 's/, /\n/g' | head -n 1)
        [ -n "$owner" ] && break
    done
    if [ -z "$owner" ]; then
        unowned+=("$object")
    elif [ -z "${brought[$owner]:-}" ]; then
        stray+=("$object ($owner)")
    fi
done <"$work/loaded"
[ ${#unowned[@]} -eq 0 ] || fail "the panel loaded shared objects of no package: ${unowned[*]}"
[ ${#stray[@]} -eq 0 ] || fail "the panel loaded shared objects that its dependencies do not bring: ${stray[*]}"
grep -q '/styles/libqplastiquestyle\.so$' "$work/loaded" || fail "the panel did not load the Plastique style plugin"
grep -q '/platforms/libqxcb\.so$' "$work/loaded" || fail "the panel did not load the xcb platform plugin"
echo "ok: the $(wc -l <"$work/loaded") shared objects the panel loaded (Plastique style and xcb platform" \
     "plugins among them) come from the ${#brought[@]} packages that its dependencies bring"

# 3. The smoke test, on the installed executable.
"$smoke" "$exe" "$system" || fail "the smoke test failed on the installed $exe"

# 4. Removal and purge.
dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | sed 's|/$||' | grep -v '^$' >"$work/paths"
if ! dpkg -r "$package" >"$work/remove.log" 2>&1; then
    cat "$work/remove.log"; fail "dpkg -r $package failed"
fi
case "$(status)" in
    "" | not-installed | config-files) ;;
    *) fail "after dpkg -r the package's status is '$(status)'" ;;
esac
if ! dpkg --purge "$package" >"$work/purge.log" 2>&1; then
    cat "$work/purge.log"; fail "dpkg --purge $package failed"
fi
installed=
case "$(status)" in
    "" | not-installed) ;;
    *) fail "after dpkg --purge the package's status is '$(status)'" ;;
esac
left=()
while IFS= read -r path; do
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        # A folder stays when another package owns it or it holds other files.
        dpkg-query -S "$path" >/dev/null 2>&1 || [ -n "$(ls -A "$path")" ] || left+=("$path/")
    elif [ -e "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    fi
done <"$work/paths"
[ ${#left[@]} -eq 0 ] || fail "after the purge these are still there: ${left[*]}"
ls /var/lib/dpkg/info/"$package".* >/dev/null 2>&1 && fail "dpkg still keeps files of $package: $(ls /var/lib/dpkg/info/"$package".*)"
echo "ok: dpkg -r and --purge left nothing of the package's $(wc -l <"$work/paths") paths"
exit 0
