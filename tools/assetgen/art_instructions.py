"""The instruction screen's pictures: six full-screen pages of text laid
over a still table, the arrow of page 2 and the Done and Next buttons.

Each page is a panel in the upper half of the screen. The instruction
screen puts its Done and Next buttons at a height that differs per page
(BUTTON_ROW), so each panel ends just below that page's buttons and its text
ends above them; generation fails if a text does not fit its room.
"""

import math
import os

import cairo

import art_pieces as D
import art_ui as U
import layout as L
import paint as P

BUTTON_SIZE = (150, 50)
ARROW_SIZE = (460, 120)
ARROW_CENTRE = (512, 120)          # design screen, y up

# Height of the button row per page: 384 + this, on the design screen (y up).
BUTTON_ROW = {1: 26, 2: 86, 3: 61, 4: 51, 5: 66, 6: 86}
# Button centres x per page (Done, Next); page 6 has no Next.
BUTTON_X = {1: (330, 690), 2: (310, 705), 3: (310, 713), 4: (310, 713), 5: (310, 713), 6: (310, None)}

PANEL_X0, PANEL_X1 = 170, 854
PANEL_TOP = 76                     # picture rows (y down)
TEXT_SIZE = 17.5
LINE_HEIGHT = 23

PAGES = {
    1: ("PICK YOUR CHIPS",
        "Your bankroll is at the top left: you start with 20000 coins. The rack along the bottom "
        "holds chips of 1, 5, 25, 50, 75, 100, 500, 1000 and 5000. Tap a chip to take its value "
        "from your bankroll: it slides to the TO BET ring at the right end of the rack, where your "
        "chips pile up. Tap as many chips as you like; if one is worth more than you have, the "
        "table tells you so.",
        [("ring", 437, 30, 300, 34), ("ring", 140, 737, 126, 34)]),
    2: ("DRAG THEM ONTO A BET",
        "Touch the pile on the TO BET ring and drag it onto the layout. The area under your finger "
        "lights up: let go and the chips fly onto it. Let go where nothing lights up and they go "
        "back to the ring. PASS LINE and DON'T PASS take bets until a point is set; COME, DON'T "
        "COME BAR and the numbers take bets while a point is on; every other area takes bets at "
        "any time.",
        [("ring", 737, 30, 36, 36)]),
    3: ("ASK THE TABLE",
        "Tap a betting area to open its card. It names the bet, shows what lies on it and what it "
        "pays, and tells you which rolls win or lose it. BET moves your waiting chips onto that "
        "area, or puts down a single coin when none are waiting. REMOVE BETS takes that area's "
        "chips back into your bankroll. Tap anywhere outside the card to close it.",
        [("ring", 485, 340, 290, 46)]),
    4: ("THROW THE DICE",
        "With your bets down, tap the dice at the top left of the table: they come to the throw "
        "ring at the bottom. Drag them and flick them out of the ring to throw, or press THROW "
        "to let the table throw them. CANCEL sends them back so you can change your bets. Thrown dice "
        "tumble across the felt, bounce off the rails and settle; the faces they show are the "
        "roll.",
        [("dice", 100, 610), ("ring", 100, 610, 60, 40), ("throw ring", 512, 0, 140, 140)]),
    5: ("WIN OR LOSE",
        "When the dice stop, every bet the roll decides is settled, one after another. A winner "
        "is paid from the house and slides into your bankroll; a loser is swept to the house. "
        "On the come-out roll 7 or 11 wins the PASS LINE and 2, 3 or 12 loses it; any other total "
        "becomes the point, marked by the ON puck, and the PASS LINE then wins if the point comes "
        "again before a 7. "
        "Each bet's card tells you exactly what it pays.",
        [("house", 128, 492), ("ring", 128, 492, 40, 40), ("ring", 140, 737, 126, 34)]),
    6: ("TAKE A BREAK",
        "The pause button at the top right stops the table. RESUME carries on where you left "
        "off. MAIN MENU leaves the table: chips still on the layout or waiting on the ring are "
        "lost, while your bankroll is kept for your next visit. Good luck at the table!",
        [("ring", 986, 735, 38, 38)]),
}


def button_rect(page, which):
    """Rectangle (x0, y0, x1, y1) of a page's button in picture rows (y down)."""
    x = BUTTON_X[page][0 if which == "done" else 1]
    if x is None:
        return None
    y = L.SCREEN_H - (384 + BUTTON_ROW[page])
    w, h = BUTTON_SIZE
    return (x - w / 2, y - h / 2, x + w / 2, y + h / 2)


def page(out, n):
    W, H = L.SCREEN_W, L.SCREEN_H
    s, c = P.new(W, H)
    title, body, marks = PAGES[n]
    done = button_rect(n, "done")
    panel_bottom = done[3] + 16
    # callouts on the table below, drawn first so the panel covers their tails
    for mark in marks:
        if mark[0] == "dice":
            _dice(c, mark[1], H - mark[2])
        elif mark[0] == "house":
            _house_stack(c, mark[1], H - mark[2] - 4)
        elif mark[0] == "throw ring":
            _callout(c, mark[1], H - mark[2], mark[3], mark[4], half=True)
            P.text(c, "THROW RING", mark[1], H - mark[2] - mark[4] + 22, 14, U.GOLD, role="round",
                   shadow=((0, 0, 0, 0.8), 0, 1.5))
        else:
            _callout(c, mark[1], H - mark[2], mark[3], mark[4])
    U.panel(c, PANEL_X0, PANEL_TOP, PANEL_X1 - PANEL_X0, panel_bottom - PANEL_TOP,
            r=20, body=(0.05, 0.07, 0.06, 0.9))
    # page badge and title
    bx, by = PANEL_X0 + 46, PANEL_TOP + 40
    c.arc(bx, by, 20, 0, 2 * math.pi)
    c.set_source_rgb(*U.GOLD)
    c.fill()
    P.text(c, str(n), bx, by, 22, P.rgb("#3a0308"), role="round")
    P.text(c, title, bx + 34, by, 27, U.GOLD, role="round", align="left",
           shadow=((0, 0, 0, 0.6), 0, 2))
    P.text(c, "%d / 6" % n, PANEL_X1 - 28, by, 14, P.shade(U.IVORY, 0.7), role="round", align="right")
    # body text
    text_x0, text_x1 = PANEL_X0 + 32, PANEL_X1 - 32
    lines = P.wrap(c, body, "sans-regular", TEXT_SIZE, text_x1 - text_x0)
    y = PANEL_TOP + 86
    limit = done[1] - 8
    last = y + (len(lines) - 1) * LINE_HEIGHT + TEXT_SIZE * 0.4
    if last > limit:
        raise SystemExit("assetgen: the text of instruction page %d does not fit above its buttons "
                         "(%d lines, ends at %.0f, buttons at %.0f)" % (n, len(lines), last, done[1]))
    for line in lines:
        P.text(c, line, text_x0, y, TEXT_SIZE, U.IVORY, role="sans-regular", align="left")
        y += LINE_HEIGHT
    P.save(s, os.path.join(out, "inst_txt_%d-ipad.png" % n))
    return lines


def _dice(c, x, y):
    """The pair of dice at their resting place (the mock table has none)."""
    for dx, face in ((-20, 4), (20, 5)):
        P.rounded_rect(c, x + dx - 16, y - 15.5, 34, 34, 7)
        c.set_source_rgba(0, 0, 0, 0.5)
        c.fill()
        P.die_face(c, x + dx, y, 34, face, P.shade(D.DIE_RED, 1.05), D.PIP, radius=0.2)


# Callouts run this far inside the picture (the full screen at 4:3): the widest stroke of their
# glow is 9 points, so nothing of them is cut off by the window's edge.
CALLOUT_MARGIN = 9


def _callout_runs(x, y, rx, ry, a0, a1, W, H):
    """The parts (start, end angle) of the ellipse arc a0..a1 that keep CALLOUT_MARGIN inside
    the W x H picture. A thing at the window's edge (the bankroll plate, the pause button, the
    chip tray) gets an open ring whose ends stop short of the edge instead of a cut one."""
    steps = 720
    m = CALLOUT_MARGIN
    runs, start, prev = [], None, None
    for k in range(steps + 1):
        a = a0 + (a1 - a0) * k / steps
        px, py = x + rx * math.cos(a), y + ry * math.sin(a)
        inside = m <= px <= W - m and m <= py <= H - m
        if inside and start is None:
            start = a
        if not inside and start is not None:
            runs.append((start, prev))
            start = None
        prev = a
    if start is not None:
        runs.append((start, a1))
    # a full ring that never leaves the picture: one closed path
    if len(runs) == 1 and runs[0] == (a0, a1) and a1 - a0 >= 2 * math.pi - 1e-9:
        return [None]
    # a ring that crosses its own start angle comes out as two runs: join them
    if len(runs) > 1 and runs[0][0] == a0 and runs[-1][1] == a1 and a1 - a0 >= 2 * math.pi - 1e-9:
        runs = [(runs[-1][0], runs[0][1] + 2 * math.pi)] + runs[1:-1]
    # in a corner the ring leaves the picture twice: keep the long arc, not the stub between
    # the two edges
    return [max(runs, key=lambda r: r[1] - r[0])] if runs else []


def _callout(c, x, y, rx, ry, half=False):
    """A glowing gold ring round a thing the page talks about (y down)."""
    a0, a1 = (math.pi, 2 * math.pi) if half else (0, 2 * math.pi)
    runs = _callout_runs(x, y, rx, ry, a0, a1, L.SCREEN_W, L.SCREEN_H)
    for width, alpha in ((9, 0.18), (5, 0.35), (2.5, 0.95)):
        for run in runs:
            c.save()
            c.translate(x, y)
            c.scale(rx, ry)
            if run is None:
                c.arc(0, 0, 1, 0, 2 * math.pi)
                c.close_path()
            else:
                c.arc(0, 0, 1, run[0], run[1])
            c.restore()
            if half:
                c.set_dash([10, 6])
            c.set_line_width(width)
            c.set_line_cap(cairo.LINE_CAP_ROUND)
            c.set_source_rgba(1, 0.84, 0.3, alpha)
            c.stroke()
            c.set_dash([])


def _house_stack(c, x, y):
    """Lost chips at the house place (the mock table shows none), so that the ring round the
    house has the thing in it that the page talks about."""
    r = L.CHIP_SIZE / 2 - 1.5
    c.arc(x + 0.5, y + 8 + 1.2, r + 0.6, 0, 2 * math.pi)
    c.set_source_rgba(0, 0, 0, 0.45)
    c.fill()
    for k in (3, 2, 1):
        D._chip(c, x + (0.6, -0.5, 0.4)[k - 1], y + k * 2.6, r, 25, body_only=True, dim=0.78 + 0.05 * (3 - k))
    D._chip(c, x, y, r, 25)
    P.text(c, "HOUSE", x, y - 52, 14, U.GOLD, role="round", shadow=((0, 0, 0, 0.8), 0, 1.5))


def arrow(out):
    """A sweeping arrow from the TO BET ring up onto the layout."""
    w, h = ARROW_SIZE
    s, c = P.new(w, h)
    x_left = ARROW_CENTRE[0] - w / 2
    start = (737 - x_left - 6, h - 8)            # just above the ring
    end = (120, 22)

    def path():
        c.move_to(*start)
        c.curve_to(start[0] - 20, 30, end[0] + 140, end[1] - 4, end[0] + 18, end[1])

    for width, col in ((16, (0, 0, 0, 0.45)), (11, (0.55, 0.38, 0.05, 1)), (7, U.GOLD + (1,))):
        path()
        c.set_line_width(width)
        c.set_line_cap(1)
        c.set_source_rgba(*col)
        c.stroke()
    # head
    ang = math.atan2(end[1] - (end[1] - 4), end[0] - (end[0] + 140))
    for scale, col in ((1.25, (0, 0, 0, 0.45)), (1.0, U.GOLD + (1,))):
        c.save()
        c.translate(end[0] + 14, end[1])
        c.rotate(ang)
        c.scale(scale, scale)
        c.move_to(16, 0)
        c.line_to(-10, -14)
        c.line_to(-4, 0)
        c.line_to(-10, 14)
        c.close_path()
        c.restore()
        c.set_source_rgba(*col)
        c.fill()
    P.text(c, "DRAG", (start[0] + end[0]) / 2 + 60, 50, 18, U.IVORY, role="round",
           shadow=((0, 0, 0, 0.8), 0, 2))
    P.save(s, os.path.join(out, "inst_arrow-ipad.png"))


def buttons(out):
    w, h = BUTTON_SIZE
    U.label_button(os.path.join(out, "inst_btn_done-ipad.png"), w, h, "DONE", "red", False, size=22)
    U.label_button(os.path.join(out, "inst_btn_next-ipad.png"), w, h, "NEXT", "green", False, size=22)
