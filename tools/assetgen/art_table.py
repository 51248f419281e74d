"""The table screen's pictures: backgrounds, the printed felt, the 24 area
highlights and the table furniture (bankroll plate, chip tray, pending
marker, point puck, throw marker, pause and roll buttons, touch probe).

Depth on the table (higher is drawn on top): backgrounds -10, highlights 0,
felt 1. The felt is therefore clear everywhere except for its printed lines
and words: the green comes from "Play_play_bg" underneath, and a lit
highlight shows through an area's clear interior while the print stays on
top of it.
"""

import math
import os

import cairo

import art_ui as U
import layout as L
import paint as P

FELT_GREEN = P.rgb("#0c6630")
LINE = L.CREAM
PRINT_OUTLINE = ((0.0, 0.12, 0.04, 0.55), 2.2)

# Rails of "Play_play_te", in picture rows/columns (y down).
RAIL_TOP = 62          # screen y above 706 is rail (the dice bounce at 700)
RAIL_BOTTOM = 700      # screen y below 68 is rail (the chip tray sits there)
RAIL_SIDE = 8


def play_bg(out):
    s, c = P.new(L.SCREEN_W, L.SCREEN_H)
    P.paint_array(c, P.felt_texture(L.SCREEN_W, L.SCREEN_H, FELT_GREEN, seed=11))
    P.save(s, os.path.join(out, "Play_play_bg-ipad.png"))


def _leather(c, x, y, w, h, top_lit):
    """A padded black leather rail with a brass piping on its felt side."""
    c.rectangle(x, y, w, h)
    if top_lit:
        stops = [(0, P.rgb("#1a1411")), (0.55, P.rgb("#3a2c24")), (0.85, P.rgb("#241a15")),
                 (1, P.rgb("#120d0b"))]
    else:
        stops = [(0, P.rgb("#120d0b")), (0.15, P.rgb("#2a1f19")), (0.45, P.rgb("#3c2e26")),
                 (1, P.rgb("#171210"))]
    c.set_source(P.linear(0, y, 0, y + h, stops))
    c.fill()
    # stitching
    c.set_source_rgba(0.75, 0.62, 0.45, 0.35)
    c.set_line_width(1)
    c.set_dash([5, 4])
    sy = y + (h * 0.28 if top_lit else h * 0.72)
    c.move_to(x, sy)
    c.line_to(x + w, sy)
    c.stroke()
    c.set_dash([])


def play_te(out):
    W, H = L.SCREEN_W, L.SCREEN_H
    s, c = P.new(W, H)
    # soft shadow of the rails on the felt
    for (x0, y0, x1, y1) in ((0, RAIL_TOP, 0, RAIL_TOP + 22), (0, RAIL_BOTTOM, 0, RAIL_BOTTOM - 18)):
        c.rectangle(0, min(y0, y1), W, abs(y1 - y0))
        c.set_source(P.linear(0, y0, 0, y1, [(0, (0, 0, 0, 0.45)), (1, (0, 0, 0, 0))]))
        c.fill()
    for x0, x1 in ((RAIL_SIDE, RAIL_SIDE + 14), (W - RAIL_SIDE, W - RAIL_SIDE - 14)):
        c.rectangle(min(x0, x1), RAIL_TOP, abs(x1 - x0), RAIL_BOTTOM - RAIL_TOP)
        c.set_source(P.linear(x0, 0, x1, 0, [(0, (0, 0, 0, 0.4)), (1, (0, 0, 0, 0))]))
        c.fill()
    _leather(c, 0, 0, W, RAIL_TOP, top_lit=True)
    _leather(c, 0, RAIL_BOTTOM, W, H - RAIL_BOTTOM, top_lit=False)
    for x in (0, W - RAIL_SIDE):
        c.rectangle(x, RAIL_TOP, RAIL_SIDE, RAIL_BOTTOM - RAIL_TOP)
        c.set_source(P.linear(x, 0, x + RAIL_SIDE, 0, [
            (0, P.rgb("#1a1411")), (0.5, P.rgb("#3a2c24")), (1, P.rgb("#1a1411"))]))
        c.fill()
    # brass piping along the felt's edge
    c.set_line_width(2)
    c.set_source(P.linear(0, 0, W, 0, [(0, P.rgb("#7a5a1c")), (0.5, P.rgb("#e2b95a")),
                                       (1, P.rgb("#7a5a1c"))]))
    c.rectangle(RAIL_SIDE - 1, RAIL_TOP - 1, W - 2 * RAIL_SIDE + 2, RAIL_BOTTOM - RAIL_TOP + 2)
    c.stroke()
    P.save(s, os.path.join(out, "Play_play_te-ipad.png"))


# --- the felt -------------------------------------------------------------------

def _print(c, item):
    kind = item[0]
    if kind == "text":
        _, a, b, string, size, color = item[:6]
        rot = item[6] if len(item) > 6 else 0
        role = item[7] if len(item) > 7 else ("serif" if size >= 18 else "sans")
        P.text(c, string, a, b, size, color, role=role, rotate=rot, outline=PRINT_OUTLINE)
    elif kind == "dice":
        _, a, b, faces, size = item
        gap = size * 0.18
        for i, f in enumerate(faces):
            cx = a + (i - (len(faces) - 1) / 2) * (size + gap)
            P.die_face(c, cx, b, size, f, P.rgb("#f7f1df"), P.rgb("#1a1a1a"),
                       radius=0.2, edge=((0, 0.12, 0.04, 0.7), 1.2), pip_scale=1.05)
    elif kind == "circle":
        _, a, b, letter, r = item
        c.arc(a, b, r, 0, 2 * math.pi)
        c.set_source_rgba(0, 0.12, 0.04, 0.5)
        c.set_line_width(4.5)
        c.stroke_preserve()
        P.set_color(c, L.RED)
        c.set_line_width(2.5)
        c.stroke()
        P.text(c, letter, a, b, r * 1.2, L.CREAM, role="serif", outline=PRINT_OUTLINE)


def felt(out):
    W, H = L.FELT_W, L.FELT_H
    s, c = P.new(W, H)
    # printed lines: a ring around every area, drawn as (wide stroke) minus
    # (narrow stroke and interior), so that neighbours share one line
    mask, m = P.new(W, H)
    m.set_line_join(cairo.LINE_JOIN_ROUND)
    for stem in L.STEMS:
        P.polygon(m, L.area_outline_felt(stem))
        m.set_line_width(2 * (L.LINE_INSET + L.LINE_WIDTH))
        m.set_source_rgba(1, 1, 1, 1)
        m.stroke()
    m.set_operator(cairo.OPERATOR_CLEAR)
    for stem in L.STEMS:
        P.polygon(m, L.area_outline_felt(stem))
        m.set_line_width(2 * L.LINE_INSET)
        m.stroke_preserve()
        m.fill()
    # a faint dark edge under the lines lifts them off the cloth
    c.save()
    c.translate(0.6, 0.8)
    c.set_source_rgba(0, 0.1, 0.03, 0.45)
    P.mask_surface(c, mask)
    c.restore()
    P.set_color(c, LINE)
    P.mask_surface(c, mask)
    for stem in L.STEMS:
        for item in L.AREAS[stem]["prints"]:
            _print(c, item)
    for item in L.FREE_PRINTS:
        _print(c, item)
    P.save(s, os.path.join(out, "Play_Bet-ipad.png"))


# --- highlights -------------------------------------------------------------------

HIGHLIGHT = P.rgb("#ffe680")
RIM = (1.0, 0.97, 0.78)


def highlight(out, stem):
    """A lit area: warm translucent gold with a glowing rim, the exact shape
    of the area's outline."""
    (x0, y0, w, h), _ = L.area_frame(stem)
    s, c = P.new(w, h)
    top = y0 + h
    pts = [(x - x0, top - y) for x, y in L.area_outline(stem)]
    P.polygon(c, pts)
    c.set_source_rgba(HIGHLIGHT[0], HIGHLIGHT[1], HIGHLIGHT[2], 0.6)
    c.fill()
    c.save()
    P.polygon(c, pts)
    c.clip()
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    for width, alpha in ((16, 0.12), (9, 0.2), (4, 0.45)):
        P.polygon(c, pts)
        c.set_line_width(width)
        c.set_source_rgba(RIM[0], RIM[1], RIM[2], alpha)
        c.stroke()
    c.restore()
    P.save(s, os.path.join(out, "%s-ipad.png" % stem))


# --- furniture -------------------------------------------------------------------

def bankroll(out):
    w, h = L.BANKROLL_SIZE
    s, c = P.new(w, h)
    P.rounded_rect(c, 1, 2, w - 2, h - 2, 12)
    c.set_source_rgba(0, 0, 0, 0.5)
    c.fill()
    P.rounded_rect(c, 0, 0, w, h - 2, 12)
    c.set_source(P.linear(0, 0, 0, h, [(0, P.rgb("#f3d27a")), (0.5, P.rgb("#b8871f")),
                                       (1, P.rgb("#6d4e10"))]))
    c.fill()
    P.rounded_rect(c, 3, 3, w - 6, h - 8, 9)
    c.set_source(P.linear(0, 0, 0, h, [(0, P.rgb("#2c2420")), (1, P.rgb("#0f0c0a"))]))
    c.fill()
    # the figure sits in a recessed window whose centre is 40 right of the
    # plate's centre (where the game draws the balance)
    win_cx = w / 2 + 40
    P.rounded_rect(c, win_cx - 68, 9, 136, h - 20, 7)
    c.set_source(P.linear(0, 9, 0, h - 11, [(0, P.rgb("#050404")), (1, P.rgb("#1e1a17"))]))
    c.fill_preserve()
    c.set_source_rgba(0.9, 0.72, 0.3, 0.6)
    c.set_line_width(1)
    c.stroke()
    # coin and caption
    cx, cy, r = 24, h / 2 - 1, 14
    c.arc(cx, cy, r, 0, 2 * math.pi)
    c.set_source(P.radial(cx, cy, 0, r, [(0, P.rgb("#ffe9a0")), (0.7, P.rgb("#e0a72a")),
                                         (1, P.rgb("#8a5d0c"))], fx=cx - 4, fy=cy - 5))
    c.fill()
    c.arc(cx, cy, r - 4, 0, 2 * math.pi)
    c.set_source_rgba(0.55, 0.35, 0.02, 0.8)
    c.set_line_width(1.2)
    c.stroke()
    P.text(c, "$", cx, cy, 14, P.rgb("#7a4e06"), role="serif")
    P.text(c, "BANK", 62, cy - 7, 13, U.GOLD, role="round")
    P.text(c, "ROLL", 62, cy + 8, 13, U.GOLD, role="round")
    P.save(s, os.path.join(out, "Play_bankroll-ipad.png"))


def rack_bg(out, chip_size=L.CHIP_SIZE):
    """The chip tray: a wooden rail with a well under every rack chip and a
    ring for the pending stack at its right end."""
    w, h = L.RACK_BG_SIZE
    s, c = P.new(w, h)
    x_left = L.SCREEN_W / 2 - 40 - w / 2        # the tray's left edge on screen
    P.rounded_rect(c, 0, 2, w, h - 2, 14)
    c.set_source_rgba(0, 0, 0, 0.55)
    c.fill()
    P.rounded_rect(c, 0, 0, w, h - 2, 14)
    c.set_source(P.linear(0, 0, 0, h, [(0, P.rgb("#8a5a32")), (0.5, P.rgb("#5c3518")),
                                       (1, P.rgb("#2e190a"))]))
    c.fill()
    # wood grain
    c.set_line_width(0.8)
    for i in range(9):
        y = 6 + i * 5.5
        c.move_to(8, y)
        for k in range(0, w - 8, 40):
            c.curve_to(8 + k + 13, y + 1.5 * math.sin(i + k), 8 + k + 26, y - 1.2, 8 + k + 40, y)
        c.set_source_rgba(0.1, 0.04, 0.0, 0.18)
        c.stroke()
    P.rounded_rect(c, 5, 5, w - 10, h - 12, 10)
    c.set_source(P.linear(0, 5, 0, h - 7, [(0, P.rgb("#13210f")), (1, P.rgb("#25401e"))]))
    c.fill()
    cy = h - 30          # screen y 30
    xs = L.rack_positions([chip_size] * 9)
    for x, _ in xs:
        px = x - x_left
        c.arc(px, cy, chip_size / 2 + 1.5, 0, 2 * math.pi)
        c.set_source(P.radial(px, cy, 0, chip_size / 2 + 2, [(0, (0, 0, 0, 0.15)), (0.8, (0, 0, 0, 0.35)),
                                                              (1, (0, 0, 0, 0.6))]))
        c.fill()
    # the pending ring
    px = 737 - x_left
    c.arc(px, cy, 26, 0, 2 * math.pi)
    c.set_source_rgba(0, 0, 0, 0.35)
    c.fill()
    P.save(s, os.path.join(out, "Play_Bet buttons_ba-ipad.png"))


def to_bet(out):
    w, h = L.TO_BET_SIZE
    s, c = P.new(w, h)
    cx, cy, r = w / 2, h / 2, w / 2 - 3
    c.arc(cx, cy, r, 0, 2 * math.pi)
    c.set_source_rgba(0, 0, 0, 0.35)
    c.fill_preserve()
    c.set_source_rgba(*U.GOLD, 1)
    c.set_line_width(2.5)
    c.set_dash([5, 3.2])
    c.stroke()
    c.set_dash([])
    P.text(c, "TO", cx, cy - 7, 11, U.GOLD, role="round")
    P.text(c, "BET", cx, cy + 7, 12, U.GOLD, role="round")
    P.save(s, os.path.join(out, "Play_to bet-ipad.png"))


def puck(out, on):
    d = L.PUCK_SIZE
    s, c = P.new(d, d)
    cx = cy = d / 2
    r = d / 2 - 2
    c.arc(cx + 1, cy + 2, r, 0, 2 * math.pi)
    c.set_source_rgba(0, 0, 0, 0.5)
    c.fill()
    body = P.rgb("#f4f1ea") if on else P.rgb("#1c1c1e")
    rim = P.rgb("#c9c4b8") if on else P.rgb("#4a4a50")
    c.arc(cx, cy, r, 0, 2 * math.pi)
    c.set_source(P.radial(cx, cy, 0, r, [(0, P.shade(body, 1.05)), (0.85, body), (1, P.shade(rim, 0.8))],
                          fx=cx - 5, fy=cy - 6))
    c.fill()
    c.arc(cx, cy, r - 5, 0, 2 * math.pi)
    c.set_source_rgb(*rim)
    c.set_line_width(1.5)
    c.stroke()
    ink = P.rgb("#111111") if on else P.rgb("#f4f1ea")
    P.text(c, "ON" if on else "OFF", cx, cy, 15 if on else 12.5, ink, role="sans")
    P.save(s, os.path.join(out, "Play_%s-ipad.png" % ("ON" if on else "OFF")))


def throw_marker(out):
    """The throw zone: a half ring around the bottom centre of the screen,
    whose radius is half the picture's width (the game's throw ring)."""
    w, h = L.THROW_MARKER_SIZE
    R = w / 2
    s, c = P.new(w, h)
    cx, cy = w / 2, h          # bottom centre
    c.arc(cx, cy, R - 1, math.pi, 2 * math.pi)
    c.close_path()
    c.set_source(P.radial(cx, cy, 0, R, [(0, (1, 0.95, 0.7, 0.05)), (0.7, (1, 0.9, 0.5, 0.12)),
                                          (1, (1, 0.85, 0.35, 0.3))]))
    c.fill()
    c.set_line_width(3)
    c.set_source_rgba(1, 0.86, 0.4, 0.9)
    c.set_dash([10, 6])
    c.arc(cx, cy, R - 2.5, math.pi, 2 * math.pi)
    c.stroke()
    c.set_dash([])
    # arrows pointing out of the ring
    for ang in (-130, -90, -50):
        a = math.radians(ang)
        r0, r1 = R * 0.62, R * 0.86
        x0, y0 = cx + r0 * math.cos(a), cy + r0 * math.sin(a)
        x1, y1 = cx + r1 * math.cos(a), cy + r1 * math.sin(a)
        c.set_line_width(3)
        c.set_source_rgba(1, 0.9, 0.55, 0.75)
        c.move_to(x0, y0)
        c.line_to(x1, y1)
        c.stroke()
        for side in (-1, 1):
            b = a + math.pi + side * 0.5
            c.move_to(x1, y1)
            c.line_to(x1 + 9 * math.cos(b), y1 + 9 * math.sin(b))
        c.stroke()
    P.text(c, "FLICK TO THROW", cx, h - 22, 13, (1, 0.92, 0.65, 0.95), role="round",
           shadow=((0, 0, 0, 0.6), 0, 1))
    P.save(s, os.path.join(out, "Play_Bet_round-ipad.png"))


def pause_button(out, pressed):
    U.round_button(os.path.join(out, "Play_btn_pause%d-ipad.png" % (2 if pressed else 1)),
                   L.PAUSE_BUTTON_SIZE[0], "black", pressed, U.glyph_pause)


def roll_buttons(out):
    w, h = L.ROLL_BUTTON_SIZE
    for pressed in (False, True):
        n = 2 if pressed else 1
        U.label_button(os.path.join(out, "Play_btn_throw dice%d-ipad.png" % n), w, h, "THROW",
                       "green", pressed, icon=U.glyph_dice)
        U.label_button(os.path.join(out, "Play_btn_cancel roll%d-ipad.png" % n), w, h, "CANCEL",
                       "red", pressed, icon=U.glyph_cross)


def blocks(out):
    """The touch probe's sprite: a faint ring (it sits under the table art)."""
    s, c = P.new(32, 32)
    c.arc(16, 16, 13, 0, 2 * math.pi)
    c.set_source_rgba(1, 1, 1, 0.18)
    c.fill_preserve()
    c.set_source_rgba(1, 1, 1, 0.5)
    c.set_line_width(2)
    c.stroke()
    P.save(s, os.path.join(out, "blocks.png"))


def rebet_button(out):
    for pressed in (False, True):
        U.label_button(os.path.join(out, "Play_btn_rebet%d-ipad.png" % (2 if pressed else 1)), 160, 60,
                       "REBET", "gold", pressed)


def pause_overlay(out):
    W, H = L.SCREEN_W, L.SCREEN_H
    s, c = P.new(W, H)
    c.set_source_rgba(0, 0, 0, 0.62)
    c.paint()
    P.save(s, os.path.join(out, "Pause_mask-ipad.png"))

    # Tall enough for its rows (middles, from the top): the title and its line, the Fast payouts
    # switch (136), a line for the leaving question (203), Main Menu (280), Resume (400) and
    # Statistics (536).
    pw, ph = 440, 600
    s, c = P.new(pw, ph)
    U.panel(c, 0, 0, pw, ph)
    P.text(c, "PAUSED", pw / 2, 52, 40, U.GOLD, role="round", shadow=((0, 0, 0, 0.6), 0, 2))
    c.set_source_rgba(*U.GOLD, 0.7)
    c.set_line_width(1.5)
    for x0, x1 in ((60, 140), (pw - 140, pw - 60)):
        c.move_to(x0, 54)
        c.line_to(x1, 54)
    c.stroke()
    P.text(c, "Resume keeps your bets on the table; Main Menu gives them up.", pw / 2, 92, 14,
           P.shade(U.IVORY, 0.85), role="sans-regular")
    P.save(s, os.path.join(out, "Pause_ba-ipad.png"))

    # The Fast payouts switch: its name and a slider, off (grey, knob left) or on (green, knob right).
    sw, sh = 300, 52
    for on in (False, True):
        s, c = P.new(sw, sh)
        P.rounded_rect(c, 0, 0, sw, sh, sh / 2)
        c.set_source_rgba(0, 0, 0, 0.35)
        c.fill()
        P.text(c, "FAST PAYOUTS", 24, sh / 2, 20, U.IVORY, role="round", align="left")
        tw, th = 72, 34
        tx, ty = sw - tw - 12, (sh - th) / 2
        P.rounded_rect(c, tx, ty, tw, th, th / 2)
        c.set_source_rgb(*(U.BUTTON_COLORS["green"] if on else P.shade(U.IVORY, 0.45)))
        c.fill_preserve()
        c.set_source_rgb(*U.GOLD)
        c.set_line_width(2)
        c.stroke()
        kr = th / 2 - 4
        kx = tx + tw - th / 2 if on else tx + th / 2
        c.arc(kx, ty + th / 2, kr, 0, 2 * math.pi)
        c.set_source_rgb(*U.IVORY)
        c.fill()
        P.save(s, os.path.join(out, "Pause_btn_fast_%s-ipad.png" % ("on" if on else "off")))

    for pressed in (False, True):
        n = 2 if pressed else 1
        U.label_button(os.path.join(out, "Pause_btn_main menu%d-ipad.png" % n), 260, 72,
                       "MAIN MENU", "red", pressed)
        U.label_button(os.path.join(out, "Pause_btn_resume%d-ipad.png" % n), 260, 72,
                       "RESUME", "green", pressed)
        # the host's full-screen control where it has no room beside the table (a page it fills)
        U.round_button(os.path.join(out, "Pause_btn_fullscreen%d-ipad.png" % n), L.PAUSE_BUTTON_SIZE[0],
                       "black", pressed, U.glyph_full_screen)
        # beside Main Menu while it asks whether to leave
        U.label_button(os.path.join(out, "Pause_btn_stay%d-ipad.png" % n), 260, 72,
                       "STAY", "blue", pressed)


def notice(out):
    """The game's own notice: a panel in the pause overlay's style (the title and the text are
    labels drawn over it at their rows, 44 and 124 points from the top) and an OK button."""
    pw, ph = 480, 250
    s, c = P.new(pw, ph)
    U.panel(c, 0, 0, pw, ph)
    # a gold rule between the title row and the text row, with a diamond in its middle
    c.set_source_rgba(*U.GOLD, 0.7)
    c.set_line_width(1.5)
    for x0, x1 in ((48, pw / 2 - 12), (pw / 2 + 12, pw - 48)):
        c.move_to(x0, 78)
        c.line_to(x1, 78)
    c.stroke()
    c.move_to(pw / 2, 72)
    c.line_to(pw / 2 + 6, 78)
    c.line_to(pw / 2, 84)
    c.line_to(pw / 2 - 6, 78)
    c.close_path()
    c.set_source_rgb(*U.GOLD)
    c.fill()
    P.save(s, os.path.join(out, "Notice_ba-ipad.png"))
    for pressed in (False, True):
        # as large as the pause panel's buttons
        U.label_button(os.path.join(out, "Notice_btn_ok%d-ipad.png" % (2 if pressed else 1)), 260, 72,
                       "OK", "green", pressed)


def plain_button(out):
    """A button face without a word: the game writes its word over it (the guided roll's buttons,
    the next-roll switch)."""
    for pressed in (False, True):
        U.label_button(os.path.join(out, "Button_plain%d-ipad.png" % (2 if pressed else 1)), 200, 56,
                       "", "green", pressed)
