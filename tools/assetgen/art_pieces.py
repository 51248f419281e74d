"""Chips and dice.

Chips: one plain chip per denomination (the rack item, also the picture of
a stake of exactly that value) and a stacked form for any other amount: the
same chip on top of three others whose edges show beneath it.

Dice: the resting faces ("_on", lit, shown between rolls; "_off", the plain
face shown under the tumbling pictures during a roll) and ten tumbling
frames rendered from a small 3D model of a die turning about a tilted axis.
"""

import math
import os

import cairo
import numpy as np

import layout as L
import paint as P

DENOMINATIONS = L.DENOMINATIONS

# base colour, edge insert colour, value colour, by chip value
CHIP_STYLE = {
    1: ("#f1f1ee", "#2b5fb3", "#1d3f7a"),
    5: ("#c8151d", "#f6f2ea", "#9a0f15"),
    25: ("#178a3e", "#f6f2ea", "#0f5c29"),
    50: ("#ef7d12", "#f6f2ea", "#a24f05"),
    75: ("#d9418a", "#f6f2ea", "#8d1d55"),
    100: ("#1e1e21", "#f6f2ea", "#1e1e21"),
    500: ("#6a2fa2", "#f3d23c", "#4b1b78"),
    1000: ("#f2c318", "#1e1e21", "#6e5300"),
    5000: ("#8a4a1f", "#f3e3b8", "#5a2c0c"),
}


def _chip(c, cx, cy, r, denom, body_only=False, dim=1.0):
    base, insert, ink = (P.rgb(x) for x in CHIP_STYLE[denom])
    base = P.shade(base, dim)
    insert = P.shade(insert, dim)
    # body
    c.arc(cx, cy, r, 0, 2 * math.pi)
    c.set_source(P.radial(cx, cy, 0, r, [(0, P.shade(base, 1.08)), (0.86, base),
                                         (1, P.shade(base, 0.7))], fx=cx - r * 0.3, fy=cy - r * 0.35))
    c.fill()
    # six edge inserts
    for k in range(6):
        a = k * math.pi / 3 + math.pi / 6
        half = 0.2
        c.new_path()
        c.arc(cx, cy, r - 0.6, a - half, a + half)
        c.arc_negative(cx, cy, r * 0.72, a + half * 1.25, a - half * 1.25)
        c.close_path()
        P.set_color(c, insert)
        c.fill()
    c.arc(cx, cy, r, 0, 2 * math.pi)
    c.set_source_rgba(0, 0, 0, 0.35)
    c.set_line_width(1)
    c.stroke()
    if body_only:
        return
    # inner ring and inlay
    c.arc(cx, cy, r * 0.70, 0, 2 * math.pi)
    if denom == 1:
        P.set_color(c, insert)          # a white ring would vanish on the white chip
    else:
        c.set_source_rgba(1, 1, 1, 0.85)
    c.set_line_width(1.2)
    c.set_dash([2.2, 1.6])
    c.stroke()
    c.set_dash([])
    c.arc(cx, cy, r * 0.6, 0, 2 * math.pi)
    c.set_source(P.radial(cx, cy, 0, r * 0.6, [(0, P.rgb("#fffdf5")), (1, P.rgb("#e9e2cc"))],
                          fx=cx - 3, fy=cy - 4))
    c.fill_preserve()
    c.set_source_rgba(0, 0, 0, 0.25)
    c.set_line_width(0.8)
    c.stroke()
    label = str(denom)
    size = {1: 19, 2: 18, 3: 15, 4: 12}[len(label)]
    P.text(c, label, cx, cy + 0.5, size, ink, role="sans")
    # gloss
    c.save()
    c.arc(cx, cy, r, 0, 2 * math.pi)
    c.clip()
    c.set_source(P.linear(0, cy - r, 0, cy + r * 0.2, [(0, (1, 1, 1, 0.28)), (1, (1, 1, 1, 0))]))
    c.arc(cx - r * 0.15, cy - r * 0.55, r * 0.9, 0, 2 * math.pi)
    c.fill()
    c.restore()


def chip(out, denom):
    d = L.CHIP_SIZE
    s, c = P.new(d, d)
    r = d / 2 - 1.5
    c.arc(d / 2 + 0.5, d / 2 + 1.2, r + 0.6, 0, 2 * math.pi)
    c.set_source_rgba(0, 0, 0, 0.45)
    c.fill()
    _chip(c, d / 2, d / 2 - 0.5, r, denom)
    P.save(s, os.path.join(out, "Play_Bet button_%d-ipad.png" % denom))


def chip_stack(out, denom):
    w, h = L.CHIP_STACK_SIZE
    s, c = P.new(w, h)
    r = w / 2 - 1.5
    # The stack is drawn a little shorter than its picture and centred in it, so that at the
    # pending place on the chip tray (picture and tray both centred at the same height, the
    # picture two points taller than the tray) it stays inside the tray's frame.
    step = 2.6
    jitter = [0.8, -0.6, 0.4, 0.0]
    top_cy = (h - (2 * r + 3 * step + 1.8)) / 2 + r
    c.arc(w / 2 + 0.5, top_cy + 3 * step + 1.2, r + 0.6, 0, 2 * math.pi)
    c.set_source_rgba(0, 0, 0, 0.45)
    c.fill()
    for k in (3, 2, 1):
        _chip(c, w / 2 + jitter[k], top_cy + k * step, r, denom, body_only=True, dim=0.78 + 0.05 * (3 - k))
    _chip(c, w / 2, top_cy, r, denom)
    P.save(s, os.path.join(out, "Play_Bet button_%d_1-ipad.png" % denom))


# --- dice -----------------------------------------------------------------------

DIE_RED = P.rgb("#c8141c")
PIP = P.rgb("#fbf8f0")


def die_rest(out, face, lit):
    d = L.DIE_SIZE
    s, c = P.new(d, d)
    size = d - 4
    cx = cy = d / 2
    if lit:
        P.rounded_rect(c, 0.5, 0.5, d - 1, d - 1, 9)
        c.set_source_rgba(1, 0.86, 0.35, 0.55)
        c.fill()
    # shadow
    P.rounded_rect(c, cx - size / 2 + 1, cy - size / 2 + 1.5, size, size, size * 0.2)
    c.set_source_rgba(0, 0, 0, 0.5)
    c.fill()
    body = P.shade(DIE_RED, 1.08) if lit else P.shade(DIE_RED, 0.78)
    P.rounded_rect(c, cx - size / 2, cy - size / 2, size, size, size * 0.2)
    c.set_source(P.linear(0, cy - size / 2, 0, cy + size / 2, [(0, P.shade(body, 1.25)), (1, P.shade(body, 0.8))]))
    c.fill()
    pip = PIP if lit else P.shade(PIP, 0.86)
    P.set_color(c, pip)
    h = size / 2
    for px, py in P.PIPS[face]:
        c.arc(cx + px * h * 0.98, cy + py * h * 0.98, size * 0.09, 0, 2 * math.pi)
        c.fill()
    # bevel
    P.rounded_rect(c, cx - size / 2 + 1, cy - size / 2 + 1, size - 2, size - 2, size * 0.18)
    c.set_source_rgba(1, 1, 1, 0.35 if lit else 0.18)
    c.set_line_width(1)
    c.stroke()
    P.save(s, os.path.join(out, "Play_Dice%d_%s-ipad.png" % (face, "on" if lit else "off")))


# faces of a die: outward normal, the face's u and v axes, the value shown
_FACES = [
    ((0, 0, 1), (1, 0, 0), (0, 1, 0), 1),
    ((0, 0, -1), (-1, 0, 0), (0, 1, 0), 6),
    ((1, 0, 0), (0, 0, -1), (0, 1, 0), 2),
    ((-1, 0, 0), (0, 0, 1), (0, 1, 0), 5),
    ((0, 1, 0), (1, 0, 0), (0, 0, -1), 3),
    ((0, -1, 0), (1, 0, 0), (0, 0, 1), 4),
]


def _rotation(axis, angle):
    x, y, z = np.array(axis, dtype=float) / np.linalg.norm(axis)
    cth, sth = math.cos(angle), math.sin(angle)
    C = 1 - cth
    return np.array([
        [cth + x * x * C, x * y * C - z * sth, x * z * C + y * sth],
        [y * x * C + z * sth, cth + y * y * C, y * z * C - x * sth],
        [z * x * C - y * sth, z * y * C + x * sth, cth + z * z * C]])


def _convex_hull(points):
    """Convex hull of 2D points, counter-clockwise (monotone chain)."""
    pts = sorted(set(points))
    if len(pts) < 3:
        return pts

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def draw_cube(c, cx, cy, half, R, body=DIE_RED, pip=PIP, alpha=1.0):
    """Draw a die rotated by R (3x3), orthographic view along -z, centre
    (cx, cy), half its side = half points. Screen y grows downwards."""
    light = np.array([-0.4, -0.6, 0.7])
    light /= np.linalg.norm(light)
    faces = []
    for n, u, v, val in _FACES:
        n2, u2, v2 = R @ n, R @ u, R @ v
        if n2[2] <= 1e-3:
            continue
        faces.append((n2[2], n2, u2, v2, val))
    faces.sort(key=lambda f: f[0])
    # The faces are rounded squares, so where two or three of them meet their corners leave
    # wedges open; the die's body under them (the convex hull of the rounded faces, in the
    # shade of its darkest face) closes them, so nothing behind the die shows through.
    outline = []
    for _, n2, u2, v2, _val in faces:
        for k in range(48):
            a = 2 * math.pi * k / 48
            # a point of the face's rounded square (radius 0.3 of the half side)
            sx = 0.7 * math.copysign(1, math.cos(a)) + 0.3 * math.cos(a)
            sy = 0.7 * math.copysign(1, math.sin(a)) + 0.3 * math.sin(a)
            outline.append((cx + n2[0] * half + (sx * u2[0] + sy * v2[0]) * half,
                            cy + n2[1] * half + (sx * u2[1] + sy * v2[1]) * half))
    hull = _convex_hull(outline)
    c.move_to(*hull[0])
    for p in hull[1:]:
        c.line_to(*p)
    c.close_path()
    dark = P.shade(body, 0.5)
    c.set_source_rgba(dark[0], dark[1], dark[2], alpha)
    c.fill()
    for _, n2, u2, v2, val in faces:
        centre = (cx + n2[0] * half, cy + n2[1] * half)
        c.save()
        # face frame: (s, t) in [-1, 1]^2 -> centre + s*u*half + t*v*half
        c.transform(cairo.Matrix(u2[0] * half, u2[1] * half, v2[0] * half, v2[1] * half,
                                 centre[0], centre[1]))
        lum = 0.45 + 0.65 * max(0.0, float(np.dot(n2, light)))
        col = P.shade(body, min(1.3, lum))
        P.rounded_rect(c, -1, -1, 2, 2, 0.3)
        c.set_source_rgba(col[0], col[1], col[2], alpha)
        c.fill()
        pc = P.shade(pip, min(1.0, 0.55 + 0.5 * lum))
        c.set_source_rgba(pc[0], pc[1], pc[2], alpha)
        for px, py in P.PIPS[val]:
            c.arc(px, py, 0.19, 0, 2 * math.pi)
            c.fill()
        P.rounded_rect(c, -0.96, -0.96, 1.92, 1.92, 0.28)
        c.set_source_rgba(0, 0, 0, 0.25 * alpha)
        c.set_line_width(0.06)
        c.stroke()
        c.restore()


TUMBLE_AXIS = (1.0, 0.65, 0.35)
TUMBLE_BASE = _rotation((0.3, 1.0, 0.2), 0.6)


def die_tumble(out, frame):
    """Frame 1..10 of the tumbling die: a tenth of a turn each, with a little
    motion blur from neighbouring sub-frames."""
    d = L.DIE_ANI_SIZE
    s, c = P.new(d, d)
    half = d / (2 * math.sqrt(3)) * 0.98
    c.arc(d / 2 + 1, d / 2 + 2, half * 1.35, 0, 2 * math.pi)
    c.set_source(P.radial(d / 2 + 1, d / 2 + 2, 0, half * 1.5, [(0, (0, 0, 0, 0.45)), (1, (0, 0, 0, 0))]))
    c.fill()
    step = 2 * math.pi / 10
    for k, (off, alpha) in enumerate(((-0.3, 0.25), (-0.15, 0.35), (0.0, 1.0))):
        R = _rotation(TUMBLE_AXIS, (frame - 1 + off) * step) @ TUMBLE_BASE
        draw_cube(c, d / 2, d / 2, half, R, alpha=alpha)
    P.save(s, os.path.join(out, "Play_Dice_ani%d-ipad.png" % frame))


def die_view(front, top):
    """The rotation that shows face `front` to the viewer with face `top`
    upwards on the screen (tilt it further to show three faces)."""
    normals = {val: np.array(n, dtype=float) for n, _, _, val in _FACES}
    f = normals[front]
    t = normals[top]
    # rows: where f goes -> +z (towards the viewer), t -> -y (up on screen)
    right = np.cross(-t, f)
    M = np.array([right, -t, f])
    return M
