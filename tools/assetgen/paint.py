"""Drawing helpers on top of cairo: surfaces, text, rounded shapes, dice
faces, textures and gradients shared by every picture module.

Fonts are looked up through a private fontconfig configuration that only
knows the Debian font directories the build depends on (see use_fonts), so
the pictures come out the same on every machine.
"""

import math
import os

import cairo
import numpy as np

FONT_DIRS = [
    "/usr/share/fonts/truetype/liberation2",
    "/usr/share/fonts/truetype/quicksand",
]

# Font roles used by the pictures.
FONTS = {
    "serif": ("Liberation Serif", cairo.FONT_WEIGHT_BOLD),
    "sans": ("Liberation Sans", cairo.FONT_WEIGHT_BOLD),
    "sans-regular": ("Liberation Sans", cairo.FONT_WEIGHT_NORMAL),
    "round": ("Quicksand", cairo.FONT_WEIGHT_BOLD),
}


def use_fonts(workdir):
    """Point fontconfig at FONT_DIRS only. Must run before the first text is
    drawn in this process (child processes inherit it)."""
    missing = [d for d in FONT_DIRS if not os.path.isdir(d)]
    if missing:
        raise SystemExit("assetgen: font directory missing: %s" % ", ".join(missing))
    os.makedirs(workdir, exist_ok=True)
    conf = os.path.join(workdir, "fonts.conf")
    dirs = "".join("<dir>%s</dir>" % d for d in FONT_DIRS)
    with open(conf, "w") as f:
        f.write('<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd">'
                "<fontconfig>%s<cachedir>%s</cachedir>"
                "<config><rescan><int>0</int></rescan></config></fontconfig>\n"
                % (dirs, os.path.join(workdir, "fc-cache")))
    os.environ["FONTCONFIG_FILE"] = conf


# Pixels per point of the pictures being drawn: 1 for the game's own set, 2 for the set drawn
# for high-density screens. Every picture is drawn in points, so at 2 it has the same content
# at twice the pixels (text and shapes drawn again, not scaled up).
SCALE = 1


def set_scale(scale):
    global SCALE
    SCALE = scale


def new(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(w) * SCALE, int(h) * SCALE)
    c = cairo.Context(s)
    c.set_antialias(cairo.ANTIALIAS_BEST)
    c.scale(SCALE, SCALE)
    return s, c


def save(surface, path):
    """Writes a picture or an atlas page: every PNG of the asset build goes through here."""
    surface.flush()
    surface.write_to_png(path)


def rgb(hexstr):
    h = hexstr.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def shade(color, f):
    """Darken (f < 1) or lighten (f > 1) a colour."""
    if f <= 1:
        return tuple(x * f for x in color)
    return tuple(x + (1 - x) * (f - 1) for x in color)


def set_color(c, color, alpha=1.0):
    if len(color) == 4:
        c.set_source_rgba(*color)
    else:
        c.set_source_rgba(color[0], color[1], color[2], alpha)


def rounded_rect(c, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    c.new_sub_path()
    c.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    c.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    c.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    c.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    c.close_path()


def polygon(c, pts):
    c.move_to(*pts[0])
    for p in pts[1:]:
        c.line_to(*p)
    c.close_path()


def linear(x0, y0, x1, y1, stops):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for off, col in stops:
        g.add_color_stop_rgba(off, *(col if len(col) == 4 else tuple(col) + (1.0,)))
    return g


def radial(cx, cy, r0, r1, stops, fx=None, fy=None):
    g = cairo.RadialGradient(cx if fx is None else fx, cy if fy is None else fy, r0, cx, cy, r1)
    for off, col in stops:
        g.add_color_stop_rgba(off, *(col if len(col) == 4 else tuple(col) + (1.0,)))
    return g


def font(c, role, size):
    family, weight = FONTS[role]
    c.select_font_face(family, cairo.FONT_SLANT_NORMAL, weight)
    c.set_font_size(size)
    fo = cairo.FontOptions()
    fo.set_antialias(cairo.ANTIALIAS_GRAY)
    fo.set_hint_style(cairo.HINT_STYLE_NONE)
    fo.set_hint_metrics(cairo.HINT_METRICS_OFF)
    c.set_font_options(fo)


def text_width(c, s, role, size):
    font(c, role, size)
    return c.text_extents(s).x_advance


def text_path(c, s, x, y, size, role="serif", align="center", rotate=0.0):
    """Add the outline of a text line to the path. (x, y) is the middle of the
    line's cap height at the anchor given by align (left, center, right)."""
    font(c, role, size)
    ext = c.text_extents(s)
    cap = c.text_extents("H").height
    if align == "center":
        dx = -ext.x_advance / 2
    elif align == "right":
        dx = -ext.x_advance
    else:
        dx = 0
    c.save()
    c.translate(x, y)
    if rotate:
        c.rotate(math.radians(rotate))
    c.move_to(dx, cap / 2)
    c.text_path(s)
    c.restore()
    return ext.x_advance


def text(c, s, x, y, size, color, role="serif", align="center", rotate=0.0,
         outline=None, shadow=None, alpha=1.0):
    """Draw one line of text. outline = (colour, width) is stroked under the
    fill; shadow = (colour, dx, dy) is drawn first."""
    if shadow is not None:
        c.new_path()
        text_path(c, s, x + shadow[1], y + shadow[2], size, role, align, rotate)
        set_color(c, shadow[0], alpha)
        c.fill()
    c.new_path()
    w = text_path(c, s, x, y, size, role, align, rotate)
    if outline is not None:
        set_color(c, outline[0], alpha)
        c.set_line_width(outline[1])
        c.set_line_join(cairo.LINE_JOIN_ROUND)
        c.stroke_preserve()
    set_color(c, color, alpha)
    c.fill()
    c.new_path()
    return w


def wrap(c, s, role, size, width):
    """Break a paragraph into lines no wider than width."""
    font(c, role, size)
    lines = []
    for para in s.split("\n"):
        words = para.split()
        line = ""
        for w in words:
            cand = w if not line else line + " " + w
            if c.text_extents(cand).x_advance <= width or not line:
                line = cand
            else:
                lines.append(line)
                line = w
        lines.append(line)
    return lines


# Pip layout on a face of side 2, centred on 0.
PIPS = {
    1: [(0, 0)],
    2: [(-0.5, -0.5), (0.5, 0.5)],
    3: [(-0.5, -0.5), (0, 0), (0.5, 0.5)],
    4: [(-0.5, -0.5), (0.5, -0.5), (-0.5, 0.5), (0.5, 0.5)],
    5: [(-0.5, -0.5), (0.5, -0.5), (0, 0), (-0.5, 0.5), (0.5, 0.5)],
    6: [(-0.5, -0.55), (0.5, -0.55), (-0.5, 0), (0.5, 0), (-0.5, 0.55), (0.5, 0.55)],
}


def die_face(c, cx, cy, size, face, body, pip, radius=0.22, edge=None, pip_scale=1.0):
    """A flat die face seen from above, size points wide."""
    h = size / 2
    rounded_rect(c, cx - h, cy - h, size, size, size * radius)
    set_color(c, body)
    if edge is not None:
        c.fill_preserve()
        set_color(c, edge[0])
        c.set_line_width(edge[1])
        c.stroke()
    else:
        c.fill()
    set_color(c, pip)
    for px, py in PIPS[face]:
        c.arc(cx + px * h, cy + py * h, size * 0.095 * pip_scale, 0, 2 * math.pi)
        c.fill()


def from_array(arr):
    """cairo surface from an (h, w, 4) float array of straight RGBA in 0..1."""
    h, w, _ = arr.shape
    a = np.clip(arr[..., 3:4], 0, 1)
    premul = np.clip(arr[..., :3], 0, 1) * a
    bgra = np.empty((h, w, 4), dtype=np.uint8)
    bgra[..., 0] = np.round(premul[..., 2] * 255)
    bgra[..., 1] = np.round(premul[..., 1] * 255)
    bgra[..., 2] = np.round(premul[..., 0] * 255)
    bgra[..., 3] = np.round(a[..., 0] * 255)
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_ARGB32, w)
    if stride != w * 4:
        padded = np.zeros((h, stride), dtype=np.uint8)
        padded[:, :w * 4] = bgra.reshape(h, w * 4)
        bgra = padded
    data = bytearray(bgra.tobytes())
    s = cairo.ImageSurface.create_for_data(data, cairo.FORMAT_ARGB32, w, h, stride)
    return s


def blur(img, radius):
    """Box blur (three passes, close to a gaussian) of an (h, w[, k]) array."""
    out = img.astype(np.float64)
    r = int(radius)
    if r < 1:
        return out
    for _ in range(3):
        for axis in (0, 1):
            pad = [(0, 0)] * out.ndim
            pad[axis] = (r + 1, r)
            p = np.pad(out, pad, mode="edge")
            cs = np.cumsum(p, axis=axis)
            n = out.shape[axis]
            hi = np.take(cs, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
            lo = np.take(cs, np.arange(0, n), axis=axis)
            out = (hi - lo) / (2 * r + 1)
    return out


def felt_texture(w, h, base, seed, grain=0.035, mottling=0.04, vignette=0.35, light=(0.5, 0.45)):
    """Woven felt: fine grain, soft mottling and a lit centre, as an opaque
    (h, w, 4) array."""
    # In pixels of the set being drawn (SCALE per point); paint_array paints it back in points.
    w, h, k8 = int(w) * SCALE, int(h) * SCALE, 8 * SCALE
    rng = np.random.default_rng(seed)
    fine = rng.normal(0, 1, (h, w))
    fine = 0.6 * fine + 0.4 * blur(fine, SCALE)
    soft = blur(rng.normal(0, 1, (h // k8 + 1, w // k8 + 1)), 2)
    soft = np.kron(soft, np.ones((k8, k8)))[:h, :w]
    soft = blur(soft, 4 * SCALE)
    soft /= max(1e-6, soft.std())
    yy, xx = np.mgrid[0:h, 0:w]
    d = np.hypot((xx / w - light[0]) * 1.3, (yy / h - light[1]))
    lit = 1.0 + 0.12 - vignette * d ** 2
    k = lit * (1 + grain * fine + mottling * soft)
    arr = np.empty((h, w, 4))
    for i in range(3):
        arr[..., i] = base[i] * k
    arr[..., 3] = 1.0
    return arr


def mask_surface(c, surface, x=0, y=0):
    """c.mask_surface for a surface made with new(): its pixels are SCALE per point."""
    c.save()
    c.scale(1.0 / SCALE, 1.0 / SCALE)
    c.mask_surface(surface, x * SCALE, y * SCALE)
    c.restore()


def paint_array(c, arr, x=0, y=0):
    """Paints an array made at SCALE pixels per point (felt_texture) at point (x, y)."""
    s = from_array(arr)
    c.save()
    c.scale(1.0 / SCALE, 1.0 / SCALE)
    c.set_source_surface(s, x * SCALE, y * SCALE)
    c.paint()
    c.restore()
