#!/usr/bin/env python3
"""Writes TableLayout.h, the game's compiled-in copy of Classes/TableLayout.json.

The JSON file is the one place the table's shared facts are written (the design size, the rack's
chip values, each bet kind's art stem, stack spot, highlight place and dialog places); the asset
generator (tools/assetgen/layout.py) and the asset tests (tests/assets/assetcheck.py) read it, and
the build runs this script to give the game the same numbers.

Usage: table_layout_h.py TableLayout.json OUT.h
"""
import json
import os
import sys


def number(v):
    """A float literal C++ reads back to the same value (integers without a fraction)."""
    v = float(v)
    return "%d" % v if v == int(v) else repr(v) + "f"


def header(data):
    kinds = data["kinds"]
    width, height = data["design"]
    chips = data["chips"]
    out = [
        "// TableLayout.h - generated from Classes/TableLayout.json by tools/table_layout_h.py; edit the JSON.",
        "#pragma once",
        "",
        "namespace table_layout {",
        "",
        "/// The screen size the table is laid out for and the 1x pictures are drawn for, in points.",
        "constexpr float kDesignWidth = %s, kDesignHeight = %s;" % (number(width), number(height)),
        "",
        "/// The rack's chip values, smallest first.",
        "constexpr int kChipCount = %d;" % len(chips),
        "constexpr int kChipValues[kChipCount] = {%s};" % ", ".join(str(int(c)) for c in chips),
        "",
        "/// Where a bet kind's pictures go.",
        "struct KindPlaces {",
        "  const char* stem;  // art and shape stem, e.g. \"passline\"",
        "  struct {",
        "    float a, b;  // from the felt's left edge (times g_rSMin) and top edge (times g_rY)",
        "  } spot;        // where the kind's stack rests (Pass Line's y is computed apart: b is 0)",
        "  struct {",
        "    float a, c;            // x = 512 gX + a gS, y = (H/2 + c gY) / 2",
        "    float bubbleRotation;  // the dialog bubble's rotation over this area",
        "  } area;",
        "  struct {",
        "    float x, y;      // design points",
        "  } dialog, bubble;  // where the kind's dialog and its bubble go",
        "};",
        "",
        "/// By code 1..%d; entry 0 is empty." % len(kinds),
        "constexpr int kKindCount = %d;" % len(kinds),
        "constexpr KindPlaces kKindPlaces[kKindCount + 1] = {",
        "    {\"\", {0, 0}, {0, 0, 0}, {0, 0}, {0, 0}},",
    ]
    for k in kinds:
        a, b = k["spot"]
        out.append("    {\"%s\", {%s, %s}, {%s, %s, %s}, {%s, %s}, {%s, %s}}," % (
            k["stem"], number(a), number(0 if b is None else b), number(k["area"][0]), number(k["area"][1]),
            number(k["bubbleRotation"]), number(k["dialog"][0]), number(k["dialog"][1]),
            number(k["bubble"][0]), number(k["bubble"][1])))
    out += ["};", "", "}  // namespace table_layout", ""]
    return "\n".join(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    with open(sys.argv[1], encoding="utf-8") as f:
        text = header(json.load(f))
    # Written only when it changes, so that the game is not rebuilt for nothing.
    try:
        with open(sys.argv[2], encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(sys.argv[2])), exist_ok=True)
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
