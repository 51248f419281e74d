"""Helpers for the asset tests: where the generated folder is, reading its
pictures, shape files and sounds, and the placement rules of the game.

The placement numbers below are the game's own: the design screen, the chip
values and the bet kinds' spot and area offsets are read from the table file
the game compiles in (Classes/TableLayout.json); the rack rule, dialog and menu
placements are written out here. None is imported from the generator, so that
the tests hold the generated files against the game and not against
themselves.
"""

import json
import math
import os
import plistlib
import shutil
import struct
import subprocess
import tempfile
import unittest
import wave

import cairo
import numpy as np

ASSET_DIR = os.environ.get("CRAPS_ASSET_DIR", "")
TABLE_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Classes", "TableLayout.json")
with open(TABLE_FILE, encoding="utf-8") as _f:
    TABLE = json.load(_f)
SCREEN_W, SCREEN_H = TABLE["design"]


def asset_path(name):
    return os.path.join(ASSET_DIR, name)


def require_assets():
    """Fail the whole module clearly when the folder was not generated."""
    if not ASSET_DIR or not os.path.isfile(asset_path("manifest.txt")):
        raise unittest.SkipTest("no generated assets at CRAPS_ASSET_DIR=%r" % ASSET_DIR)


def manifest():
    with open(asset_path("manifest.txt")) as f:
        return [line.strip() for line in f if line.strip()]


# --- pictures -------------------------------------------------------------------

def picture_file(art_name):
    """File name the game loads for an art name."""
    return art_name + "-ipad.png"


def load_png(name):
    return cairo.ImageSurface.create_from_png(asset_path(name))


def picture_size(art_name):
    s = load_png(picture_file(art_name))
    return s.get_width(), s.get_height()


def alpha(name):
    """Alpha channel of a picture as an (h, w) array, rows from the top."""
    s = load_png(name)
    s.flush()
    h, w, stride = s.get_height(), s.get_width(), s.get_stride()
    data = np.frombuffer(s.get_data(), dtype=np.uint8).reshape(h, stride)
    return data[:, 3:w * 4:4].copy()


def rgba(name):
    """Straight (not premultiplied) RGBA floats of a picture, (h, w, 4)."""
    s = load_png(name)
    s.flush()
    h, w, stride = s.get_height(), s.get_width(), s.get_stride()
    data = np.frombuffer(s.get_data(), dtype=np.uint8).reshape(h, stride)[:, :w * 4].reshape(h, w, 4)
    a = data[..., 3:4].astype(float) / 255
    rgb = data[..., 2::-1].astype(float) / 255          # stored as BGRA
    out = np.concatenate([np.where(a > 0, rgb / np.maximum(a, 1e-6), 0), a], axis=2)
    return np.clip(out, 0, 1)


# --- the table's placement rules -----------------------------------------------

# bet kind stem (art and shape stem), in code order -> (spot a, spot b, sprite a, sprite c)
# spot k = (K + a, T - b) from the felt's left/top edges; Pass Line's b is
# None, replaced by 384 + 68. Sprite k = (512 + a, (384 + c) / 2).
AREAS = {k["stem"]: (k["spot"][0], k["spot"][1], k["area"][0], k["area"][1]) for k in TABLE["kinds"]}
STEMS = list(AREAS)

DENOMINATIONS = list(TABLE["chips"])


def felt_edges():
    """Left edge K and top edge T of the felt, centred on the design screen."""
    w, h = picture_size("Play_Bet")
    return SCREEN_W / 2 - w / 2, SCREEN_H / 2 + h / 2


def bet_spot(stem):
    K, T = felt_edges()
    a, b, _, _ = AREAS[stem]
    if b is None:
        return (K + a, T - (384 + 68))
    return (K + a, T - b)


def sprite_position(stem):
    _, _, a, c = AREAS[stem]
    return (SCREEN_W / 2 + a, (SCREEN_H / 2 + c) / 2)


def rack_chips():
    """Rectangles (x0, y0, x1, y1) of the nine rack chips, 1 first."""
    rects = []
    x = None
    for d in DENOMINATIONS:
        w, h = picture_size("Play_Bet button_%d" % d)
        x = 512 + 225 - 65 if x is None else x - w - 3
        rects.append((x - w / 2, 30 - h / 2, x + w / 2, 30 + h / 2))
    return rects


def centred_rect(art_name, x, y, scale=1.0):
    w, h = picture_size(art_name)
    return (x - w * scale / 2, y - h * scale / 2, x + w * scale / 2, y + h * scale / 2)


def rects_overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def rect_inside(inner, outer):
    return inner[0] >= outer[0] and inner[1] >= outer[1] and inner[2] <= outer[2] and inner[3] <= outer[3]


def rect_polygon(r):
    return [(r[0], r[1]), (r[2], r[1]), (r[2], r[3]), (r[0], r[3])]


def circle_polygon(cx, cy, r, n=48):
    return [(cx + r * math.cos(2 * math.pi * k / n), cy + r * math.sin(2 * math.pi * k / n)) for k in range(n)]


# --- shape files ------------------------------------------------------------------

def parse_point(text):
    if not (text.startswith("{") and text.endswith("}")):
        raise ValueError("not a point text: %r" % text)
    x, y = text[1:-1].split(",")
    return float(x), float(y)


def load_shape(stem):
    with open(asset_path(stem + "-ipad.plist"), "rb") as f:
        return plistlib.load(f)


def shape_polygons(stem):
    """(anchor point, polygons relative to the anchor) of an area's body."""
    body = load_shape(stem)["bodies"][stem + "-ipad"]
    polys = []
    for fixture in body["fixtures"]:
        for poly in fixture.get("polygons", []):
            polys.append([parse_point(p) for p in poly])
    return parse_point(body["anchorpoint"]), polys


def area_on_screen(stem):
    """The area's polygons in design screen points, as the game builds them:
    the body sits at the sprite's position."""
    _, polys = shape_polygons(stem)
    sx, sy = sprite_position(stem)
    return [[(sx + x, sy + y) for x, y in p] for p in polys]


# --- polygon arithmetic ------------------------------------------------------------

def signed_area(poly):
    return sum(poly[i][0] * poly[(i + 1) % len(poly)][1] - poly[(i + 1) % len(poly)][0] * poly[i][1]
               for i in range(len(poly))) / 2.0


def edge_cross(a, b, p):
    return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])


def inside_convex(p, poly, margin=0.0):
    """p strictly inside the convex polygon (either orientation) by margin."""
    sign = 1 if signed_area(poly) > 0 else -1
    for i, a in enumerate(poly):
        b = poly[(i + 1) % len(poly)]
        if sign * edge_cross(a, b, p) / math.dist(a, b) <= margin:
            return False
    return True


def clip(subject, clipper):
    """Intersection of two convex polygons (counter-clockwise)."""
    out = list(subject)
    for i, a in enumerate(clipper):
        b = clipper[(i + 1) % len(clipper)]
        if not out:
            break
        src, out = out, []
        for j, p in enumerate(src):
            q = src[(j + 1) % len(src)]
            dp, dq = edge_cross(a, b, p), edge_cross(a, b, q)
            if dp >= 0:
                out.append(p)
            if (dp >= 0) != (dq >= 0):
                t = dp / (dp - dq)
                out.append((p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t))
    return out


def ccw(poly):
    return poly if signed_area(poly) > 0 else list(reversed(poly))


def overlap_area(polys_a, polys_b):
    total = 0.0
    for a in polys_a:
        for b in polys_b:
            inter = clip(ccw(a), ccw(b))
            if len(inter) >= 3:
                total += abs(signed_area(inter))
    return total


def raster(polys, xs, ys):
    """Boolean grid: which points (xs[i], ys[j]) lie in the union of polygons."""
    X, Y = np.meshgrid(xs, ys)
    hit = np.zeros(X.shape, dtype=bool)
    for poly in polys:
        poly = ccw(poly)
        inside = np.ones(X.shape, dtype=bool)
        for i, a in enumerate(poly):
            b = poly[(i + 1) % len(poly)]
            inside &= (b[0] - a[0]) * (Y - a[1]) - (b[1] - a[1]) * (X - a[0]) >= 0
        hit |= inside
    return hit


# --- sounds -----------------------------------------------------------------------

def _pcm(raw, bits, little, is_float, channels):
    if is_float:
        dt = ("<" if little else ">") + ("f4" if bits == 32 else "f8")
        x = np.frombuffer(raw, dtype=dt).astype(float)
    else:
        if bits not in (8, 16, 24, 32):
            raise ValueError("unsupported sample size %d" % bits)
        if bits == 24:
            b = np.frombuffer(raw, dtype=np.uint8).reshape(-1, 3)
            if not little:
                b = b[:, ::-1]
            v = b[:, 0].astype(np.int32) | (b[:, 1].astype(np.int32) << 8) | (b[:, 2].astype(np.int32) << 16)
            x = np.where(v >= 1 << 23, v - (1 << 24), v).astype(float) / (1 << 23)
        elif bits == 8:
            x = (np.frombuffer(raw, dtype=np.uint8).astype(float) - 128) / 128
        else:
            dt = ("<" if little else ">") + ("i2" if bits == 16 else "i4")
            x = np.frombuffer(raw, dtype=dt).astype(float) / (1 << (bits - 1))
    return x.reshape(-1, channels)


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getcomptype() != "NONE":
            raise ValueError("WAV is not PCM")
        raw = w.readframes(w.getnframes())
        return _pcm(raw, 8 * w.getsampwidth(), True, False, w.getnchannels()), w.getframerate()


def read_caf(path):
    """Decode a CAF file; only linear PCM is accepted. Returns (samples, rate, format id)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"caff":
        raise ValueError("not a CAF file")
    pos = 8
    desc = None
    audio = None
    while pos + 12 <= len(data):
        kind = data[pos:pos + 4]
        size = struct.unpack(">q", data[pos + 4:pos + 12])[0]
        body = data[pos + 12:] if size < 0 else data[pos + 12:pos + 12 + size]
        if kind == b"desc":
            desc = struct.unpack(">d4sIIIII", body[:32])
        elif kind == b"data":
            audio = body[4:]
        if size < 0:
            break
        pos += 12 + size
    if desc is None or audio is None:
        raise ValueError("CAF without desc or data chunk")
    rate, fmt, flags, bytes_per_packet, frames_per_packet, channels, bits = desc
    if fmt != b"lpcm":
        return None, rate, fmt
    samples = _pcm(audio[:len(audio) - len(audio) % bytes_per_packet], bits, bool(flags & 2),
                   bool(flags & 1), channels)
    return samples, rate, fmt


def read_mp3(path):
    """Decode an MP3 file with lame (which honours the encoder's delay and
    padding, as the game's decoder does)."""
    lame = os.environ.get("CRAPS_LAME") or shutil.which("lame")
    if not lame:
        raise unittest.SkipTest("lame is needed to decode MP3 files")
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out.wav")
        subprocess.run([lame, "--silent", "--decode", path, out], check=True)
        return read_wav(out)
