#!/usr/bin/env bash
# first_use_best_of.sh - the worst frame of bench_first_use's whole game, each frame at its best of
# several fresh processes.
#
#   bench/first_use_best_of.sh [BUILD_DIR] [RUNS]      (default build, 5 runs)
#
# A frame's CPU time through Mesa's software rasteriser sometimes doubles or triples for reasons of
# the driver's and the machine's (its one-draw floor does the same), so the p100 of one run is
# mostly the worst of those spikes. Each run here is a new process, so every first use of a
# screen, picture and font is in every run (cold, as a player meets it); a frame's best of the
# runs keeps what the frame itself costs. Printed for the GL and the null renderer and for the
# driver's floors: the p100 of one run (the worst of the runs) and the p100 of the best-of frames.
set -euo pipefail
build=${1:-build}
runs=${2:-5}
bench="$build/bench/bench_first_use"
[[ -x $bench ]] || { echo "first_use_best_of.sh: build $bench first" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for ((i = 1; i <= runs; i++)); do
  mkdir "$scratch/$i"
  BENCH_FRAME_TIMES="$scratch/$i" "$bench" --benchmark_filter='WholeGameFirstUse|DriverFloor' >/dev/null 2>&1
done
python3 - "$scratch" "$runs" <<'PY'
import os, sys
root, runs = sys.argv[1], int(sys.argv[2])
budget = 830.0
for name, label in (("gl.txt", "whole game, GL renderer"), ("null.txt", "whole game, null renderer"),
                    ("floor-empty.txt", "floor: an empty frame"), ("floor-picture.txt", "floor: one picture")):
    series = [[float(v) for v in open(os.path.join(root, str(i), name))] for i in range(1, runs + 1)]
    n = min(len(s) for s in series)
    best = [min(s[k] for s in series) for k in range(n)]
    worst_run = max(max(s[:n]) for s in series)
    at = max(range(n), key=lambda k: best[k])
    p99 = sorted(best)[n * 99 // 100]
    print(f"{label:28s} one run's p100 up to {worst_run:7.0f} us | best of {runs}: p100 {best[at]:6.0f} us "
          f"(frame {at}, {best[at] / budget:.2f} of the budget), p99 {p99:5.0f} us")
PY
