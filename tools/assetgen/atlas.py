"""Packs the generated pictures into atlas pages and writes their index.

The game loads a few pages on its loading screen instead of every picture
file, and reads every picture's size from the index without decoding
anything. Pictures at least PAGE_SIZE / 2 wide (the full-screen ones) would
leave most of a page empty beside them; they stay pages of their own, the
file itself. The others are packed in shelves, tallest first, each with a
one-pixel border repeating its edge pixels, so that linear filtering at a
picture's edge never reaches a neighbour: sampling a picture on a page gives
exactly what sampling its own texture clamped to its edges gives.

Pages are painted from the picture files with cairo and written with cairo,
so every pixel of a page is the same straight-alpha value as in the picture's
own file (cairo's premultiply/unpremultiply round trip gives back the value
it wrote). The picture files stay in the folder as well.

atlas.txt, one record a line ("#" starts a comment):

    page FILE WIDTH HEIGHT
    picture PAGE X Y WIDTH HEIGHT NAME

PAGE counts the page lines from 0; X Y is the picture's top-left pixel on
the page (inside its border); NAME, the picture's file name, is the rest of
the line (names hold spaces).
"""

import os

import cairo

PAGE_SIZE = 2048
PAD = 1
INDEX = "atlas.txt"


class Shelves:
    """Rectangles on a square page, in shelves (the engine's packer, in Python)."""

    def __init__(self, size):
        self.size = size
        self.shelves = []  # [y, height, x]
        self.next_y = 0

    def insert(self, w, h):
        if w > self.size or h > self.size:
            return None
        best = None
        for s in self.shelves:
            if s[1] < h or s[2] + w > self.size:
                continue
            if best is None or s[1] < best[1]:
                best = s
        wasteful = best is not None and best[1] - h > h // 2 + 4
        if (best is None or wasteful) and self.next_y + h <= self.size:
            best = [self.next_y, h, 0]
            self.shelves.append(best)
            self.next_y += h
        if best is None:
            return None
        x, y = best[2], best[0]
        best[2] += w
        return x, y


def pack(out, names):
    """Writes the pages and the index for the pictures `names` in `out`; returns the files written."""
    pictures = []
    for name in sorted(names):
        surface = cairo.ImageSurface.create_from_png(os.path.join(out, name))
        pictures.append((name, surface))
    own = [(n, s) for n, s in pictures if s.get_width() >= PAGE_SIZE // 2]
    small = [(n, s) for n, s in pictures if s.get_width() < PAGE_SIZE // 2]
    small.sort(key=lambda p: (-p[1].get_height(), -p[1].get_width(), p[0]))

    pages = []  # [Shelves, [(name, surface, x, y)]]
    for name, surface in small:
        w, h = surface.get_width() + 2 * PAD, surface.get_height() + 2 * PAD
        for packer, placed in pages:
            at = packer.insert(w, h)
            if at:
                break
        else:
            packer, placed = Shelves(PAGE_SIZE), []
            pages.append((packer, placed))
            at = packer.insert(w, h)
            if not at:
                raise SystemExit("atlas: %s does not fit on a page" % name)
        placed.append((name, surface, at[0] + PAD, at[1] + PAD))

    written = []
    lines = ["# atlas pages and the pictures on them (tools/assetgen/atlas.py)"]
    records = []
    for index, (packer, placed) in enumerate(pages):
        # Only as tall as the shelves need, in a power of two so that texture coordinates on the
        # page (pixels divided by its size) stay exact: less to decode, same sampling.
        height = 64
        while height < packer.next_y:
            height *= 2
        page = cairo.ImageSurface(cairo.FORMAT_ARGB32, PAGE_SIZE, height)
        cr = cairo.Context(page)
        cr.set_operator(cairo.OPERATOR_SOURCE)
        for name, surface, x, y in placed:
            pattern = cairo.SurfacePattern(surface)
            pattern.set_extend(cairo.EXTEND_PAD)  # the border repeats the edge pixels
            pattern.set_filter(cairo.FILTER_NEAREST)
            pattern.set_matrix(cairo.Matrix(x0=-x, y0=-y))
            cr.set_source(pattern)
            cr.rectangle(x - PAD, y - PAD, surface.get_width() + 2 * PAD, surface.get_height() + 2 * PAD)
            cr.fill()
            records.append((index, x, y, surface.get_width(), surface.get_height(), name))
        page.flush()
        file = "atlas-%d.png" % index
        page.write_to_png(os.path.join(out, file))
        written.append(file)
        lines.append("page %s %d %d" % (file, PAGE_SIZE, height))
    for name, surface in own:
        index = len(lines) - 1
        lines.append("page %s %d %d" % (name, surface.get_width(), surface.get_height()))
        records.append((index, 0, 0, surface.get_width(), surface.get_height(), name))
    for r in records:
        lines.append("picture %d %d %d %d %d %s" % r)
    with open(os.path.join(out, INDEX), "w") as f:
        f.write("\n".join(lines) + "\n")
    written.append(INDEX)
    return written
