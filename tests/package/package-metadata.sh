#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo as the package holds them: desktop-file-validate
# and appstreamcli validate (without the network) accept them, the entry starts the installed
# panel with its icon, and the metainfo names the entry and the package's version.
# Usage: package-metadata.sh <deb> <desktop id>
set -u
deb=${1:?deb} id=${2:?desktop id}
[ -f "$deb" ] || { echo "FAIL: no package at $deb"; exit 1; }
for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/zq install)"; exit 1; }
done
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x cannot unpack $deb"; exit 1; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

desktop=$root/usr/share/applications/$id.desktop
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then
    echo "ok: desktop-file-validate accepts $id.desktop"
else
    fail "desktop-file-validate: $out"
fi
if out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1); then
    echo "ok: appstreamcli validate accepts $id.metainfo.xml: $(tail -n 1 <<<"$out")"
else
    fail "appstreamcli validate: $out"
fi

# The entry starts what the package installs, with the icon it installs.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ -x "$root/usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not an executable of the package"
icon=$(sed -n 's/^Icon=//p' "$desktop")
ls "$root"/usr/share/icons/hicolor/*/apps/"$icon.png" >/dev/null 2>&1 || fail "Icon=$icon is not an icon of the package"
# The metainfo names the entry, and its newest release is the package's upstream version.
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || \
    fail "the metainfo does not launch $id.desktop"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
upstream=$(dpkg-deb -f "$deb" Version); upstream=${upstream%-*}
release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[ "$release" = "$upstream" ] || fail "the metainfo's newest release is '$release', the package's version $upstream"
exit $failed
