"""Every file the game loads exists under its exact name and decodes, and the
manifest lists exactly what the folder holds."""

import os
import unittest

import numpy as np

import assetcheck as A

CHIPS = ["Play_Bet button_%d" % d for d in A.DENOMINATIONS]

# Art names the game loads (each read from "<art name>-ipad.png").
PICTURES = (
    ["Play_play_bg", "Play_play_te", "Play_Bet", "Play_bankroll", "Play_Bet buttons_ba", "Play_to bet",
     "Play_ON", "Play_OFF", "Play_Bet_round", "Play_btn_pause1", "Play_btn_pause2",
     "Play_btn_cancel roll1", "Play_btn_cancel roll2", "Play_btn_throw dice1", "Play_btn_throw dice2",
     "Play_btn_rebet1", "Play_btn_rebet2",
     "dlg_bubble"]
    + CHIPS + [c + "_1" for c in CHIPS]
    + ["Play_Dice%d_%s" % (n, s) for n in range(1, 7) for s in ("off", "on")]
    + ["Play_Dice_ani%d" % n for n in range(1, 11)]
    + A.STEMS
    + ["Pause_mask", "Pause_ba", "Pause_btn_main menu1", "Pause_btn_main menu2",
       "Pause_btn_resume1", "Pause_btn_resume2", "Pause_btn_stay1", "Pause_btn_stay2", "Pause_btn_fullscreen1", "Pause_btn_fullscreen2", "Pause_btn_fast_off", "Pause_btn_fast_on", "dlg_bk", "dlg_bk2", "dlg_btn_bet",
       "Notice_ba", "Notice_btn_ok1", "Notice_btn_ok2", "Button_plain1", "Button_plain2"]
    + ["Pause_btn_statistics1", "Pause_btn_statistics2", "Scores_ba", "Stats_ba", "Stats_tile", "Stats_tile_made",
       "Page_pixel"]
    + ["Main_bg0", "Main_text", "Main_Dice", "Main_btn_play1", "Main_btn_play2", "Main_btn_INSTRUCTION1",
       "Main_btn_HIGH SCORES1", "Main_btn_HIGH SCORES2", "Main_btn_MORE GAMES1", "Main_btn_MORE GAMES2",
       "Main_btn_music_on", "Main_btn_music_off", "Main_btn_Sound_on", "Main_btn_Sound_off"]
    + ["inst_txt_%d" % n for n in range(1, 7)] + ["inst_arrow", "inst_btn_done", "inst_btn_next"]
)
OTHER_FILES = (
    ["blocks.png"]
    + ["%s-ipad.plist" % s for s in A.STEMS]
    + ["click.wav", "snd_diceroll.caf", "snd_increase_coin.caf", "snd_keep.mp3", "addingCoin.mp3",
       "music_main.mp3", "casino_ambience_vegas_paris_casino.mp3"]
    + ["fonts/LiberationSans-Regular.ttf", "fonts/Quicksand-Bold.ttf"]
)
FULL_SCREEN = ["Play_play_bg", "Play_play_te", "Pause_mask", "Main_bg0"] + ["inst_txt_%d" % n for n in range(1, 7)]


def setUpModule():
    A.require_assets()


class Names(unittest.TestCase):
    def test_every_loaded_name_exists(self):
        wanted = [A.picture_file(n) for n in PICTURES] + OTHER_FILES
        missing = [n for n in wanted if not os.path.isfile(A.asset_path(n))]
        self.assertEqual(missing, [])

    def test_manifest_matches_folder(self):
        listed = A.manifest()
        self.assertEqual(len(listed), len(set(listed)), "manifest repeats a name")
        on_disk = set()
        for root, _, files in os.walk(A.ASSET_DIR):
            for f in files:
                rel = os.path.relpath(os.path.join(root, f), A.ASSET_DIR)
                if rel != "manifest.txt":
                    on_disk.add(rel)
        self.assertEqual(sorted(on_disk - set(listed)), [], "files not in the manifest")
        self.assertEqual(sorted(set(listed) - on_disk), [], "manifest names missing files")
        self.assertTrue(set(A.picture_file(n) for n in PICTURES) | set(OTHER_FILES) <= set(listed))


class Pictures(unittest.TestCase):
    def test_pictures_decode_and_are_not_empty(self):
        for name in PICTURES:
            with self.subTest(name=name):
                a = A.alpha(A.picture_file(name))
                self.assertGreater(a.size, 0)
                self.assertGreater(int(a.max()), 0, "picture is fully transparent")

    def test_sizes_the_screens_rely_on(self):
        for name in FULL_SCREEN:
            with self.subTest(name=name):
                self.assertEqual(A.picture_size(name), (A.SCREEN_W, A.SCREEN_H))
        self.assertEqual(A.load_png("blocks.png").get_width(), 32)
        self.assertEqual(A.load_png("blocks.png").get_height(), 32)
        # pressed and normal pictures of one button are the same size
        for a, b in (("Play_btn_pause1", "Play_btn_pause2"), ("Play_btn_cancel roll1", "Play_btn_cancel roll2"),
                     ("Play_btn_throw dice1", "Play_btn_throw dice2"), ("Main_btn_play1", "Main_btn_play2"),
                     ("Pause_btn_resume1", "Pause_btn_resume2"), ("Pause_btn_stay1", "Pause_btn_stay2"),
                     ("Notice_btn_ok1", "Notice_btn_ok2"), ("Button_plain1", "Button_plain2"),
                     ("Pause_btn_main menu1", "Pause_btn_main menu2"),
                     ("Main_btn_music_on", "Main_btn_music_off"), ("Main_btn_Sound_on", "Main_btn_Sound_off")):
            with self.subTest(button=a):
                self.assertEqual(A.picture_size(a), A.picture_size(b))

    def test_pressed_buttons_look_pressed(self):
        # the pressed picture is visibly darker than the normal one
        for n in ("Play_btn_pause", "Play_btn_cancel roll", "Play_btn_throw dice", "Main_btn_play",
                  "Main_btn_HIGH SCORES", "Main_btn_MORE GAMES", "Pause_btn_main menu", "Pause_btn_resume"):
            with self.subTest(button=n):
                up = A.rgba(A.picture_file(n + "1"))
                down = A.rgba(A.picture_file(n + "2"))

                def brightness(img):
                    mask = img[..., 3] > 0.5
                    return float(img[..., :3].mean(axis=2)[mask].mean())
                self.assertLess(brightness(down), brightness(up) * 0.9)

    def test_felt_lets_highlights_through(self):
        # the felt is drawn above the highlights: inside every area it must be
        # mostly clear, with only its printed lines and words opaque
        import numpy as np
        a = A.alpha(A.picture_file("Play_Bet")).astype(float) / 255
        K, T = A.felt_edges()
        h, w = a.shape
        xs = K + np.arange(w) + 0.5
        ys = T - np.arange(h) - 0.5
        for stem in A.STEMS:
            with self.subTest(area=stem):
                inside = A.raster(A.area_on_screen(stem), xs, ys)
                clear = float((a[inside] < 0.2).mean())
                self.assertGreater(clear, 0.6, "felt hides %.0f%% of the area" % (100 * (1 - clear)))


class Fonts(unittest.TestCase):
    def test_fonts_are_truetype_with_their_licences(self):
        for name in ("LiberationSans-Regular", "Quicksand-Bold"):
            with self.subTest(font=name):
                with open(A.asset_path("fonts/%s.ttf" % name), "rb") as f:
                    self.assertIn(f.read(4), (b"\x00\x01\x00\x00", b"true", b"OTTO"))
                with open(A.asset_path("fonts/%s.copyright" % name), encoding="utf-8") as f:
                    self.assertIn("Open Font License", f.read())


if __name__ == "__main__":
    unittest.main()


def premultiplied(name):
    """The picture's pixels as cairo holds them (premultiplied, as the engine draws them), (h, w, 4)."""
    s = A.load_png(name)
    s.flush()
    h, w = s.get_height(), s.get_width()
    return np.frombuffer(s.get_data(), dtype=np.uint8).reshape(h, s.get_stride())[:, :w * 4].reshape(h, w, 4)


class Atlas(unittest.TestCase):
    """atlas.txt and its pages: every picture the game loads, each exactly as in its own file."""

    @classmethod
    def setUpClass(cls):
        cls.pages, cls.pictures = [], {}
        with open(A.asset_path("atlas.txt")) as f:
            for line in f:
                if line.startswith("page "):
                    _, file, w, h = line.split()
                    cls.pages.append((file, int(w), int(h)))
                elif line.startswith("picture "):
                    fields = line.rstrip("\n").split(" ", 6)
                    cls.pictures.setdefault(fields[6], []).append(tuple(int(v) for v in fields[1:6]))

    def test_every_picture_once_and_inside_its_page(self):
        wanted = {A.picture_file(n) for n in PICTURES} | {"blocks.png"}
        self.assertEqual(sorted(wanted - set(self.pictures)), [], "pictures not in the index")
        for name, records in self.pictures.items():
            with self.subTest(name=name):
                self.assertEqual(len(records), 1)
                page, x, y, w, h = records[0]
                file, pw, ph = self.pages[page]
                self.assertEqual(A.load_png(name).get_width(), w)
                self.assertEqual(A.load_png(name).get_height(), h)
                if file == name:
                    self.assertEqual((x, y, w, h), (0, 0, pw, ph))
                else:
                    self.assertTrue(x >= 1 and y >= 1 and x + w + 1 <= pw and y + h + 1 <= ph)
        self.assertLessEqual(sum(1 for f, _, _ in self.pages if f.startswith("atlas-")), 2)

    def test_page_pixels_are_the_files_with_their_edges_repeated_around_them(self):
        pages = {}
        used = {}
        for name, [(page, x, y, w, h)] in self.pictures.items():
            file = self.pages[page][0]
            if file == name:
                continue
            with self.subTest(name=name):
                if file not in pages:
                    pages[file] = premultiplied(file)
                    used[file] = np.zeros(pages[file].shape[:2], dtype=np.int32)
                padded = np.pad(premultiplied(name), ((1, 1), (1, 1), (0, 0)), mode="edge")
                region = pages[file][y - 1:y + h + 1, x - 1:x + w + 1]
                self.assertTrue(np.array_equal(region, padded), "page region differs from the file")
                used[file][y - 1:y + h + 1, x - 1:x + w + 1] += 1
        for file, count in used.items():
            self.assertLessEqual(int(count.max()), 1, "%s: bordered pictures overlap" % file)
