"""Pictures drawn whole where the screens put them: dice without gaps, a
stacked chip inside the chip tray at the pending place, the Don't Come Bar's
6-6 beside its word, instruction pages clear of the window's edges and
showing what they ring, and a dialog strip whose outline reads all round."""

import unittest

import numpy as np

import assetcheck as A


def setUpModule():
    A.require_assets()


def _enclosed(low):
    """Pixels of the mask `low` that no path through `low` joins to the picture's border."""
    reach = np.zeros_like(low)
    reach[0, :], reach[-1, :], reach[:, 0], reach[:, -1] = low[0, :], low[-1, :], low[:, 0], low[:, -1]
    while True:
        grown = reach.copy()
        grown[1:, :] |= reach[:-1, :]
        grown[:-1, :] |= reach[1:, :]
        grown[:, 1:] |= reach[:, :-1]
        grown[:, :-1] |= reach[:, 1:]
        grown &= low
        if (grown == reach).all():
            return low & ~reach
        reach = grown


def _luminance(rgba):
    return rgba[..., 0] * 0.299 + rgba[..., 1] * 0.587 + rgba[..., 2] * 0.114


class Pictures(unittest.TestCase):
    def test_dice_have_no_gaps_where_their_faces_meet(self):
        # A gap is a see-through patch with die all round it (the shadow and the outside join
        # the border, so they do not count).
        for name in ["Main_Dice"] + ["Play_Dice_ani%d" % n for n in range(1, 11)]:
            with self.subTest(picture=name):
                holes = _enclosed(A.alpha(A.picture_file(name)) < 200)
                self.assertEqual(int(holes.sum()), 0, "see-through pixels inside the dice")

    def test_a_stacked_chip_at_the_pending_place_stays_inside_the_tray(self):
        # The pending stack sits at (737, 30), the tray at (512 - 40, 30), both by their centres
        # on the 1024 x 768 design screen.
        tray = A.alpha(A.picture_file("Play_Bet buttons_ba"))
        th, tw = tray.shape
        tray_left, tray_top = 472 - tw / 2, A.SCREEN_H - (30 + th / 2)
        for d in A.DENOMINATIONS:
            with self.subTest(stack=d):
                stack = A.alpha(A.picture_file("Play_Bet button_%d_1" % d))
                sh, sw = stack.shape
                left, top = 737 - sw / 2, A.SCREEN_H - (30 + sh / 2)
                rows, cols = np.nonzero(stack >= 128)
                ty = (rows + top - tray_top).astype(int)
                tx = (cols + left - tray_left).astype(int)
                inside = (ty >= 0) & (ty < th) & (tx >= 0) & (tx < tw)
                self.assertTrue(inside.all(), "%d opaque pixels beyond the tray's picture" % (~inside).sum())
                # over the tray's solid frame, not out onto its drop shadow or past its rim
                self.assertTrue((tray[ty, tx] >= 250).all(), "opaque pixels beyond the tray's frame")
                self.assertLessEqual(int((rows + top).max()), A.SCREEN_H - 1, "below the window")

    def test_dont_come_bar_shows_its_6_6_beside_bar_centred_under_its_spot(self):
        # The area in felt pixels (a right, b down from the felt's top-left corner), from its
        # shape file; the bet spot (758, 77) is in its upper half.
        K, T = A.felt_edges()
        poly = [p for piece in A.area_on_screen("Dontcomebar") for p in piece]
        a0, a1 = min(x for x, _ in poly) - K, max(x for x, _ in poly) - K
        b0, b1 = T - max(y for _, y in poly), T - min(y for _, y in poly)
        felt = A.rgba(A.picture_file("Play_Bet"))
        box = felt[int(b0) + 6:int(b1) - 6, int(a0) + 6:int(a1) - 6]
        pips = (box[..., 3] > 0.9) & (_luminance(box) < 0.2)
        rows, cols = np.nonzero(pips)
        self.assertGreater(len(rows), 20, "no 6-6 printed in the area")
        self.assertGreater(rows.min() + int(b0) + 6, (b0 + b1) / 2, "the 6-6 is in the spot's half")
        # its line (the rows the dice span) is centred in the area, words and dice together
        band = box[rows.min():rows.max() + 1]
        ink = np.nonzero(((band[..., 3] > 0.9) & (_luminance(band) > 0.7)).any(axis=0))[0]
        centre = (ink.min() + ink.max()) / 2 + int(a0) + 6
        self.assertAlmostEqual(centre, (a0 + a1) / 2, delta=6)

    def test_instruction_pages_keep_clear_of_the_window_edges(self):
        # Each page fills the window at 4:3: whatever touches its edge is cut off there.
        for n in range(1, 7):
            with self.subTest(page=n):
                a = A.alpha("inst_txt_%d-ipad.png" % n)
                edge = np.concatenate([a[:3].ravel(), a[-3:].ravel(), a[:, :3].ravel(), a[:, -3:].ravel()])
                self.assertEqual(int(edge.max()), 0)

    def test_page_5_shows_chips_at_the_house_place_it_rings(self):
        # The mock table under the pages has no lost chips; the page draws them at the house
        # place (128, 492), which its ring is round.
        a = A.alpha("inst_txt_5-ipad.png").astype(float) / 255
        cy, cx = A.SCREEN_H - 492, 128
        yy, xx = np.mgrid[0:a.shape[0], 0:a.shape[1]]
        near = (yy - cy) ** 2 + (xx - cx) ** 2 <= 12 ** 2
        self.assertGreater(a[near].mean(), 0.9)

    def test_dialog_strip_outline_reads_on_the_paper_at_the_bottom_too(self):
        # The Remove Bets strip (H/2 - 350 below the dialog's centre) on the dialog's paper, down
        # the middle column: the strip's edge rows are darker than both the paper beyond and the
        # strip inside, at its top and at its bottom.
        bk = A.rgba(A.picture_file("dlg_bk"))
        strip = A.rgba(A.picture_file("dlg_bk2"))
        H, W = bk.shape[:2]
        h, w = strip.shape[:2]
        top = 350 - h // 2         # y = H/2 - 350 (up from the centre) is row 350 from the top
        col_bk, col = bk[:, W // 2], strip[:, w // 2]
        over = col[:, :3] * col[:, 3:] + col_bk[top:top + h, :3] * (1 - col[:, 3:])
        lum = _luminance(over)
        paper_above, paper_below = _luminance(col_bk[top - 3]), _luminance(col_bk[top + h + 2])
        inside = lum[h // 2]
        for side, edge, paper in (("top", lum[:5].min(), paper_above), ("bottom", lum[-6:].min(), paper_below)):
            with self.subTest(edge=side):
                self.assertGreater(min(paper, inside) - edge, 0.15)


if __name__ == "__main__":
    unittest.main()
