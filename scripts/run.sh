#!/usr/bin/env bash
# Installs what is missing, builds, then starts the demo central service and
# the workstation against it.  Program data (database, settings) go to ./run,
# or to the folder named by TALVEX_RUN_DIR (a second workstation, say).
# Ctrl+C here, or SIGTERM to this script, ends both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

RUN_DIR="$(realpath -m "${TALVEX_RUN_DIR:-run}")"
PORT="${TALVEX_DEMO_PORT:-8091}"
mkdir -p "$RUN_DIR"

CHILDREN=()
stop_children() {
  [ ${#CHILDREN[@]} -eq 0 ] && return
  kill -TERM "${CHILDREN[@]}" 2>/dev/null || true
  wait "${CHILDREN[@]}" 2>/dev/null || true
}
trap stop_children EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

if [ -x build/tools/demo_service/talvex_demo_service ]; then
  # Point the program at the demo service unless the operator set it up already.
  if [ ! -f "$RUN_DIR/TALVSrv.ini" ]; then
    printf '[RDService]\r\nAddr=127.0.0.1\r\nPort=%s\r\n' "$PORT" > "$RUN_DIR/TALVSrv.ini"
  fi
  build/tools/demo_service/talvex_demo_service --port "$PORT" \
    --fixtures tools/demo_service/fixtures --data "$RUN_DIR/service_data" &
  CHILDREN+=($!)
fi

# In the background so that a signal to this script is acted on at once; the
# script waits for the program and ends with its status.
build/src/shell/talvex --dir "$RUN_DIR" "$@" &
CHILDREN+=($!)
wait "${CHILDREN[-1]}"
