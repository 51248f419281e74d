#!/usr/bin/env bash
# idle_frame_instructions.sh - instructions of one idle table frame (a chip pending), counted by
# callgrind: the driver plays to the table and runs 60 frames, then 3660; the difference divided
# by 3600 is one idle frame's cost, start-up and screen builds excluded.
#
#   bench/idle_frame_instructions.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
driver="$build/hosts/headless/craps-headless"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'seconds 4.5\ntap 221 200\nseconds 1\ntap 560 30\nseconds 2\n' >"$scratch/idle.txt"
count() {
  valgrind --tool=callgrind --callgrind-out-file="$scratch/cg.$1" "$driver" --script "$scratch/idle.txt" --seed 3 \
    --frames "$1" 2>&1 | awk '/refs:/ {gsub(",", "", $4); print $4}'
}
short=$(count 60)
long=$(count 3660)
echo "instructions per idle table frame: $(( (long - short) / 3600 ))"
