"""The table layout: the one description of the craps table's geometry.

The felt picture "Play_Bet", the 24 highlight pictures and the 24 shape files
are all produced from AREAS below, so the printed layout, the lit areas and
the touch outlines cannot drift apart.

Coordinates in AREAS are felt coordinates: (a, b) in points from the felt's
top-left corner, a to the right and b downwards, the frame in which the game
measures its bet spots. The game draws the felt centred on a 1024 x 768
design screen at scale 1, so felt (a, b) is screen point (K + a, T - b) in
the game's y-up screen frame, with K and T the felt's left and top edges.

Fixed by the game (not ours to choose) and read from the table file the game
compiles in (Classes/TableLayout.json), so that the art agrees with them:
  * SCREEN_W, SCREEN_H: the design screen;
  * STEMS, in code order, and DENOMINATIONS, the rack's chip values;
  * SPOT_AB: bet spot of each kind, (K + a, T - b); Pass Line's y is
    T - (384 + 68) on the design screen.
  * SPRITE_AC: where each area's highlight sprite sits, (512 + a, (384 + c)/2).
The other places the table uses (FIXED_PLACES) are copied here because the art
must agree with them. Everything else here is our design.
"""

import json
import math
import os

from geometry import ccw, clip_halfplane, convex_decompose, rounded

TABLE_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Classes", "TableLayout.json")
with open(TABLE_FILE, encoding="utf-8") as _f:
    TABLE = json.load(_f)

SCREEN_W, SCREEN_H = TABLE["design"]
DENOMINATIONS = list(TABLE["chips"])

# The felt. Its size moves every bet spot (they hang from its top-left
# corner), so the areas below are drawn for exactly this size.
FELT_W, FELT_H = 980, 530
FELT_K = SCREEN_W / 2 - FELT_W / 2          # left edge on the design screen
FELT_T = SCREEN_H / 2 + FELT_H / 2          # top edge (y up)

# Printed lines: areas are separated by LINE_GAP points; every area is ringed
# by a line LINE_WIDTH wide that starts LINE_INSET outside its outline, so the
# rings of two neighbours coincide into one crisp line.
LINE_GAP = 5
LINE_INSET = 1
LINE_WIDTH = 3

# Bet kinds in code order (1 first), by their art and shape stem.
STEMS = [k["stem"] for k in TABLE["kinds"]]

# Bet spot offsets (a, b) from the felt's left and top edges, by stem.
# None for Pass Line, whose spot height is PASS_LINE_SPOT_DROP below the top.
SPOT_AB = {k["stem"]: tuple(k["spot"]) for k in TABLE["kinds"]}
PASS_LINE_SPOT_DROP = 384 + 68

# Area sprite placement (a, c): sprite at (512 + a, (384 + c) / 2).
SPRITE_AC = {k["stem"]: tuple(k["area"]) for k in TABLE["kinds"]}

# Places the table uses for other things (design screen, y up) with the
# radius that must stay clear of every betting area.
FIXED_PLACES = {
    "dice rest": ((100, 610), 40),
    "puck home": ((256, 668), 24),
    "house side": ((128, 492), 28),
    "pending": ((737, 30), 28),
}

# Sizes of pictures the table layout depends on (the game reads them from the
# files; the generator draws them at these sizes).
CHIP_SIZE = 50                  # plain chip, the rack item
CHIP_STACK_SIZE = (50, 62)      # stacked chip: the top chip over three edges
RACK_BG_SIZE = (600, 60)
TO_BET_SIZE = (56, 56)
BANKROLL_SIZE = (240, 54)
PAUSE_BUTTON_SIZE = (56, 56)
ROLL_BUTTON_SIZE = (170, 56)
THROW_RING_RADIUS = 140         # half the width of "Play_Bet_round"
THROW_MARKER_SIZE = (2 * THROW_RING_RADIUS, 200)
DIE_SIZE = 38
DIE_ANI_SIZE = 40
PUCK_SIZE = 46
DIALOG_SIZE = (340, 400)
DIALOG_STRIP_SIZE = (250, 56)
DIALOG_BET_BUTTON_SIZE = (44, 44)
DIALOG_BUBBLE_SIZE = (100, 44)


def felt_to_screen(a, b):
    return (FELT_K + a, FELT_T - b)


def screen_to_felt(x, y):
    return (x - FELT_K, FELT_T - y)


def spot(stem):
    """Bet spot of a kind on the design screen (y up)."""
    a, b = SPOT_AB[stem]
    if b is None:
        return (FELT_K + a, FELT_T - PASS_LINE_SPOT_DROP)
    return felt_to_screen(a, b)


def sprite_position(stem):
    a, c = SPRITE_AC[stem]
    return (SCREEN_W / 2 + a, (SCREEN_H / 2 + c) / 2)


def rack_positions(chip_widths):
    """Centres of the nine rack chips (1 .. 5000) by the game's rule."""
    xs = []
    x = SCREEN_W / 2 + 225 - 65
    for i, w in enumerate(chip_widths):
        if i:
            x = x - w - 3
        xs.append((x, 30))
    return xs


# --- the areas ----------------------------------------------------------------

def _rect(a0, b0, a1, b1):
    return [(a0, b0), (a1, b0), (a1, b1), (a0, b1)]


def _big_corner():
    """Big 6 / Big 8: the corner square split along its diagonal, the two
    halves LINE_GAP apart."""
    a0, b0, a1, b1 = 741, 267, 880, 410
    box = _rect(a0, b0, a1, b1)
    # normal of the diagonal from (a0, b0) to (a1, b1), pointing to Big 8 (upper right)
    dx, dy = a1 - a0, b1 - b0
    length = (dx * dx + dy * dy) ** 0.5
    n = (dy / length, -dx / length)
    c = n[0] * a0 + n[1] * b0
    half = LINE_GAP / 2
    big8 = clip_halfplane(box, n, c + half)
    big6 = clip_halfplane(box, (-n[0], -n[1]), -c + half)
    return big6, big8


_BIG6, _BIG8 = _big_corner()

# Text styles: (font, size, colour); fonts by role, see paint.FONTS.
CREAM = (0.96, 0.92, 0.80)
GOLD = (0.98, 0.80, 0.25)
RED = (0.90, 0.16, 0.14)

# Each area: outline (felt coordinates, any orientation), corner radii by
# vertex index, and the prints on the felt inside it. A print is
# ("text", a, b, string, size, colour[, rotation degrees, font role]) or
# ("dice", a, b, (face, face), die size).
AREAS = {
    "rec4": dict(outline=_rect(190, 40, 279, 182), radii={0: 14}, prints=[
        ("text", 234.5, 80, "4", 50, CREAM)]),
    "rec5": dict(outline=_rect(284, 40, 367, 182), prints=[
        ("text", 325.5, 80, "5", 50, CREAM)]),
    "rec6": dict(outline=_rect(372, 40, 452, 182), prints=[
        ("text", 412, 80, "SIX", 30, CREAM)]),
    "rec8": dict(outline=_rect(457, 40, 539, 182), prints=[
        ("text", 498, 80, "8", 50, CREAM)]),
    "rec9": dict(outline=_rect(544, 40, 626, 182), prints=[
        ("text", 585, 80, "NINE", 27, CREAM)]),
    "rec10": dict(outline=_rect(631, 40, 714, 182), prints=[
        ("text", 672.5, 80, "10", 50, CREAM)]),
    "Dontcomebar": dict(outline=_rect(719, 40, 880, 182), radii={1: 14}, prints=[
        # "BAR" with the 6-6 it bars, as one line centred under "DON'T COME", clear of the
        # bet spot (758, 77) in the upper half
        ("text", 800, 128, "DON'T COME", 21, CREAM),
        ("text", 774, 157, "BAR", 21, CREAM),
        ("dice", 826, 157, (6, 6), 20)]),
    "Come": dict(outline=_rect(190, 187, 880, 262), prints=[
        ("text", 360, 226, "COME", 58, RED),
        ("text", 745, 226, "COME", 58, RED)]),
    "Field": dict(outline=_rect(190, 267, 736, 350), prints=[
        ("text", 330, 300, "2 \u2022 3 \u2022 4 \u2022 9 \u2022 10 \u2022 11 \u2022 12", 23, CREAM),
        ("text", 330, 330, "PAYS EVEN MONEY", 12, CREAM),
        ("text", 630, 310, "FIELD", 46, GOLD)]),
    "DontPass": dict(outline=_rect(190, 355, 736, 410), prints=[
        ("text", 315, 384, "DON'T PASS BAR", 24, CREAM),
        ("text", 625, 384, "DON'T PASS BAR", 24, CREAM)]),
    "Big6": dict(outline=_BIG6, prints=[
        ("text", 815, 396, "BIG", 17, CREAM, 0, "serif"),
        ("text", 848, 394, "6", 30, RED)]),
    "Big8": dict(outline=_BIG8, prints=[
        ("text", 867, 335, "BIG", 17, CREAM, -90, "serif"),
        ("text", 865, 302, "8", 30, RED, -90)]),
    "passline": dict(
        outline=[(307, 415), (885, 415), (885, 40), (970, 40), (970, 496), (307, 496)],
        radii={2: 14, 3: 20, 4: 46, 5: 16},
        prints=[
            # the bottom strip reads PASS LINE on both sides of the bet spot (528, 452)
            ("text", 735, 458, "PASS LINE", 50, CREAM),
            ("text", 404, 458, "PASS LINE", 30, CREAM),
            ("text", 929, 230, "PASS LINE", 44, CREAM, -90)]),
    "CE": dict(outline=_rect(190, 415, 302, 496), radii={3: 16}, prints=[
        ("circle", 218, 438, "C", 15),
        ("circle", 274, 438, "E", 15),
        ("text", 246, 484, "7 TO 1", 12, CREAM)]),
    # the proposition column
    "Seuen": dict(outline=_rect(4, 209, 172, 253), radii={0: 12, 1: 12}, prints=[
        ("text", 88, 226, "ANY SEVEN", 19, RED),
        ("text", 88, 245, "4 TO 1", 11, CREAM)]),
    "9to1": dict(outline=_rect(4, 258, 84, 299), prints=[
        ("dice", 44, 272, (3, 3), 17), ("text", 44, 292, "9 TO 1", 11, CREAM)]),
    "9to1_1": dict(outline=_rect(89, 258, 172, 299), prints=[
        ("dice", 130.5, 272, (4, 4), 17), ("text", 130.5, 292, "9 TO 1", 11, CREAM)]),
    "7to1": dict(outline=_rect(4, 304, 84, 347), prints=[
        ("dice", 44, 319, (2, 2), 17), ("text", 44, 339, "7 TO 1", 11, CREAM)]),
    "7to1_1": dict(outline=_rect(89, 304, 172, 347), prints=[
        ("dice", 130.5, 319, (5, 5), 17), ("text", 130.5, 339, "7 TO 1", 11, CREAM)]),
    "30to1": dict(outline=_rect(4, 352, 84, 394), prints=[
        ("dice", 44, 366, (1, 1), 17), ("text", 44, 386, "30 TO 1", 11, CREAM)]),
    "30to1_1": dict(outline=_rect(89, 352, 172, 394), prints=[
        ("dice", 130.5, 366, (6, 6), 17), ("text", 130.5, 386, "30 TO 1", 11, CREAM)]),
    "15to1": dict(outline=_rect(4, 399, 84, 442), prints=[
        ("dice", 44, 413, (1, 2), 17), ("text", 44, 434, "15 TO 1", 11, CREAM)]),
    "15to1_1": dict(outline=_rect(89, 399, 172, 442), prints=[
        ("dice", 130.5, 413, (5, 6), 17), ("text", 130.5, 434, "15 TO 1", 11, CREAM)]),
    "Craps": dict(outline=_rect(4, 447, 172, 496), radii={2: 12, 3: 12}, prints=[
        ("text", 88, 467, "ANY CRAPS", 19, RED),
        ("text", 88, 487, "3 TO 1", 11, CREAM)]),
}

# Prints on the felt outside every area.
FREE_PRINTS = []


def area_outline(stem):
    """Outline of an area on the design screen (y up), ccw, corners rounded."""
    spec = AREAS[stem]
    felt = rounded(spec["outline"], spec.get("radii", {}))
    return ccw([felt_to_screen(a, b) for a, b in felt])


def area_outline_felt(stem):
    """Outline of an area in felt picture coordinates (y down)."""
    spec = AREAS[stem]
    return rounded(spec["outline"], spec.get("radii", {}))


def area_pieces(stem):
    """Convex pieces (3..8 vertices, ccw) of an area on the design screen."""
    return convex_decompose(area_outline(stem), max_vertices=8)


HIGHLIGHT_PAD = 3


def area_frame(stem):
    """The highlight picture's frame: (x0, y0, w, h) of its bottom-left corner
    and size on the design screen, and the anchor point that puts it there
    when the sprite sits at sprite_position(stem)."""
    xs = [p[0] for p in area_outline(stem)]
    ys = [p[1] for p in area_outline(stem)]
    x0 = math.floor(min(xs)) - HIGHLIGHT_PAD
    y0 = math.floor(min(ys)) - HIGHLIGHT_PAD
    x1 = math.ceil(max(xs)) + HIGHLIGHT_PAD
    y1 = math.ceil(max(ys)) + HIGHLIGHT_PAD
    w, h = x1 - x0, y1 - y0
    sx, sy = sprite_position(stem)
    return (x0, y0, w, h), ((sx - x0) / w, (sy - y0) / h)
