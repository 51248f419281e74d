#!/usr/bin/python3
"""felt_2x.py - how close the table drawn at 2048 x 1536 is to the asset build's own 2x felt.

    bench/felt_2x.py [BUILD_DIR]          (default: build)

Runs craps-headless at 2048 x 1536 to the table twice, once with the build's assets (the 2x set
is read) and once with a copy of them without the 2x folder (the 1x pictures scaled up, as before
the 2x set existed), and compares the felt's rectangle of each screenshot with the generator's own
2x picture of it: the 2x cloth ("Play_play_bg") with the 2x printed layout ("Play_Bet") over it,
composed with cairo. Prints the mean absolute difference per channel (0..255) of each, and the
sizes of the 1x and 2x pages as the build wrote them. Needs Python 3 with cairo and numpy (the
asset build's own).
"""

import os
import shutil
import subprocess
import sys
import tempfile

import cairo
import numpy as np

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
HEADLESS = os.path.join(BUILD, "hosts/headless/craps-headless")
ASSETS = os.path.join(BUILD, "assets")
W, H = 2048, 1536
# Menu at 4.5 s, then a tap on Play (220, 201 on the design screen: twice that here).
SCRIPT = "seconds 4.5\ntap 440 402\nseconds 2\n"


def pixels(path):
    s = cairo.ImageSurface.create_from_png(path)
    a = np.frombuffer(s.get_data(), dtype=np.uint8).reshape(s.get_height(), s.get_stride() // 4, 4)
    return a[:, : s.get_width(), :3].astype(np.int16)  # B, G, R of opaque pixels


def screenshot(assets, out):
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as script:
        script.write(SCRIPT)
        script.flush()
        subprocess.run([HEADLESS, "--size", "%dx%d" % (W, H), "--assets", assets, "--script", script.name,
                        "--screenshot", out], check=True, stderr=subprocess.DEVNULL)
    return pixels(out)


def reference(folder):
    """The felt as the generator draws it at 2x, placed as the table places it (centred)."""
    bg = cairo.ImageSurface.create_from_png(os.path.join(folder, "Play_play_bg-ipad.png"))
    felt = cairo.ImageSurface.create_from_png(os.path.join(folder, "Play_Bet-ipad.png"))
    out = cairo.ImageSurface(cairo.FORMAT_ARGB32, W, H)
    c = cairo.Context(out)
    c.set_source_surface(bg, 0, 0)
    c.paint()
    x, y = (W - felt.get_width()) // 2, (H - felt.get_height()) // 2
    c.set_source_surface(felt, x, y)
    c.paint()
    out.flush()
    a = np.frombuffer(out.get_data(), dtype=np.uint8).reshape(H, out.get_stride() // 4, 4)
    return a[:, :W, :3].astype(np.int16), (x, y, felt.get_width(), felt.get_height())


def pages_size(folder):
    total = 0
    with open(os.path.join(folder, "atlas.txt")) as f:
        for line in f:
            if line.startswith("page "):
                total += os.path.getsize(os.path.join(folder, line[5:].rsplit(None, 2)[0]))
    return total


def main():
    high = os.path.join(ASSETS, "2x")
    ref, (x, y, w, h) = reference(high)
    # The printed layout's rectangle, less a margin where the dice and the puck may stand.
    box = (slice(y + 120, y + h), slice(x + 300, x + w))
    with tempfile.TemporaryDirectory() as tmp:
        two = screenshot(ASSETS, os.path.join(tmp, "2x.png"))
        plain = os.path.join(tmp, "assets-1x")
        shutil.copytree(ASSETS, plain, ignore=shutil.ignore_patterns("2x"))
        one = screenshot(plain, os.path.join(tmp, "1x.png"))
    for name, shot in (("2x set", two), ("1x upscale", one)):
        diff = np.abs(shot[box] - ref[box])
        print("%-11s mean difference %.2f (pixels off by more than 8: %.2f%%)"
              % (name, diff.mean(), 100.0 * (diff.max(axis=2) > 8).mean()))
    print("pages: 1x %.2f MB, 2x %.2f MB (as written by the asset build)"
          % (pages_size(ASSETS) / 1e6, pages_size(high) / 1e6))


if __name__ == "__main__":
    main()
