"""Shape files of the 24 betting areas: property lists with one body per
file, named "<stem>-ipad", holding the area's outline as convex polygons in
points relative to the sprite's anchor point.

The anchor point is chosen so that the highlight picture, drawn with it at
the area sprite's fixed position, lands exactly where the felt prints the
area; it may lie outside 0..1 when the fixed position is outside the area.
"""

import os
import plistlib

import layout as L

PTM_RATIO = 32
FIXTURE = {
    "density": 1.0,
    "friction": 0.0,
    "restitution": 0.0,
    "filter_categoryBits": 1,
    "filter_maskBits": 65535,
    "filter_groupIndex": 0,
    "isSensor": 0,
}


def _point(x, y):
    return "{%s,%s}" % (_num(x), _num(y))


def _num(v):
    s = ("%.4f" % v).rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def shape_file(out, stem):
    _, (ax, ay) = L.area_frame(stem)
    sx, sy = L.sprite_position(stem)
    polygons = [[_point(x - sx, y - sy) for x, y in piece] for piece in L.area_pieces(stem)]
    fixture = dict(FIXTURE)
    fixture["fixture_type"] = "POLYGON"
    fixture["polygons"] = polygons
    doc = {
        "bodies": {
            stem + "-ipad": {
                "anchorpoint": "{%.6f,%.6f}" % (ax, ay),
                "fixtures": [fixture],
            }
        },
        "metadata": {"format": 1, "ptm_ratio": float(PTM_RATIO)},
    }
    text = plistlib.dumps(doc, fmt=plistlib.FMT_XML, sort_keys=True)
    # The document type line names an outside DTD that nothing here reads; leave it out.
    text = b"\n".join(line for line in text.split(b"\n") if not line.startswith(b"<!DOCTYPE"))
    with open(os.path.join(out, "%s-ipad.plist" % stem), "wb") as f:
        f.write(text)
