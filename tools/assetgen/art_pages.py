"""The pages over the game: the local leaderboard and the table statistics,
and the pause overlay's Statistics button.

The panels carry their titles, captions and column heads; the game draws the
values over them at the same rows (Classes/LeaderboardLayer.cpp and
Classes/StatsLayer.cpp keep these numbers).
"""

import os

import art_ui as U
import paint as P

SCORES_W, SCORES_H = 560, 600
STATS_W, STATS_H = 960, 720
TILE = 38


def _title(c, w, string, y=50):
    P.text(c, string, w / 2, y, 38, U.GOLD, role="round", shadow=((0, 0, 0, 0.6), 0, 2))
    tw = P.text_width(c, string, "round", 38)
    c.set_source_rgba(*U.GOLD, 0.7)
    c.set_line_width(1.5)
    for x0, x1 in ((w / 2 - tw / 2 - 110, w / 2 - tw / 2 - 24), (w / 2 + tw / 2 + 24, w / 2 + tw / 2 + 110)):
        c.move_to(x0, y + 2)
        c.line_to(x1, y + 2)
    c.stroke()


def _caption(c, string, x, y, align="left", size=15):
    P.text(c, string, x, y, size, U.GOLD, role="round", align=align)


def _hint(c, w, h):
    P.text(c, "Tap anywhere to close", w / 2, h - 26, 13, P.shade(U.IVORY, 0.7), role="sans-regular")


def _rule(c, x0, x1, y, alpha=0.35):
    c.set_source_rgba(*U.GOLD, alpha)
    c.set_line_width(1)
    c.move_to(x0, y + 0.5)
    c.line_to(x1, y + 0.5)
    c.stroke()


def scores_panel(out):
    w, h = SCORES_W, SCORES_H
    s, c = P.new(w, h)
    U.panel(c, 0, 0, w, h)
    _title(c, w, "HIGH SCORES")
    _caption(c, "RANK", 120, 106, "right")
    _caption(c, "BANKROLL", 330, 106, "right")
    _caption(c, "DATE", 400, 106)
    _rule(c, 40, w - 40, 122, 0.6)
    # the page draws a faint band behind every other row it fills (rows at 150 + 38 n)
    _hint(c, w, h)
    P.save(s, os.path.join(out, "Scores_ba-ipad.png"))


def stats_panel(out):
    w, h = STATS_W, STATS_H
    s, c = P.new(w, h)
    U.panel(c, 0, 0, w, h)
    _title(c, w, "STATISTICS", 46)
    # recent rolls, with the legend of their marks on the caption's row
    _caption(c, "LAST 20 ROLLS", 40, 96)
    lx = w - 40
    P.text(c, "made the point", lx, 96, 13, U.IVORY, role="sans-regular", align="right")
    lx -= P.text_width(c, "made the point", "sans-regular", 13) + 24
    _tile(c, lx - 8, 96 - 8, 16, made=True)
    lx -= 30
    P.text(c, "set the point", lx, 96, 13, U.IVORY, role="sans-regular", align="right")
    lx -= P.text_width(c, "set the point", "sans-regular", 13) + 18
    _puck(c, lx, 96, 8)
    # the two charts: boxes 236..410 from the top
    _caption(c, "TOTALS: SEEN AND EXPECTED", 40, 202)
    P.rounded_rect(c, 376, 194, 16, 3, 1)
    c.set_source_rgb(*U.GOLD)
    c.fill()
    P.text(c, "expected", 398, 202, 12, U.IVORY, role="sans-regular", align="left")
    _caption(c, "BANKROLL THIS SESSION", 540, 202)
    for x0, x1 in ((60, 460), (540, 910)):
        P.rounded_rect(c, x0 - 6, 226, x1 - x0 + 12, 194, 6)
        c.set_source_rgba(0, 0, 0, 0.28)
        c.fill()
        for k in range(1, 4):
            _rule(c, x0, x1, 236 + (410 - 236) * k / 4, 0.16)
        _rule(c, x0, x1, 410, 0.6)
    # bets: the caption only; the page draws the headers of the columns it fills (474 and 500)
    _caption(c, "BETS", 40, 474)
    _hint(c, w, h)
    P.save(s, os.path.join(out, "Stats_ba-ipad.png"))


def _tile(c, x, y, size, made):
    r = size * 0.18
    P.rounded_rect(c, x, y, size, size, r)
    c.set_source(P.linear(0, y, 0, y + size, [(0, P.shade(U.IVORY, 1.0)), (1, P.shade(U.IVORY, 0.82))]))
    c.fill()
    P.rounded_rect(c, x + 0.75, y + 0.75, size - 1.5, size - 1.5, r)
    if made:
        c.set_source_rgb(*U.GOLD)
        c.set_line_width(max(2.0, size * 0.1))
    else:
        c.set_source_rgba(0, 0, 0, 0.35)
        c.set_line_width(1)
    c.stroke()


def _puck(c, cx, cy, r):
    c.arc(cx, cy, r, 0, 6.2832)
    c.set_source_rgb(0.97, 0.97, 0.95)
    c.fill()
    c.arc(cx, cy, r - 1, 0, 6.2832)
    c.set_source_rgb(0.1, 0.1, 0.1)
    c.set_line_width(1.2)
    c.stroke()


def stats_pieces(out):
    for made, name in ((False, "Stats_tile-ipad.png"), (True, "Stats_tile_made-ipad.png")):
        s, c = P.new(TILE, TILE)
        _tile(c, 0, 0, TILE, made)
        P.save(s, os.path.join(out, name))
    # the white picture bars, marks and plot lines are made of (tinted by the game)
    s, c = P.new(8, 8)
    c.set_source_rgb(1, 1, 1)
    c.paint()
    P.save(s, os.path.join(out, "Page_pixel-ipad.png"))


def _glyph_bars(c, cx, cy, size, col):
    """A small bar chart, for the Statistics button."""
    P.set_color(c, col)
    bw = size * 0.2
    for i, hf in enumerate((0.45, 0.8, 0.6)):
        bh = size * hf
        x = cx - size * 0.38 + i * size * 0.29
        c.rectangle(x, cy + size * 0.4 - bh, bw, bh)
    c.fill()


def statistics_button(out):
    for pressed in (False, True):
        U.label_button(os.path.join(out, "Pause_btn_statistics%d-ipad.png" % (2 if pressed else 1)), 260, 72,
                       "STATISTICS", "blue", pressed, icon=_glyph_bars)
