#!/usr/bin/env bash
# The package's contents (dpkg-deb -c) and control fields (dpkg-deb -I): every file it must hold
# and nothing else, owned by root with plain modes, under /usr only; its name, version and
# architecture; Depends from the libraries the panel links, the Plastique style recommended.
# Usage: package-contents.sh <deb> <source dir> <desktop id> <project version> <with zq7260 0|1>
#                            <with zq7260.1 0|1> <icon sizes>
set -u
deb=${1:?deb} src=${2:?source dir} id=${3:?desktop id} version=${4:?version}
with_cli=${5:?0 or 1} with_cli_man=${6:?0 or 1} sizes=${7:?icon sizes}
failed=0
fail() { echo "FAIL: $*"; failed=1; }

[ -f "$deb" ] || { echo "FAIL: no package at $deb"; exit 1; }

expected=(./usr/bin/zq7260fp
          "./usr/share/applications/$id.desktop"
          "./usr/share/metainfo/$id.metainfo.xml"
          ./usr/share/man/man1/zq7260fp.1.gz
          ./usr/share/doc/zq7260fp/copyright
          ./usr/share/doc/zq7260fp/changelog.Debian.gz
          ./usr/share/doc/zq7260fp/simulated-system.md.gz
          ./usr/share/lintian/overrides/zq7260fp)
for size in $sizes; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/zq7260fp.png")
done
[ "$with_cli" = 1 ] && expected+=(./usr/bin/zq7260 ./usr/libexec/zq7260/zq7260-listen)
[ "$with_cli_man" = 1 ] && expected+=(./usr/share/man/man1/zq7260.1.gz)

listing=$(dpkg-deb -c "$deb") || { echo "FAIL: dpkg-deb -c cannot read $deb"; exit 1; }
# Entries: "<mode> <owner> <size> <date> <time> <path>", directories ending in "/".
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sort)
want=$(printf '%s\n' "${expected[@]}" | sort)
missing=$(comm -13 <(echo "$files") <(echo "$want"))
extra=$(comm -23 <(echo "$files") <(echo "$want"))
[ -z "$missing" ] || fail "the package lacks: $(echo $missing)"
[ -z "$extra" ] || fail "the package holds files it should not: $(echo $extra)"
awk '$6 !~ /^\.\/usr\// {print $6}' <<<"$listing" | grep -q . && \
    fail "entries outside /usr: $(awk '$6 !~ /^\.\/usr\// {print $6}' <<<"$listing" | tr '\n' ' ')"
awk '$2 != "root/root" {print $6}' <<<"$listing" | grep -q . && \
    fail "entries not owned by root: $(awk '$2 != "root/root" {print $6}' <<<"$listing" | tr '\n' ' ')"
# Executables 0755, every other file 0644, directories 0755.
bad=$(awk '{ path = $6; mode = $1
             if (mode ~ /^d/) { if (mode != "drwxr-xr-x") print path }
             else if (path ~ /^\.\/usr\/(bin|libexec\/zq7260)\//) { if (mode != "-rwxr-xr-x") print path }
             else if (mode != "-rw-r--r--") print path }' <<<"$listing")
[ -z "$bad" ] || fail "entries with unusual modes: $(echo $bad)"
[ -z "$missing$extra" ] && echo "contents: ${#expected[@]} files, as expected"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zq7260fp ] || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
pkgversion=$(field Version)
case "$pkgversion" in
    "$version"-*) ;;
    *) fail "Version '$pkgversion' is not the project's version $version with a Debian revision" ;;
esac
changelog=$(dpkg-parsechangelog -l "$src/cmake/debian/changelog" -S Version 2>/dev/null)
[ "$pkgversion" = "$changelog" ] || fail "Version '$pkgversion' is not the changelog's newest entry '$changelog'"
[ "$(basename "$deb")" = "zq7260fp_${pkgversion}_$(field Architecture).deb" ] || \
    fail "the file is named $(basename "$deb"), not after its name, version and architecture"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Section)" ] || fail "no Section"
depends=$(field Depends)
# The libraries the panel links, each with the version dpkg-shlibdeps found.
for lib in libc6 libstdc++6 libqt5core5a libqt5gui5 libqt5widgets5 libqt5svg5 libqt5printsupport5 \
           libqt5concurrent5 libqwt-qt5-6; do
    grep -Fq ", $lib (>= " <<<", $depends" || fail "Depends lacks $lib with a version: $depends"
done
grep -Eq '(^|, )qt5-style-plugin-plastique($|,| )' <<<"$depends, $(field Recommends)" || \
    fail "neither Depends nor Recommends names qt5-style-plugin-plastique"
echo "control: $(field Package) $pkgversion $(field Architecture)"
echo "Depends: $depends"
echo "Recommends: $(field Recommends)"
dpkg-deb -I "$deb" | grep -q ' md5sums' || fail "the control archive has no md5sums"
exit $failed
