#!/usr/bin/env bash
# Checks the packages in build/packages (from scripts/package.sh): lintian
# (fails on errors; warnings are printed), desktop-file-validate on the menu
# entry and appstreamcli validate (offline) on the metainfo, both as installed
# by the package.
set -euo pipefail
cd "$(dirname "$0")/.."
PACKAGES="$(realpath "${TALVEX_PACKAGES:-build/packages}")"
debs=("$PACKAGES"/talvex_*.deb "$PACKAGES"/talvex-demo-service_*.deb)

echo "== lintian"
# Root runs lintian only when told to (it unpacks untrusted packages).
status=0
lintian --allow-root --display-info --fail-on error "${debs[@]}" || status=$?

files="$(mktemp -d)"
trap 'rm -rf "$files"' EXIT
dpkg-deb -x "$PACKAGES"/talvex_*.deb "$files"
echo "== desktop-file-validate"
desktop-file-validate "$files"/usr/share/applications/*.desktop && echo "$(basename "$files"/usr/share/applications/*.desktop): valid"
echo "== appstreamcli validate --no-net"
appstreamcli validate --no-net --pedantic "$files"/usr/share/metainfo/*.metainfo.xml
exit "$status"
