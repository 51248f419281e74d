"""Packs the generated pictures into atlas pages and writes their index.

The game loads a few pages on its loading screen instead of every picture
file, and reads every picture's size from the index without decoding
anything. Pictures at least PAGE_SIZE / 2 wide (the full-screen ones) would
leave most of a page empty beside them; they stay pages of their own, the
file itself. The others are packed as maximal rectangles, largest first, each with a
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

import paint  # paint.save writes every picture and page (one place to add an optimising step)

PAGE_SIZE = 2048
PAD = 1
INDEX = "atlas.txt"


class MaxRects:
    """Rectangles on a square page: each goes where its lower edge stays highest (then where it
    leaves the least beside it), and the page keeps every largest free rectangle that is left.
    Denser than shelves: the game's pictures fit one page."""

    def __init__(self, size):
        self.size = size
        self.free = [(0, 0, size, size)]  # x, y, w, h
        self.bottom = 0  # lowest edge of anything placed

    def insert(self, w, h):
        best = None
        for fx, fy, fw, fh in self.free:
            if w <= fw and h <= fh:
                key = (fy + h, min(fw - w, fh - h), max(fw - w, fh - h), fx)
                if best is None or key < best[0]:
                    best = (key, fx, fy)
        if best is None:
            return None
        x, y = best[1], best[2]
        split = []
        for fx, fy, fw, fh in self.free:
            if x >= fx + fw or x + w <= fx or y >= fy + fh or y + h <= fy:
                split.append((fx, fy, fw, fh))
                continue
            if x > fx:
                split.append((fx, fy, x - fx, fh))
            if x + w < fx + fw:
                split.append((x + w, fy, fx + fw - x - w, fh))
            if y > fy:
                split.append((fx, fy, fw, y - fy))
            if y + h < fy + fh:
                split.append((fx, y + h, fw, fy + fh - y - h))
        split = sorted(set(split))

        def inside(a, b):
            return b[0] <= a[0] and b[1] <= a[1] and a[0] + a[2] <= b[0] + b[2] and a[1] + a[3] <= b[1] + b[3]

        self.free = [a for a in split if not any(a != b and inside(a, b) for b in split)]
        self.bottom = max(self.bottom, y + h)
        return x, y


def page_files(out):
    """The page files the index in `out` names, in its order."""
    with open(os.path.join(out, INDEX)) as f:
        return [line[len("page "):].rsplit(None, 2)[0] for line in f if line.startswith("page ")]


def pack(out, names):
    """Writes the pages and the index for the pictures `names` in `out`; returns the files written."""
    pictures = []
    for name in sorted(names):
        surface = cairo.ImageSurface.create_from_png(os.path.join(out, name))
        pictures.append((name, surface))
    own = [(n, s) for n, s in pictures if s.get_width() >= PAGE_SIZE // 2]
    small = [(n, s) for n, s in pictures if s.get_width() < PAGE_SIZE // 2]
    small.sort(key=lambda p: (-max(p[1].get_width(), p[1].get_height()),
                              -min(p[1].get_width(), p[1].get_height()), p[0]))

    pages = []  # [MaxRects, [(name, surface, x, y)]]
    for name, surface in small:
        w, h = surface.get_width() + 2 * PAD, surface.get_height() + 2 * PAD
        for packer, placed in pages:
            at = packer.insert(w, h)
            if at:
                break
        else:
            packer, placed = MaxRects(PAGE_SIZE), []
            pages.append((packer, placed))
            at = packer.insert(w, h)
            if not at:
                raise SystemExit("atlas: %s does not fit on a page" % name)
        placed.append((name, surface, at[0] + PAD, at[1] + PAD))

    written = []
    lines = ["# atlas pages and the pictures on them (tools/assetgen/atlas.py)"]
    records = []
    for index, (packer, placed) in enumerate(pages):
        # Only as tall as the pictures need, in a power of two so that texture coordinates on the
        # page (pixels divided by its size) stay exact: less to decode, same sampling.
        height = 64
        while height < packer.bottom:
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
        file = "atlas-%d.png" % index
        paint.save(page, os.path.join(out, file))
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
