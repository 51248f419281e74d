#!/usr/bin/env bash
# first_frame.sh - the desktop game's first frame against the floor: an empty SDL GL ES window's
# first swap (bench/empty_window), side by side under one virtual X server, in turn A B A B ...
#
#   bench/first_frame.sh [BUILD_DIR] [RUNS]      (default build, 15 runs each after one warm-up)
#
# For each run it prints the time from the start of main to the first swap's return (as each
# program prints it) and the whole process's wall time, then the medians and the median of the
# ratios game / floor taken pair by pair (so that a drift of the machine's speed cancels out).
set -euo pipefail
build=${1:-build}
runs=${2:-15}
game="$build/hosts/desktop/craps"
floor="$build/bench/empty_window"
[[ -x $game && -x $floor ]] || { echo "first_frame.sh: build $game and $floor first" >&2; exit 1; }
if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Prints "<ms to first frame> <ms wall>" for one run of the command.
one() {
  local t0 t1 line
  t0=$(date +%s%N)
  line=$("$@" 2>/dev/null | grep -o 'first [a-z]* [0-9.]* ms' | awk '{print $3}')
  t1=$(date +%s%N)
  echo "$line $(( (t1 - t0) / 1000000 ))"
}
game_cmd=("$game" --frames 1 --seed 1 --settings "$scratch/settings.plist")
floor_cmd=("$floor")
one "${game_cmd[@]}" >/dev/null
one "${floor_cmd[@]}" >/dev/null
: >"$scratch/pairs"
for ((i = 1; i <= runs; i++)); do
  read -r g gw < <(one "${game_cmd[@]}")
  read -r f fw < <(one "${floor_cmd[@]}")
  printf 'run %2d: game %6.1f ms (%4d ms wall)   empty window %6.1f ms (%4d ms wall)\n' "$i" "$g" "$gw" "$f" "$fw"
  echo "$g $gw $f $fw" >>"$scratch/pairs"
done
python3 - "$scratch/pairs" <<'PY'
import statistics, sys
rows = [list(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
g, gw, f, fw = (list(c) for c in zip(*rows))
print(f"median first frame: game {statistics.median(g):.1f} ms, empty window {statistics.median(f):.1f} ms")
print(f"median whole process: game {statistics.median(gw):.0f} ms, empty window {statistics.median(fw):.0f} ms")
r = [a / b for a, b in zip(g, f)]
print(f"first frame game / empty window, pair by pair: median {statistics.median(r):.3f} "
      f"(min {min(r):.3f}, max {max(r):.3f}); goal <= 1.05")
PY
