#!/usr/bin/env bash
# Installs what is missing, builds, then starts the demo central service and
# the workstation against it.  Program data (database, settings) go to ./run,
# or to the folder named by TALVEX_RUN_DIR (a second workstation, say, which
# then uses the demo service the first one started).
# Ctrl+C here, or SIGTERM to this script, ends both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

RUN_DIR="$(realpath -m "${TALVEX_RUN_DIR:-run}")"
PORT="${TALVEX_DEMO_PORT:-8091}"
# One demo service for every workstation started from here, whatever their
# data folders: what one sends, another sees.
SERVICE_DATA="$(realpath -m "${TALVEX_DEMO_DATA:-run/service_data}")"
mkdir -p "$RUN_DIR"

# True when a demo service answers on the port (another workstation's).
demo_service_answers() {
  exec 3<>"/dev/tcp/127.0.0.1/$PORT" 2>/dev/null || return 1
  printf 'GET /checkservice HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
  local answer
  answer="$(timeout 3 cat <&3 2>/dev/null || true)"
  exec 3<&-
  [[ "$answer" == *"<root>OK</root>"* ]]
}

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
  if demo_service_answers; then
    echo "Using the demo service already running on port $PORT."
  else
    build/tools/demo_service/talvex_demo_service --port "$PORT" \
      --fixtures tools/demo_service/fixtures --data "$SERVICE_DATA" &
    CHILDREN+=($!)
  fi
fi

# In the background so that a signal to this script is acted on at once; the
# script waits for the program and ends with its status.
build/src/shell/talvex --dir "$RUN_DIR" "$@" &
CHILDREN+=($!)
wait "${CHILDREN[-1]}"
