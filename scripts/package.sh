#!/usr/bin/env bash
# Builds the program in release mode (its own folder, build-release) and
# writes the Debian packages into build/packages/:
#   talvex_<version>_amd64.deb               the workstation
#   talvex-demo-service_<version>_amd64.deb  the demo central service
# The version is the newest entry of packaging/changelog.
#   TALVEX_VERSION_OVERRIDE=1.0.1 bash scripts/package.sh   another version (an upgrade to try)
#   TALVEX_RELEASE_BUILD=dir                                 another build folder
#   TALVEX_PACKAGE_OUT=dir                                   another output folder
set -euo pipefail
cd "$(dirname "$0")/.."
SRC="$PWD"
BUILD="$(realpath -m "${TALVEX_RELEASE_BUILD:-build-release}")"
OUT="$(realpath -m "${TALVEX_PACKAGE_OUT:-build/packages}")"
STAGE="$OUT/stage"

VERSION="${TALVEX_VERSION_OVERRIDE:-$(sed -n '1s/^talvex (\([^)]*\)).*/\1/p' packaging/changelog)}"
ARCH="$(dpkg --print-architecture)"
MAINTAINER="$(sed -n 's/^ -- \(.*>\)  .*/\1/p' packaging/changelog | head -1)"
[ -n "$VERSION" ] && [ -n "$MAINTAINER" ] || { echo "package.sh: no version or maintainer in packaging/changelog" >&2; exit 1; }
if [ -z "${TALVEX_VERSION_OVERRIDE:-}" ] && ! grep -q "<release version=\"$VERSION\"" packaging/ru.talvex.talvex.metainfo.xml; then
  echo "package.sh: packaging/ru.talvex.talvex.metainfo.xml has no release $VERSION" >&2
  exit 1
fi

# ---------------------------------------------------------------- release build
# Debian's hardening flags, as a package built by dpkg-buildpackage gets them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
  -DTALVEX_VERSION_OVERRIDE="${TALVEX_VERSION_OVERRIDE:-}" >/dev/null
# Only what the packages hold: no tests, no benchmarks.
cmake --build "$BUILD" --target talvex talvex_demo_service

# ---------------------------------------------------------------- staging
rm -rf "$STAGE"
mkdir -p "$OUT" "$STAGE"

# put MODE SOURCE DEST: a file into a staged tree.
put() { install -D -m "$1" "$2" "$3"; }
# binary SOURCE DEST: stripped as dh_strip does.
binary() {
  put 0755 "$1" "$2"
  strip --remove-section=.comment --remove-section=.note --strip-unneeded "$2"
}
# docs ROOT PACKAGE: copyright and changelog of a package.
docs() {
  put 0644 packaging/copyright "$1/usr/share/doc/$2/copyright"
  mkdir -p "$1/usr/share/doc/$2"
  gzip -9n -c packaging/changelog > "$1/usr/share/doc/$2/changelog.gz"
  chmod 0644 "$1/usr/share/doc/$2/changelog.gz"
}
# manpage ROOT FILE
manpage() {
  mkdir -p "$1/usr/share/man/man1"
  gzip -9n -c "$2" > "$1/usr/share/man/man1/$(basename "$2").gz"
  chmod 0644 "$1/usr/share/man/man1/$(basename "$2").gz"
}

ROOT="$STAGE/debian/talvex"
binary "$BUILD/src/shell/talvex" "$ROOT/usr/bin/talvex"
put 0644 packaging/ru.talvex.talvex.desktop "$ROOT/usr/share/applications/ru.talvex.talvex.desktop"
put 0644 packaging/ru.talvex.talvex.metainfo.xml "$ROOT/usr/share/metainfo/ru.talvex.talvex.metainfo.xml"
put 0644 packaging/ru.talvex.talvex.svg "$ROOT/usr/share/icons/hicolor/scalable/apps/ru.talvex.talvex.svg"
for size in 16 22 24 32 48 64 128 256; do
  dir="$ROOT/usr/share/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$dir"
  rsvg-convert -w "$size" -h "$size" packaging/ru.talvex.talvex.svg -o "$dir/ru.talvex.talvex.png"
  chmod 0644 "$dir/ru.talvex.talvex.png"
done
put 0644 packaging/etc/DBSettings.ini "$ROOT/etc/talvex/DBSettings.ini"
put 0644 packaging/etc/TALVSrv.ini "$ROOT/etc/talvex/TALVSrv.ini"
manpage "$ROOT" packaging/talvex.1
docs "$ROOT" talvex

DEMO="$STAGE/debian/talvex-demo-service"
binary "$BUILD/tools/demo_service/talvex_demo_service" "$DEMO/usr/libexec/talvex-demo-service/talvex_demo_service"
put 0755 packaging/talvex-demo-service "$DEMO/usr/bin/talvex-demo-service"
for f in tools/demo_service/fixtures/*; do put 0644 "$f" "$DEMO/usr/share/talvex-demo-service/fixtures/$(basename "$f")"; done
manpage "$DEMO" packaging/talvex-demo-service.1
docs "$DEMO" talvex-demo-service

# ---------------------------------------------------------------- control files
# Run-time needs no linker sees: the embedded Firebird engine (a plugin of the
# client library), Qt's platform plugins, Qt's Russian texts, a Cyrillic font.
RUNTIME_TALVEX="firebird3.0-server-core, qt6-qpa-plugins, qt6-translations-l10n, fonts-dejavu-core"

# shlibdeps BINARY...: the Depends of the libraries the binaries link (it
# finds a package's root by its DEBIAN folder).
mkdir -p "$ROOT/DEBIAN" "$DEMO/DEBIAN"
printf 'Source: talvex\n\nPackage: talvex\nArchitecture: any\n\nPackage: talvex-demo-service\nArchitecture: any\n' > "$STAGE/debian/control"
shlibdeps() { (cd "$STAGE" && dpkg-shlibdeps -O --warnings=0 "$@" | sed -n 's/^shlibs:Depends=//p'); }

# control ROOT PACKAGE DEPENDS SECTION SUMMARY DESCRIPTION
control() {
  local root="$1" package="$2" depends="$3" section="$4" summary="$5" description="$6"
  mkdir -p "$root/DEBIAN"
  local size; size="$(du -sk --exclude=DEBIAN "$root" | cut -f1)"
  {
    echo "Package: $package"
    echo "Version: $VERSION"
    echo "Architecture: $ARCH"
    echo "Maintainer: $MAINTAINER"
    echo "Installed-Size: $size"
    echo "Depends: $depends"
    echo "Section: $section"
    echo "Priority: optional"
    echo "Description: $summary"
    echo "$description"
  } > "$root/DEBIAN/control"
  (cd "$root" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | sort -z | xargs -0 md5sum) > "$root/DEBIAN/md5sums"
  chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
}

control "$ROOT" talvex "$(shlibdeps debian/talvex/usr/bin/talvex), $RUNTIME_TALVEX" education \
  "school workstation for pupils' diagnostic results" \
" A school enters its pupils' diagnostic results into forms and sends them
 to the central data service as exchange archives.  The operator chooses a
 diagnostic procedure and a school year and logs in as the school.  The data
 live in an embedded Firebird database in the operator's data folder
 (~/.local/share/talvex) or on a Firebird server shared by several seats.
 .
 The user interface is in Russian."
printf '/etc/talvex/DBSettings.ini\n/etc/talvex/TALVSrv.ini\n' > "$ROOT/DEBIAN/conffiles"
chmod 0644 "$ROOT/DEBIAN/conffiles"

control "$DEMO" talvex-demo-service "$(shlibdeps debian/talvex-demo-service/usr/libexec/talvex-demo-service/talvex_demo_service)" \
  education "demo central data service for trying out talvex" \
" A small stand-in for the central data service that the talvex workstation
 sends its results to: it answers from invented fixture data (one school
 with classes and pupils), keeps the archives sent to it and answers the
 form states from them.  The command talvex-demo-service starts it on this
 computer and points the operator's talvex at it."

# ---------------------------------------------------------------- packages
rm -f "$OUT"/talvex_*.deb "$OUT"/talvex-demo-service_*.deb
for root in "$ROOT" "$DEMO"; do
  find "$root" -type d -exec chmod 0755 {} +
  dpkg-deb --root-owner-group -Zxz --build "$root" "$OUT" >/dev/null
done
ls -1 "$OUT"/*.deb
