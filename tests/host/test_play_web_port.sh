#!/usr/bin/env bash
# scripts/play-web refuses a port it cannot serve on at once, in its own words, before any build.
#   test_play_web_port.sh SOURCE_DIR
set -euo pipefail
script=$1/scripts/play-web
fail() { echo "play-web port test: $*" >&2; exit 1; }
expect() {  # STATUS MESSAGE PORT
  local out status=0
  out=$(timeout 20 bash "$script" "$3" 2>&1) || status=$?
  [[ $status -eq $1 ]] || fail "port '$3': exit $status, wanted $1: $out"
  [[ "$out" == "$2" ]] || fail "port '$3': said '$out', wanted '$2'"
}
expect 2 "play-web: the port must be a whole number from 1 to 65535; got 'abc'" abc
expect 2 "play-web: the port must be a whole number from 1 to 65535; got '70000'" 70000
# A port in use, held by a listener of this test's own.
exec 3< <(python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen()
print(s.getsockname()[1], flush=True); time.sleep(30)')
holder=$!
trap 'kill "$holder" 2>/dev/null || true' EXIT
read -r port <&3
expect 1 "play-web: cannot serve on 127.0.0.1:$port: Address already in use" "$port"
