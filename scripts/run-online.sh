#!/usr/bin/env bash
# Starts the game server (with $SERVER_ARGS), waits for the settings line it prints, then starts the
# game pointed at it with the remaining arguments. The game's end, or Ctrl-C, stops the server too.
# usage: run-online.sh BUILD_FOLDER [game arguments...]
set -euo pipefail
build="$1"
shift
output="$(mktemp)"
# shellcheck disable=SC2086
"$build/dustrek_server" ${SERVER_ARGS:-} >"$output" 2>&1 &
server=$!
stop_server() {
  kill -INT "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -f "$output"
}
trap stop_server EXIT
trap 'exit 130' INT TERM

line=""
for _ in $(seq 1 600); do
  line="$(grep -m1 -- '^--setting ' "$output" || true)"
  [ -n "$line" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    cat "$output"
    exit 1
  fi
  sleep 0.1
done
if [ -z "$line" ]; then
  echo "run-online: the game server did not start" >&2
  cat "$output"
  exit 1
fi
grep -m1 -- "^Dustrek game server at " "$output" || true
echo "The game's end, or Ctrl-C, stops the server."
# The line is the server's own, each value quoted for the shell where it needs it.
eval "settings=($line)"
"$build/dustrek" "${settings[@]}" "$@"
