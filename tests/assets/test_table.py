"""The table's geometry agrees with the game's placement rules on the
1024 x 768 design screen: bet spots fall in their own areas, areas do not
overlap, outlines match the highlight pictures, the places the table uses
for other things stay clear, and the screens' furniture (rack, dialog,
menus, pause panel, instruction pages) fits."""

import itertools
import unittest

import numpy as np

import assetcheck as A

SPOT_MARGIN = 6.0        # a spot sits at least this far inside its area


def setUpModule():
    A.require_assets()


class BetAreas(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.areas = {stem: A.area_on_screen(stem) for stem in A.STEMS}

    def test_every_spot_in_its_own_area_only(self):
        for stem in A.STEMS:
            spot = A.bet_spot(stem)
            with self.subTest(area=stem, spot=spot):
                self.assertTrue(any(A.inside_convex(spot, p, SPOT_MARGIN) for p in self.areas[stem]),
                                "spot not inside its area")
                others = [o for o in A.STEMS if o != stem
                          and any(A.inside_convex(spot, p) for p in self.areas[o])]
                self.assertEqual(others, [])

    def test_areas_do_not_overlap(self):
        for a, b in itertools.combinations(A.STEMS, 2):
            with self.subTest(pair=(a, b)):
                self.assertLess(A.overlap_area(self.areas[a], self.areas[b]), 0.01)

    def test_outline_matches_highlight_picture(self):
        for stem in A.STEMS:
            with self.subTest(area=stem):
                (ax, ay), polys = A.shape_polygons(stem)
                opaque = A.alpha(A.picture_file(stem)) >= 128
                h, w = opaque.shape
                # pixel centres relative to the anchor point, as the engine
                # draws the sprite (anchor at the body's position)
                xs = -ax * w + np.arange(w) + 0.5
                ys = -ay * h + h - np.arange(h) - 0.5
                outline = A.raster(polys, xs, ys)
                union = np.logical_or(outline, opaque).sum()
                iou = np.logical_and(outline, opaque).sum() / max(1, union)
                self.assertGreaterEqual(iou, 0.9, "IoU %.3f" % iou)
                # and the outline lies within the picture: nothing of the body
                # is outside what the highlight can show
                for p in polys:
                    for x, y in p:
                        self.assertTrue(-ax * w - 0.5 <= x <= (1 - ax) * w + 0.5 and
                                        -ay * h - 0.5 <= y <= (1 - ay) * h + 0.5, (x, y))

    def test_areas_lie_on_the_felt(self):
        K, T = A.felt_edges()
        w, h = A.picture_size("Play_Bet")
        for stem in A.STEMS:
            with self.subTest(area=stem):
                pts = [v for p in self.areas[stem] for v in p]
                self.assertTrue(all(K <= x <= K + w and T - h <= y <= T for x, y in pts))

    def test_places_for_other_things_stay_clear(self):
        stack_w, stack_h = A.picture_size("Play_Bet button_5_1")
        die_w, die_h = A.picture_size("Play_Dice1_on")
        puck = A.picture_size("Play_ON")
        ring = A.picture_size("Play_Bet_round")[0] / 2
        bank_w, bank_h = A.picture_size("Play_bankroll")
        pause_w, pause_h = A.picture_size("Play_btn_pause1")
        keep_clear = {
            # the dice pair at rest: two dice 20 points either side of (100, 610)
            "dice rest": A.rect_polygon((80 - die_w / 2, 610 - die_h / 2, 120 + die_w / 2, 610 + die_h / 2)),
            "puck home": A.rect_polygon(A.centred_rect("Play_OFF", 1024 * 0.25, 768 * 0.87)),
            "house side": A.rect_polygon((128 - stack_w / 2, 492 - stack_h / 2, 128 + stack_w / 2, 492 + stack_h / 2)),
            "pending": A.rect_polygon((737 - stack_w / 2, 30 - stack_h / 2, 737 + stack_w / 2, 30 + stack_h / 2)),
            "rack": A.rect_polygon(A.centred_rect("Play_Bet buttons_ba", 512 - 40, 30)),
            "throw ring": A.circle_polygon(512, 0, ring),
            "bankroll": A.rect_polygon((20, 768 - 3 - bank_h, 20 + bank_w, 768 - 3)),
            "pause": A.rect_polygon((1024 - 10 - pause_w, 768 - 10 - pause_h, 1024 - 10, 768 - 10)),
        }
        self.assertEqual(puck, A.picture_size("Play_OFF"))
        for place, poly in keep_clear.items():
            for stem in A.STEMS:
                with self.subTest(place=place, area=stem):
                    self.assertLess(A.overlap_area([poly], self.areas[stem]), 0.01)


class Furniture(unittest.TestCase):
    def test_rack_chips_fit_on_screen(self):
        chips = A.rack_chips()
        for d, r in zip(A.DENOMINATIONS, chips):
            with self.subTest(chip=d):
                self.assertTrue(A.rect_inside(r, (0, 0, A.SCREEN_W, A.SCREEN_H)), r)
        for a, b in itertools.combinations(chips, 2):
            self.assertFalse(A.rects_overlap(a, b))
        # the pending marker beside chip 1 is not covered by it
        self.assertFalse(A.rects_overlap(chips[0], A.centred_rect("Play_to bet", 512 + 225, 384 - 349)))

    def test_dialog_rows_fit_the_background(self):
        W, H = A.picture_size("dlg_bk")
        w2, h2 = A.picture_size("dlg_bk2")
        # strips are drawn 1.3 times their size; the lowest (Remove Bets) at H/2 - 350
        self.assertLessEqual(1.3 * w2, W)
        self.assertGreaterEqual(H / 2 - 350 - 1.3 * h2 / 2, -H / 2)
        # the bet button sits on the bet strip, left of the bet line at -W/2 + 85
        bw, _ = A.picture_size("dlg_btn_bet")
        self.assertLessEqual(-W / 2 + 40 + bw / 2, -W / 2 + 85)
        self.assertGreaterEqual(-W / 2 + 40 - bw / 2, -1.3 * w2 / 2)
        # every dialog placement keeps the dialog on the screen
        for x, y in ((300, 300), (310, 310), (300, 390), (300, 490), (600, 490), (600, 300), (650, 300),
                     (480, 490), (580, 490), (660, 490), (740, 490), (420, 490), (510, 490), (290, 290),
                     (380, 290), (380, 490), (370, 290), (460, 290)):
            with self.subTest(dialog=(x, y)):
                self.assertTrue(A.rect_inside((x - W / 2, y - H / 2, x + W / 2, y + H / 2),
                                              (0, 0, A.SCREEN_W, A.SCREEN_H)))

    def test_main_menu_items_do_not_collide(self):
        W = A.SCREEN_W
        play_w = A.picture_size("Main_btn_play1")[0]
        more_w = A.picture_size("Main_btn_MORE GAMES1")[0]
        play_x = W / 3 - play_w / 2
        items = {
            "title": A.centred_rect("Main_text", W / 2, 384 + 170),
            "dice": A.centred_rect("Main_Dice", W / 2, 384 - 100),
            "play": A.centred_rect("Main_btn_play1", play_x, 200),
            "more games": A.centred_rect("Main_btn_MORE GAMES1", 2 * W / 3 + more_w / 2, 80),
            "high scores": A.centred_rect("Main_btn_HIGH SCORES1", W / 2, 80),
            "instruction": A.centred_rect("Main_btn_INSTRUCTION1", play_x, 80),
            "music": A.centred_rect("Main_btn_music_on", 825, 768 - 60, 0.55),
            "sound": A.centred_rect("Main_btn_Sound_on", 930, 768 - 60, 0.55),
        }
        for name, r in items.items():
            with self.subTest(item=name):
                self.assertTrue(A.rect_inside(r, (0, 0, A.SCREEN_W, A.SCREEN_H)), r)
        for (na, a), (nb, b) in itertools.combinations(items.items(), 2):
            with self.subTest(pair=(na, nb)):
                self.assertFalse(A.rects_overlap(a, b))

    def test_pause_buttons_sit_on_the_panel(self):
        panel = A.centred_rect("Pause_ba", 512, 384)
        menu = A.centred_rect("Pause_btn_main menu1", 512, 384 + 20)
        resume = A.centred_rect("Pause_btn_resume1", 512, 384 - 100)
        statistics = A.centred_rect("Pause_btn_statistics1", 512, 384 - 236)
        fast = A.centred_rect("Pause_btn_fast_off", 512, 384 + 164)
        rows = {"main menu": menu, "resume": resume, "statistics": statistics, "fast payouts": fast}
        for name, r in rows.items():
            with self.subTest(button=name):
                self.assertTrue(A.rect_inside(r, panel), r)
        for (na, a), (nb, b) in itertools.combinations(rows.items(), 2):
            with self.subTest(pair=(na, nb)):
                self.assertFalse(A.rects_overlap(a, b))

    def test_instruction_text_leaves_room_for_the_buttons(self):
        # (Done, Next) centres per page, relative to the screen centre
        buttons = {1: ((-182, 26), (178, 26)), 2: ((-202, 86), (193, 86)), 3: ((-202, 61), (201, 61)),
                   4: ((-202, 51), (201, 51)), 5: ((-202, 66), (201, 66)), 6: ((-202, 86), None)}
        for page, places in buttons.items():
            img = A.rgba(A.picture_file("inst_txt_%d" % page))
            lum = img[..., :3].mean(axis=2)
            ink = (lum > 0.75) & (img[..., 3] > 0.5)        # the light lettering
            self.assertGreater(ink.mean(), 0.002, "page %d has no text" % page)
            for which, place in zip(("done", "next"), places):
                if place is None:
                    continue
                with self.subTest(page=page, button=which):
                    art = "inst_btn_" + which
                    x0, y0, x1, y1 = A.centred_rect(art, 512 + place[0], 384 + place[1])
                    # picture rows run from the top
                    rows = slice(int(A.SCREEN_H - y1), int(A.SCREEN_H - y0))
                    cols = slice(int(x0), int(x1))
                    self.assertLess(ink[rows, cols].mean(), 0.002)


if __name__ == "__main__":
    unittest.main()
