#!/usr/bin/env bash
# Installs the packages of build/packages into a fresh Debian 12 (debootstrap
# --variant=minbase bookworm; apt brings every dependency from Debian), then:
#   - talvex --version;
#   - starts the program offscreen as a new user, with no --dir, until it
#     prints "talvex: ready", and checks ~/.local/share/talvex (0700) and its
#     TALVEXDB.FDB (0600);
#   - with TALVEX_CHECK_UPGRADE=folder (packages of a newer version, say from
#     TALVEX_VERSION_OVERRIDE=1.0.0+1 TALVEX_PACKAGE_OUT=build/packages-newer
#     bash scripts/package.sh): installs those over the first, checks that the
#     operator's database is still there and that the program starts on it.
# Needs root, debootstrap and the network to Debian.  The bare root is kept
# in TALVEX_CHECK_CACHE (default /var/cache/talvex-check), outside the
# repository; every run unpacks a fresh copy of it.
set -euo pipefail
cd "$(dirname "$0")/.."
PACKAGES="$(realpath "${TALVEX_PACKAGES:-build/packages}")"
UPGRADE="${TALVEX_CHECK_UPGRADE:+$(realpath "$TALVEX_CHECK_UPGRADE")}"
CACHE="${TALVEX_CHECK_CACHE:-/var/cache/talvex-check}"
MIRROR="${TALVEX_CHECK_MIRROR:-http://deb.debian.org/debian}"
USER_NAME=operator1
PORT="${TALVEX_CHECK_PORT:-18091}"  # the demo service's, briefly

say() { printf '\n== %s\n' "$*"; }
fail() { echo "check_package: FAILED: $*" >&2; exit 1; }

command -v debootstrap >/dev/null || apt-get install -y -q --no-install-recommends debootstrap >/dev/null
ls "$PACKAGES"/talvex_*.deb "$PACKAGES"/talvex-demo-service_*.deb >/dev/null || fail "no packages in $PACKAGES"

base="$CACHE/bookworm-minbase.tar"
if [ ! -f "$base" ]; then
  say "debootstrap --variant=minbase bookworm (kept in $base)"
  mkdir -p "$CACHE"
  rm -rf "$CACHE/root"
  debootstrap --variant=minbase bookworm "$CACHE/root" "$MIRROR" >"$CACHE/debootstrap.log"
  tar -C "$CACHE/root" -cf "$base.part" .
  mv "$base.part" "$base"
  rm -rf "$CACHE/root"
fi

ROOT="$(mktemp -d /var/tmp/talvex-check.XXXXXX)"
cleanup() {
  umount "$ROOT/proc" 2>/dev/null || true
  rm -rf --one-file-system "$ROOT"
}
trap cleanup EXIT
tar -C "$ROOT" -xf "$base"
mount -t proc proc "$ROOT/proc"
cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' >"$ROOT/usr/sbin/policy-rc.d"  # no services started in the check root
chmod +x "$ROOT/usr/sbin/policy-rc.d"
in_root() { chroot "$ROOT" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
# as USER COMMAND...: a command of an operator, offscreen.
as() {
  local user="$1"; shift
  chroot --userspec="$user:$user" "$ROOT" env -i PATH=/usr/bin:/bin HOME="/home/$user" \
    LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen "$@"
}

# install FOLDER: the two packages of a folder, with their dependencies from Debian.
install_packages() {
  mkdir -p "$ROOT/tmp/debs"
  rm -f "$ROOT"/tmp/debs/*.deb
  cp "$1"/talvex_*.deb "$1"/talvex-demo-service_*.deb "$ROOT/tmp/debs/"
  local debs=()
  for deb in "$ROOT"/tmp/debs/*.deb; do debs+=("/tmp/debs/$(basename "$deb")"); done
  in_root apt-get install -y -q --no-install-recommends "${debs[@]}" \
    >"$ROOT/tmp/apt-install.log" 2>&1 || { tail -30 "$ROOT/tmp/apt-install.log"; fail "apt-get install"; }
  grep -E '^(Unpacking|Setting up) talvex' "$ROOT/tmp/apt-install.log"
  echo "($(grep -c '^Setting up' "$ROOT/tmp/apt-install.log") packages set up)"
}

# start_until_ready [USER]: the program as the operator, offscreen, no --dir.
start_until_ready() {
  local user="${1:-$USER_NAME}"
  local log="$ROOT/tmp/talvex-start-$user.log"
  # Not through a shell function: $! must be the program's own process.
  chroot --userspec="$user:$user" "$ROOT" env -i PATH=/usr/bin:/bin HOME="/home/$user" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen talvex --process p_id1 --year 2017 >"$log" 2>&1 &
  local pid=$!
  for _ in $(seq 1 600); do
    grep -qx 'talvex: ready' "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  local ready=0
  grep -qx 'talvex: ready' "$log" && ready=1
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  ! kill -0 "$pid" 2>/dev/null || fail "the program did not end on SIGTERM"
  cat "$log"
  [ "$ready" = 1 ] || fail "the program did not print 'talvex: ready'"
}

# check_data_folder: the operator's folder and database with their modes.
check_data_folder() {
  local user="${1:-$USER_NAME}"
  local folder="/home/$user/.local/share/talvex"
  [ -f "$ROOT$folder/TALVEXDB.FDB" ] || fail "no ~/.local/share/talvex/TALVEXDB.FDB"
  in_root stat -c '%A %a %U %s %n' "$folder" "$folder/TALVEXDB.FDB"
  [ "$(in_root stat -c %a "$folder")" = 700 ] || fail "the data folder is not 0700"
  [ "$(in_root stat -c %a "$folder/TALVEXDB.FDB")" = 600 ] || fail "the database is not 0600"
  [ "$(in_root stat -c %U "$folder/TALVEXDB.FDB")" = "$user" ] || fail "the database is not the operator's"
}

say "apt-get update in the fresh root"
in_root apt-get update -q | tail -2

say "install $(basename "$PACKAGES"/talvex_*.deb) and $(basename "$PACKAGES"/talvex-demo-service_*.deb)"
install_packages "$PACKAGES"

say "talvex --version"
in_root talvex --version

say "dpkg -L talvex (desktop entry, icons, metainfo, man page, docs)"
in_root dpkg -L talvex | grep -E 'applications|scalable|256x256|metainfo|man1|doc/talvex/|etc/talvex/'

say "new user $USER_NAME starts talvex offscreen, no --dir"
in_root useradd --create-home --shell /bin/bash "$USER_NAME"
start_until_ready

say "the operator's data folder"
check_data_folder

say "a second operator of the same computer starts talvex"
in_root useradd --create-home --shell /bin/bash operator2
start_until_ready operator2
check_data_folder operator2

say "the demo service command"
as "$USER_NAME" timeout 3 talvex-demo-service --port "$PORT" --quiet || [ $? = 124 ] || fail "talvex-demo-service did not run"
in_root ls -l "/home/$USER_NAME/.local/share/talvex/TALVSrv.ini"
in_root cat "/home/$USER_NAME/.local/share/talvex/TALVSrv.ini"

if [ -n "$UPGRADE" ]; then
  before="$(stat -c '%i %s' "$ROOT/home/$USER_NAME/.local/share/talvex/TALVEXDB.FDB")"
  say "upgrade to $(basename "$UPGRADE"/talvex_*.deb)"
  install_packages "$UPGRADE"
  in_root talvex --version
  check_data_folder
  [ "$(stat -c %i "$ROOT/home/$USER_NAME/.local/share/talvex/TALVEXDB.FDB")" = "${before% *}" ] ||
    fail "the upgrade replaced the operator's database"
  say "the operator starts the newer version on the same database"
  start_until_ready
  check_data_folder
fi

say "check_package: all checks passed"
