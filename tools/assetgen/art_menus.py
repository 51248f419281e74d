"""Title screen, main menu buttons and switches, and the bet dialog's
pictures."""

import math
import os

import cairo

import art_pieces as D
import art_ui as U
import layout as L
import paint as P

MENU_BUTTON_SIZE = (240, 76)
SWITCH_SIZE = 110


def main_bg(out):
    W, H = L.SCREEN_W, L.SCREEN_H
    s, c = P.new(W, H)
    # burgundy room with a lit centre
    c.set_source(P.radial(W / 2, H * 0.32, 0, W * 0.75, [
        (0, P.rgb("#7a1420")), (0.45, P.rgb("#42080f")), (1, P.rgb("#120204"))]))
    c.paint()
    # art-deco lattice
    c.set_line_width(1)
    c.set_source_rgba(0.95, 0.75, 0.3, 0.07)
    for k in range(-20, 40):
        x = k * 48
        c.move_to(x, 0)
        c.line_to(x + H * 0.6, H)
        c.move_to(x, 0)
        c.line_to(x - H * 0.6, H)
    c.stroke()
    # rays from above the title
    for k in range(14):
        a = math.pi / 2 + (k - 6.5) * 0.11
        c.move_to(W / 2, -60)
        c.line_to(W / 2 + math.cos(a) * 1400 - 30, -60 + math.sin(a) * 1400)
        c.line_to(W / 2 + math.cos(a) * 1400 + 30, -60 + math.sin(a) * 1400)
        c.close_path()
        c.set_source_rgba(1, 0.85, 0.5, 0.035)
        c.fill()
    # the table edge in the lower part of the screen: green felt under a rail
    felt_top = H - 330
    arr = P.felt_texture(W, H - felt_top, P.rgb("#0c6630"), seed=5, vignette=0.6, light=(0.5, 0.1))
    c.save()
    c.move_to(0, felt_top + 40)
    c.curve_to(W * 0.3, felt_top - 10, W * 0.7, felt_top - 10, W, felt_top + 40)
    c.line_to(W, H)
    c.line_to(0, H)
    c.close_path()
    c.clip()
    P.paint_array(c, arr, 0, felt_top - 20)
    c.restore()
    c.move_to(0, felt_top + 40)
    c.curve_to(W * 0.3, felt_top - 10, W * 0.7, felt_top - 10, W, felt_top + 40)
    c.set_line_width(16)
    c.set_source(P.linear(0, felt_top - 20, 0, felt_top + 40, [(0, P.rgb("#4a3429")), (0.5, P.rgb("#24180f")),
                                                                (1, P.rgb("#0c0806"))]))
    c.stroke()
    c.move_to(0, felt_top + 50)
    c.curve_to(W * 0.3, felt_top, W * 0.7, felt_top, W, felt_top + 50)
    c.set_line_width(2)
    c.set_source_rgba(0.9, 0.72, 0.32, 0.8)
    c.stroke()
    # scattered chips on the felt, away from the buttons
    for (x, y, d, ang) in ((905, 505, 500, 0.3), (950, 560, 100, -0.6), (880, 590, 25, 1.2),
                           (60, 500, 1000, -0.4), (126, 470, 5, 0.9), (54, 572, 5000, 2.1)):
        c.save()
        c.translate(x, y)
        c.rotate(ang)
        c.scale(1.3, 1.3)
        c.arc(1, 2, 23, 0, 2 * math.pi)
        c.set_source_rgba(0, 0, 0, 0.4)
        c.fill()
        D._chip(c, 0, 0, 23, d)
        c.restore()
    # vignette
    c.set_source(P.radial(W / 2, H / 2, H * 0.45, W * 0.75, [(0, (0, 0, 0, 0)), (1, (0, 0, 0, 0.55))]))
    c.paint()
    P.save(s, os.path.join(out, "Main_bg0-ipad.png"))


def _gold_text(c, string, x, y, size, role="serif", spacing=0.0):
    """Bevelled gold lettering with a dark outline."""
    c.new_path()
    if spacing:
        P.font(c, role, size)
        widths = [c.text_extents(ch).x_advance for ch in string]
        total = sum(widths) + spacing * (len(string) - 1)
        cx = x - total / 2
        for ch, w in zip(string, widths):
            P.text_path(c, ch, cx + w / 2, y, size, role)
            cx += w + spacing
    else:
        P.text_path(c, string, x, y, size, role)
    path = c.copy_path()
    ext = c.fill_extents()
    # drop shadow
    c.save()
    c.translate(3, 5)
    c.append_path(path)
    c.set_source_rgba(0, 0, 0, 0.6)
    c.fill()
    c.restore()
    c.append_path(path)
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    c.set_line_width(size * 0.12)
    c.set_source_rgb(*P.rgb("#3a0308"))
    c.stroke()
    c.append_path(path)
    c.set_line_width(size * 0.05)
    c.set_source_rgb(*P.rgb("#f7e3a1"))
    c.stroke()
    c.append_path(path)
    c.set_source(P.linear(0, ext[1], 0, ext[3], [
        (0, P.rgb("#fff4c2")), (0.35, P.rgb("#f1c54e")), (0.5, P.rgb("#c58a16")),
        (0.62, P.rgb("#e8b63c")), (1, P.rgb("#8a5a0a"))]))
    c.fill()


def _star(c, x, y, r, col):
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        rr = r if k % 2 == 0 else r * 0.42
        (c.move_to if k == 0 else c.line_to)(x + rr * math.cos(a), y + rr * math.sin(a))
    c.close_path()
    P.set_color(c, col)
    c.fill()


def main_text(out):
    w, h = 660, 200
    s, c = P.new(w, h)
    _gold_text(c, "CRAPS", w / 2, 74, 118, spacing=6)
    # the second word on a black ribbon
    rw, rh, ry = 330, 46, 150
    c.move_to(w / 2 - rw / 2 - 26, ry - rh / 2 + 6)
    c.line_to(w / 2 - rw / 2, ry - rh / 2 + 6)
    c.line_to(w / 2 - rw / 2, ry + rh / 2 + 6)
    c.line_to(w / 2 - rw / 2 - 26, ry + rh / 2 + 6)
    c.line_to(w / 2 - rw / 2 - 12, ry + 6)
    c.close_path()
    c.move_to(w / 2 + rw / 2 + 26, ry - rh / 2 + 6)
    c.line_to(w / 2 + rw / 2, ry - rh / 2 + 6)
    c.line_to(w / 2 + rw / 2, ry + rh / 2 + 6)
    c.line_to(w / 2 + rw / 2 + 26, ry + rh / 2 + 6)
    c.line_to(w / 2 + rw / 2 + 12, ry + 6)
    c.close_path()
    c.set_source_rgb(*P.rgb("#5a0a12"))
    c.fill()
    P.rounded_rect(c, w / 2 - rw / 2, ry - rh / 2, rw, rh, 6)
    c.set_source(P.linear(0, ry - rh / 2, 0, ry + rh / 2, [(0, P.rgb("#2a2a2e")), (1, P.rgb("#0a0a0c"))]))
    c.fill_preserve()
    c.set_source_rgb(*U.GOLD)
    c.set_line_width(2)
    c.stroke()
    P.text(c, "TABLE", w / 2, ry, 30, U.GOLD, role="round", shadow=((0, 0, 0, 0.8), 0, 2))
    for sx in (w / 2 - 92, w / 2 + 92):
        _star(c, sx, ry, 9, U.GOLD)
    P.save(s, os.path.join(out, "Main_text-ipad.png"))


def _dice_pair(c, places):
    """The menu's two dice (5 and 6 in front), each (x, y, half size) with its shadow on the felt."""
    for (cx, cy, half), (front, top, tilt) in zip(places, ((5, 3, (-0.5, 0.55)), (6, 2, (-0.45, -0.6)))):
        R = D._rotation((1, 0, 0), tilt[0]) @ D._rotation((0, 1, 0), tilt[1]) @ D.die_view(front, top)
        c.save()
        c.translate(cx + 6, cy + half * 1.15)
        c.scale(1, 0.32)
        c.arc(0, 0, half * 1.35, 0, 2 * math.pi)
        c.restore()
        c.set_source_rgba(0, 0, 0, 0.45)
        c.fill()
        D.draw_cube(c, cx, cy, half, R)


def main_dice(out):
    w, h = 300, 190
    s, c = P.new(w, h)
    _dice_pair(c, ((96, 100, 50), (208, 94, 48)))
    P.save(s, os.path.join(out, "Main_Dice-ipad.png"))


ICON_SIZE = 256


def icon(out):
    """The desktop entry's icon: the menu's two dice on a rounded tile of felt with a gold rim.
    Written to icons/ in the asset folder: it is installed for the desktop (craps-table.png) and
    the web app's icons are made from it at 512 pixels (craps-table-512.png); the game never
    draws it."""
    os.makedirs(os.path.join(out, "icons"), exist_ok=True)
    for n, name in ((ICON_SIZE, "craps-table.png"), (512, "craps-table-512.png")):
        k = n / ICON_SIZE
        s, c = P.new(n, n)
        c.save()
        c.scale(k, k)
        P.rounded_rect(c, 8, 8, ICON_SIZE - 16, ICON_SIZE - 16, 44)
        c.restore()
        c.save()
        c.clip()
        P.paint_array(c, P.felt_texture(n, n, P.rgb("#0c6630"), seed=5, vignette=0.5))
        c.restore()
        c.scale(k, k)
        P.rounded_rect(c, 8, 8, ICON_SIZE - 16, ICON_SIZE - 16, 44)
        c.set_source(P.linear(0, 0, 0, ICON_SIZE, [(0, P.shade(U.GOLD, 1.3)), (1, P.shade(U.GOLD, 0.55))]))
        c.set_line_width(8)
        c.stroke()
        _dice_pair(c, ((92, 140, 50), (170, 118, 46)))
        P.save(s, os.path.join(out, "icons", name))


def menu_buttons(out):
    w, h = MENU_BUTTON_SIZE
    for pressed in (False, True):
        n = 2 if pressed else 1
        U.label_button(os.path.join(out, "Main_btn_play%d-ipad.png" % n), w, h, "PLAY", "green", pressed, size=34)
        U.label_button(os.path.join(out, "Main_btn_HIGH SCORES%d-ipad.png" % n), w, h, "HIGH SCORES",
                       "blue", pressed, size=25)
        U.label_button(os.path.join(out, "Main_btn_MORE GAMES%d-ipad.png" % n), w, h, "MORE GAMES",
                       "purple", pressed, size=25)
    U.label_button(os.path.join(out, "Main_btn_INSTRUCTION1-ipad.png"), w, h, "HOW TO PLAY", "red", False, size=25)


def switches(out):
    d = SWITCH_SIZE

    def music(on):
        def g(c, cx, cy, r, col):
            U.glyph_note(c, cx, cy, r * 0.85, col)
            if not on:
                U.glyph_slash(c, cx, cy, r, col)
        return g

    def sound(on):
        def g(c, cx, cy, r, col):
            U.glyph_speaker(c, cx + r * 0.08, cy, r * 0.9, col, waves=on)
            if not on:
                U.glyph_slash(c, cx, cy, r, col)
        return g

    U.round_button(os.path.join(out, "Main_btn_music_on-ipad.png"), d, "green", False, music(True))
    U.round_button(os.path.join(out, "Main_btn_music_off-ipad.png"), d, "black", False, music(False))
    U.round_button(os.path.join(out, "Main_btn_Sound_on-ipad.png"), d, "green", False, sound(True))
    U.round_button(os.path.join(out, "Main_btn_Sound_off-ipad.png"), d, "black", False, sound(False))


# --- bet dialog -----------------------------------------------------------------

PAPER = P.rgb("#fbf3dc")
PAPER_EDGE = P.rgb("#d8c79a")
STRIP_EDGE = P.rgb("#b89f63")
HEADER = P.rgb("#7d0f17")


def dialog(out):
    w, h = L.DIALOG_SIZE
    s, c = P.new(w, h)
    # frame
    P.rounded_rect(c, 0, 0, w, h, 16)
    c.set_source(P.linear(0, 0, 0, h, [(0, P.shade(U.GOLD, 1.3)), (0.5, U.GOLD), (1, P.shade(U.GOLD, 0.55))]))
    c.fill()
    P.rounded_rect(c, 4, 4, w - 8, h - 8, 13)
    c.set_source(P.linear(0, 0, 0, h, [(0, PAPER), (1, P.shade(PAPER, 0.93))]))
    c.fill()
    # title band (the top 45 points stay above the scrolling content)
    c.save()
    P.rounded_rect(c, 4, 4, w - 8, h - 8, 13)
    c.clip()
    c.rectangle(0, 0, w, 45)
    c.set_source(P.linear(0, 0, 0, 45, [(0, P.shade(HEADER, 1.35)), (1, P.shade(HEADER, 0.8))]))
    c.fill()
    c.restore()
    c.rectangle(4, 44, w - 8, 2)
    c.set_source_rgb(*U.GOLD)
    c.fill()
    # faint rules under the section headings (heading rows at 75, 175 and
    # 300 below the top edge)
    c.set_line_width(1)
    c.set_source_rgba(0.55, 0.42, 0.18, 0.45)
    for y in (88, 188, 313):
        c.move_to(12, y)
        c.line_to(w - 12, y)
    c.stroke()
    # corner ornaments
    for x, y in ((16, h - 16), (w - 16, h - 16)):
        c.arc(x, y, 3, 0, 2 * math.pi)
        c.set_source_rgba(0.6, 0.45, 0.15, 0.6)
        c.fill()
    P.save(s, os.path.join(out, "dlg_bk-ipad.png"))

    # The strip (drawn 1.3 times larger) lies on the dialog's paper: its edge is a line darker
    # than both the paper and the strip, a pixel inside the picture so that scaling keeps it
    # whole, with a soft shade under the bottom edge, so the strip's outline reads all round
    # (the paper under the Remove Bets strip is as light as a strip's lower half).
    w2, h2 = L.DIALOG_STRIP_SIZE
    s, c = P.new(w2, h2)
    P.rounded_rect(c, 1.5, 2.5, w2 - 3, h2 - 4, 9)
    c.set_source_rgba(0.35, 0.25, 0.08, 0.22)
    c.fill()
    P.rounded_rect(c, 1.5, 1.5, w2 - 3, h2 - 4, 9)
    c.set_source(P.linear(0, 0, 0, h2, [(0, P.rgb("#fffaf0")), (1, P.rgb("#f3ead0"))]))
    c.fill_preserve()
    c.set_source_rgb(*STRIP_EDGE)
    c.set_line_width(1.4)
    c.stroke()
    P.save(s, os.path.join(out, "dlg_bk2-ipad.png"))

    d = L.DIALOG_BET_BUTTON_SIZE[0]

    def bet_glyph(c, cx, cy, r, col):
        P.text(c, "BET", cx, cy, r * 0.72, col, role="round", shadow=((0, 0, 0, 0.5), 0, 1))
    U.round_button(os.path.join(out, "dlg_btn_bet-ipad.png"), d, "red", False, bet_glyph)

    bw, bh = L.DIALOG_BUBBLE_SIZE
    s, c = P.new(bw, bh)
    cy = bh / 2

    def tail():
        c.move_to(0, cy - 16)
        c.line_to(58, cy - 16)
        c.curve_to(72, cy - 14, 86, cy - 6, bw - 2, cy)
        c.curve_to(86, cy + 6, 72, cy + 14, 58, cy + 16)
        c.line_to(0, cy + 16)
        c.close_path()
    c.save()
    c.translate(1, 2)
    tail()
    c.set_source_rgba(0, 0, 0, 0.35)
    c.fill()
    c.restore()
    tail()
    c.set_source_rgb(*U.GOLD)
    c.fill()
    c.save()
    c.translate(0, 0)
    c.scale(0.96, 0.75)
    c.translate(0, cy * (1 / 0.75 - 1))
    tail()
    c.restore()
    c.set_source_rgb(*PAPER)
    c.fill()
    P.save(s, os.path.join(out, "dlg_bubble-ipad.png"))
