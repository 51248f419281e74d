"""Buttons, panels and icons shared by the screens.

Every button comes in a normal and a pressed form. The pressed form is the
same button pushed in: darker, its face moved down, its bevel turned into an
inner shadow, so that it reads as pressed at a glance.
"""

import math

import cairo

import paint as P

GOLD = P.rgb("#e9b949")
GOLD_DARK = P.rgb("#8a6414")
IVORY = P.rgb("#fbf4dc")
INK = P.rgb("#1b1410")

BUTTON_COLORS = {
    "red": P.rgb("#b3161f"),
    "green": P.rgb("#1f7a3a"),
    "blue": P.rgb("#1d4f91"),
    "black": P.rgb("#2a2a2e"),
    "gold": P.rgb("#c8921d"),
    "purple": P.rgb("#5b2a86"),
}


def pill(c, x, y, w, h, r, base, pressed, rim=GOLD):
    """A bevelled plate with a gold rim. The face drops 2 points when pressed."""
    drop = 2 if pressed else 0
    # shadow under the plate (only when raised)
    if not pressed:
        P.rounded_rect(c, x + 1, y + 3, w - 2, h - 3, r)
        c.set_source_rgba(0, 0, 0, 0.45)
        c.fill()
    # rim
    P.rounded_rect(c, x, y + drop, w, h - 3, r)
    c.set_source(P.linear(0, y + drop, 0, y + drop + h - 3, [
        (0, P.shade(rim, 1.35)), (0.5, rim), (1, P.shade(rim, 0.55))]))
    c.fill()
    # face
    inset = 3
    fx, fy, fw, fh = x + inset, y + drop + inset, w - 2 * inset, h - 3 - 2 * inset
    P.rounded_rect(c, fx, fy, fw, fh, max(1, r - inset))
    face = P.shade(base, 0.62) if pressed else base
    if pressed:
        stops = [(0, P.shade(face, 0.6)), (0.35, face), (1, P.shade(face, 1.1))]
    else:
        stops = [(0, P.shade(face, 1.45)), (0.48, P.shade(face, 1.08)),
                 (0.52, face), (1, P.shade(face, 0.72))]
    c.set_source(P.linear(0, fy, 0, fy + fh, stops))
    c.fill()
    if pressed:
        # inner shadow along the top edge
        P.rounded_rect(c, fx, fy, fw, fh, max(1, r - inset))
        c.save()
        c.clip()
        c.set_source(P.linear(0, fy, 0, fy + 8, [(0, (0, 0, 0, 0.55)), (1, (0, 0, 0, 0))]))
        c.paint()
        c.restore()
    else:
        # gloss
        P.rounded_rect(c, fx + 2, fy + 1, fw - 4, fh * 0.45, max(1, r - inset - 2))
        c.set_source(P.linear(0, fy, 0, fy + fh * 0.45, [(0, (1, 1, 1, 0.35)), (1, (1, 1, 1, 0.04))]))
        c.fill()
    return fx, fy, fw, fh


def label_button(path, w, h, label, color="red", pressed=False, size=None, icon=None):
    s, c = P.new(w, h)
    base = BUTTON_COLORS[color]
    fx, fy, fw, fh = pill(c, 0, 0, w, h, h / 2 - 1, base, pressed)
    size = size or min(fh * 0.52, 30)
    col = P.shade(IVORY, 0.85) if pressed else IVORY
    # shrink the label until it fits the face
    room = fw - (fh if icon else 0) - 18
    while P.text_width(c, label, "round", size) > room and size > 8:
        size -= 0.5
    tw = P.text_width(c, label, "round", size)
    cx = fx + fw / 2
    if icon:
        total = tw + fh * 0.75
        icon(c, cx - total / 2 + fh * 0.3, fy + fh / 2, fh * 0.6, col)
        cx = cx - total / 2 + fh * 0.75 + tw / 2
    P.text(c, label, cx, fy + fh / 2, size, col, role="round",
           shadow=((0, 0, 0, 0.45), 0, 1.5))
    P.save(s, path)


def round_button(path, d, color, pressed, glyph):
    """A round bevelled button with a glyph drawn by glyph(c, cx, cy, r, colour)."""
    s, c = P.new(d, d)
    base = BUTTON_COLORS[color]
    drop = 2 if pressed else 0
    r = d / 2 - 2
    cx, cy = d / 2, d / 2 - 1
    if not pressed:
        c.arc(cx, cy + 2, r, 0, 2 * math.pi)
        c.set_source_rgba(0, 0, 0, 0.45)
        c.fill()
    c.arc(cx, cy + drop, r, 0, 2 * math.pi)
    c.set_source(P.linear(0, cy - r, 0, cy + r, [(0, P.shade(GOLD, 1.35)), (1, P.shade(GOLD, 0.55))]))
    c.fill()
    face = P.shade(base, 0.62) if pressed else base
    c.arc(cx, cy + drop, r - 3, 0, 2 * math.pi)
    c.set_source(P.radial(cx, cy + drop, 0, r, [(0, P.shade(face, 1.3)), (1, P.shade(face, 0.75))],
                          fx=cx - r * 0.3, fy=cy + drop - r * 0.4))
    c.fill()
    if pressed:
        c.arc(cx, cy + drop, r - 3, 0, 2 * math.pi)
        c.save()
        c.clip()
        c.set_source(P.linear(0, cy - r, 0, cy - r + 10, [(0, (0, 0, 0, 0.5)), (1, (0, 0, 0, 0))]))
        c.paint()
        c.restore()
    col = P.shade(IVORY, 0.8) if pressed else IVORY
    glyph(c, cx, cy + drop, r - 3, col)
    P.save(s, path)


def panel(c, x, y, w, h, r=18, body=(0.07, 0.09, 0.08, 0.92), rim=GOLD):
    """A dark panel with a double gold rim."""
    P.rounded_rect(c, x + 3, y + 5, w - 6, h - 6, r)
    c.set_source_rgba(0, 0, 0, 0.5)
    c.fill()
    P.rounded_rect(c, x, y, w, h - 3, r)
    c.set_source(P.linear(0, y, 0, y + h, [(0, P.shade(rim, 1.3)), (0.5, rim), (1, P.shade(rim, 0.55))]))
    c.fill()
    P.rounded_rect(c, x + 4, y + 4, w - 8, h - 11, r - 3)
    c.set_source(P.linear(0, y, 0, y + h, [(0, P.mix(body[:3], (1, 1, 1), 0.10) + (body[3],)),
                                           (1, body)]))
    c.fill()
    P.rounded_rect(c, x + 8, y + 8, w - 16, h - 19, r - 6)
    c.set_source_rgba(rim[0], rim[1], rim[2], 0.55)
    c.set_line_width(1.2)
    c.stroke()


# --- glyphs -------------------------------------------------------------------

def glyph_pause(c, cx, cy, r, col):
    P.set_color(c, col)
    bw, bh = r * 0.28, r * 0.95
    for dx in (-r * 0.25, r * 0.25):
        P.rounded_rect(c, cx + dx - bw / 2, cy - bh / 2, bw, bh, bw * 0.3)
        c.fill()


def glyph_full_screen(c, cx, cy, r, col):
    # four corner brackets, pointing out
    P.set_color(c, col)
    c.set_line_width(r * 0.16)
    a, b = r * 0.55, r * 0.25
    for sx in (-1, 1):
        for sy in (-1, 1):
            c.move_to(cx + sx * a, cy + sy * b)
            c.line_to(cx + sx * a, cy + sy * a)
            c.line_to(cx + sx * b, cy + sy * a)
            c.stroke()


def glyph_note(c, cx, cy, r, col):
    P.set_color(c, col)
    # two beamed eighth notes
    x0, x1 = cx - r * 0.38, cx + r * 0.38
    top0, top1 = cy - r * 0.55, cy - r * 0.68
    c.set_line_width(r * 0.1)
    for x, top in ((x0, top0), (x1, top1)):
        c.move_to(x + r * 0.16, cy + r * 0.42)
        c.line_to(x + r * 0.16, top)
        c.stroke()
        c.save()
        c.translate(x, cy + r * 0.45)
        c.scale(1.0, 0.75)
        c.arc(0, 0, r * 0.2, 0, 2 * math.pi)
        c.restore()
        c.fill()
    c.move_to(x0 + r * 0.11, top0)
    c.line_to(x1 + r * 0.21, top1)
    c.line_to(x1 + r * 0.21, top1 + r * 0.2)
    c.line_to(x0 + r * 0.11, top0 + r * 0.2)
    c.close_path()
    c.fill()


def glyph_speaker(c, cx, cy, r, col, waves=True):
    P.set_color(c, col)
    x = cx - r * 0.45
    c.move_to(x - r * 0.18, cy - r * 0.2)
    c.line_to(x + r * 0.05, cy - r * 0.2)
    c.line_to(x + r * 0.35, cy - r * 0.5)
    c.line_to(x + r * 0.35, cy + r * 0.5)
    c.line_to(x + r * 0.05, cy + r * 0.2)
    c.line_to(x - r * 0.18, cy + r * 0.2)
    c.close_path()
    c.fill()
    if waves:
        c.set_line_width(r * 0.1)
        c.set_line_cap(cairo.LINE_CAP_ROUND)
        for k in (1, 2):
            c.arc(x + r * 0.35, cy, r * (0.22 + 0.22 * k), -0.8, 0.8)
            c.stroke()


def glyph_slash(c, cx, cy, r, col):
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    c.set_line_width(r * 0.24)
    c.set_source_rgba(0.1, 0, 0, 0.6)
    c.move_to(cx - r * 0.62, cy - r * 0.62)
    c.line_to(cx + r * 0.62, cy + r * 0.62)
    c.stroke()
    c.set_line_width(r * 0.14)
    c.set_source_rgb(0.92, 0.18, 0.16)
    c.move_to(cx - r * 0.62, cy - r * 0.62)
    c.line_to(cx + r * 0.62, cy + r * 0.62)
    c.stroke()


def glyph_dice(c, cx, cy, size, col):
    """Two small tilted dice, for the throw button."""
    for dx, ang, face in ((-size * 0.28, -0.25, 5), (size * 0.3, 0.3, 3)):
        c.save()
        c.translate(cx + dx, cy)
        c.rotate(ang)
        P.die_face(c, 0, 0, size * 0.55, face, col, P.rgb("#a0121a"), radius=0.2)
        c.restore()


def glyph_cross(c, cx, cy, size, col):
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    c.set_line_width(size * 0.16)
    P.set_color(c, col)
    h = size * 0.3
    c.move_to(cx - h, cy - h)
    c.line_to(cx + h, cy + h)
    c.move_to(cx + h, cy - h)
    c.line_to(cx - h, cy + h)
    c.stroke()
