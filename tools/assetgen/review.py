"""Review pictures of a generated asset folder, for people to look at:

  contact-sheet.png   every picture on a checkerboard, with its file name
  table-debug.png     the table with each area's outline (read back from its
                      shape file), anchor and sprite position, the picture
                      frames, the bet spots and the other fixed places
  screen-*.png        the screens put together the way the game places
                      their pictures (table, roll, dialog, pause, menu and
                      the six instruction pages)
  sounds.png          waveform and spectrogram of every sound, the loops
                      drawn twice in a row so that the join shows

Everything is read from the folder itself (pictures and shape files), so the
pictures show what the game will load.
"""

import math
import os
import plistlib
import shutil
import subprocess
import tempfile
import wave

import cairo
import numpy as np

import layout as L
import paint as P

W, H = L.SCREEN_W, L.SCREEN_H


class Screen:
    """A 1024 x 768 design screen that places pictures the way the game's
    engine does: position in y-up points, anchor point, scale, rotation."""

    def __init__(self, assets):
        self.assets = assets
        self.surface, self.c = P.new(W, H)
        self.c.set_source_rgb(0, 0, 0)
        self.c.paint()
        self._cache = {}

    def image(self, name):
        if name not in self._cache:
            path = os.path.join(self.assets, name if name.endswith(".png") else name + "-ipad.png")
            self._cache[name] = cairo.ImageSurface.create_from_png(path)
        return self._cache[name]

    def size(self, name):
        img = self.image(name)
        return img.get_width(), img.get_height()

    def draw(self, name, x, y, anchor=(0.5, 0.5), scale=(1.0, 1.0), rotation=0.0, alpha=1.0):
        img = self.image(name)
        w, h = img.get_width(), img.get_height()
        c = self.c
        c.save()
        c.translate(x, H - y)
        if rotation:
            c.rotate(math.radians(rotation))
        c.scale(scale[0], scale[1])
        c.set_source_surface(img, -anchor[0] * w, -(1 - anchor[1]) * h)
        c.paint_with_alpha(alpha)
        c.restore()

    def label(self, text, x, y, size, role="round", color=(1, 1, 1), anchor=(0.5, 0.5)):
        c = self.c
        lines = text.split("\n")
        P.font(c, role, size)
        fe = c.font_extents()
        widths = [c.text_extents(s).x_advance for s in lines]
        bw, bh = max(widths), fe[2] * len(lines)
        top = (H - y) - (1 - anchor[1]) * bh
        for i, (s, lw) in enumerate(zip(lines, widths)):
            left = x - anchor[0] * bw + (bw - lw) / 2
            c.move_to(left, top + fe[0] + i * fe[2])
            P.set_color(c, color)
            c.show_text(s)

    def save(self, path):
        P.save(self.surface, path)


def _table(scr, highlight=None, stacks=(), pending=None, puck=None):
    scr.draw("Play_play_bg", W / 2, H / 2)
    scr.draw("Play_play_te", W / 2, H / 2)
    bw, bh = scr.size("Play_bankroll")
    bank = (bw * 0.5 + 20, 768 - (bh * 0.5 + 3))
    scr.draw("Play_bankroll", *bank)
    if highlight:
        for stem in ([highlight] if isinstance(highlight, str) else highlight):
            scr.draw(stem, *L.sprite_position(stem), anchor=_anchor_from_file(scr.assets, stem))
    scr.draw("Play_Bet", W / 2, H / 2)
    scr.draw("Play_Bet buttons_ba", 512 - 40, 30)
    scr.draw("Play_to bet", 512 + 225, 384 - 349)
    if puck:
        scr.draw("Play_ON", *L.spot(puck))
    else:
        scr.draw("Play_OFF", W * 0.25, H * 0.87)
    pw, ph = scr.size("Play_btn_pause1")
    scr.draw("Play_btn_pause1", W - 10 - 0.5 * pw, H - (0.5 * ph + 10))
    return bank


def _rack(scr):
    widths = [scr.size("Play_Bet button_%d" % d)[0] for d in L.DENOMINATIONS]
    for d, (x, y) in zip(L.DENOMINATIONS, L.rack_positions(widths)):
        scr.draw("Play_Bet button_%d" % d, x, y)


def _anchor_from_file(assets, stem):
    with open(os.path.join(assets, stem + "-ipad.plist"), "rb") as f:
        body = plistlib.load(f)["bodies"][stem + "-ipad"]
    return _pt(body["anchorpoint"])


def _pt(s):
    x, y = s.strip("{}").split(",")
    return float(x), float(y)


def _shape(assets, stem):
    with open(os.path.join(assets, stem + "-ipad.plist"), "rb") as f:
        body = plistlib.load(f)["bodies"][stem + "-ipad"]
    polys = []
    for fx in body["fixtures"]:
        for poly in fx.get("polygons", []):
            polys.append([_pt(p) for p in poly])
    return _pt(body["anchorpoint"]), polys


def screen_table(assets, path):
    scr = Screen(assets)
    bank = _table(scr, highlight="Field", puck="rec6")
    scr.label("19365", bank[0] + 40, bank[1] + 4, 20)
    _rack(scr)
    for stem, name in (("passline", "Play_Bet button_25"), ("Field", "Play_Bet button_50_1"),
                       ("rec8", "Play_Bet button_100"), ("9to1", "Play_Bet button_5_1"),
                       ("9to1_1", "Play_Bet button_5"), ("7to1", "Play_Bet button_1_1"),
                       ("Big6", "Play_Bet button_25_1"), ("Big8", "Play_Bet button_75"),
                       ("Come", "Play_Bet button_500_1"), ("Dontcomebar", "Play_Bet button_1000"),
                       ("CE", "Play_Bet button_5000_1"), ("Seuen", "Play_Bet button_5")):
        scr.draw(name, *L.spot(stem))
    scr.draw("Play_Bet button_100_1", 737, 30)
    scr.draw("Play_Bet button_25_1", 128, 492)
    scr.draw("Play_Dice4_on", 80, 610)
    scr.draw("Play_Dice5_on", 120, 610)
    scr.save(path)


def screen_roll(assets, path):
    scr = Screen(assets)
    bank = _table(scr, puck="rec9")
    scr.label("20000", bank[0] + 40, bank[1] + 4, 20)
    scr.draw("Play_Bet_round", W / 2, 100)
    w, h = scr.size("Play_btn_cancel roll1")
    scr.draw("Play_btn_cancel roll1", w / 2 + 20, h / 2 + 10)
    w, h = scr.size("Play_btn_throw dice1")
    scr.draw("Play_btn_throw dice2", W - (w / 2 + 20), h / 2 + 10)
    scr.draw("Play_Dice3_off", 492, 100)
    scr.draw("Play_Dice6_off", 532, 100)
    for i, (x, y, s) in enumerate(((440, 360, 1.5), (520, 330, 1.5), (640, 420, 1.2), (690, 440, 1.2),
                                   (300, 520, 1.0))):
        scr.draw("Play_Dice_ani%d" % (i * 2 + 1), x, y, scale=(s, s))
    scr.draw("Play_Bet button_25", *L.spot("passline"))
    scr.save(path)


DIALOG_SAMPLE = ("PASS LINE", "Exist Bets", "Pass Line Bets - $25.", "Pays - $25 (1 to 1)",
                 "A hard 6 roll (where both dice show a3) wins \n this bet. An easy 6 roll (where both "
                 "dice are not a3)\n or a roll of 7 loses this bet. Other rolls do not \n affect this bet.")


def screen_dialog(assets, path):
    scr = Screen(assets)
    bank = _table(scr)
    scr.label("20000", bank[0] + 40, bank[1] + 4, 20)
    _rack(scr)
    scr.draw("Play_Bet button_25", *L.spot("passline"))
    for (dx, dy), (bx, by), rot in (((300, 300), (460, 180), 0), ((740, 490), (580, 540), 180)):
        scr.draw("dlg_bubble", bx, by, rotation=rot)
        w, h = scr.size("dlg_bk")
        scr.draw("dlg_bk", dx, dy)
        F = 20
        title, head, bet, pays, rule = DIALOG_SAMPLE
        scr.label(title, dx, dy + h / 2 - 22, F, color=(1, 1, 1))
        scr.label(head, dx - w / 2 + 10, dy + h / 2 - 75, F * 4 / 5, color=(0, 0, 0), anchor=(0, 0.5))
        strip_y = dy + h / 2 - 120
        scr.draw("dlg_bk2", dx, strip_y, scale=(1.3, 1.3))
        scr.draw("dlg_btn_bet", dx - w / 2 + 40, strip_y)
        scr.label(bet, dx - w / 2 + 85, strip_y + 10, F * 2 / 3, color=(0, 0, 0), anchor=(0, 0.5))
        scr.label(pays, dx - w / 2 + 85, strip_y - 10, F * 2 / 3, role="sans-regular", color=(0, 0, 0),
                  anchor=(0, 0.5))
        info_y = dy + h / 2 - 175
        scr.label("Roll Info", dx - w / 2 + 10, info_y, F * 4 / 5, color=(0, 0, 0), anchor=(0, 0.5))
        scr.draw("dlg_bk2", dx, info_y - 60, scale=(1.3, 1.3))
        scr.label(rule, dx, info_y - 60, F * 2 / 3, role="sans-regular", color=(0, 0, 0))
        scr.label("Action", dx - w / 2 + 10, dy + h / 2 - 300, F * 4 / 5, color=(0, 0, 0), anchor=(0, 0.5))
        scr.draw("dlg_bk2", dx, dy + h / 2 - 350, scale=(1.3, 1.3))
        scr.label("Remove Bets", dx, dy + h / 2 - 350, F * 4 / 5, color=(0, 0, 1))
    scr.save(path)


def screen_pause(assets, path):
    scr = Screen(assets)
    bank = _table(scr)
    scr.label("20000", bank[0] + 40, bank[1] + 4, 20)
    _rack(scr)
    scr.draw("Pause_mask", W / 2, H / 2)
    scr.draw("Pause_ba", W / 2, H / 2)
    scr.draw("Pause_btn_main menu1", W / 2, H / 2 + 20)
    scr.draw("Pause_btn_resume2", W / 2, H / 2 - 100)
    scr.save(path)


def screen_menu(assets, path):
    scr = Screen(assets)
    scr.draw("Main_bg0", W / 2, H / 2)
    scr.draw("Main_text", W / 2, H / 2 + 170)
    scr.draw("Main_Dice", W / 2, H / 2 - 100)
    pw = scr.size("Main_btn_play1")[0]
    play_x = W / 3 - pw * 0.5
    scr.draw("Main_btn_play1", play_x, 200)
    mw = scr.size("Main_btn_MORE GAMES1")[0]
    scr.draw("Main_btn_MORE GAMES1", 2 * W / 3 + mw * 0.5, 80)
    scr.draw("Main_btn_HIGH SCORES2", W / 2, 80)
    scr.draw("Main_btn_INSTRUCTION1", play_x, 80)
    scr.draw("Main_btn_music_on", 825, H - 60, scale=(0.55, 0.55))
    scr.draw("Main_btn_Sound_off", 930, H - 60, scale=(0.55, 0.55))
    scr.save(path)


INSTRUCTION_BUTTONS = {1: ((-182, 26), (178, 26)), 2: ((-202, 86), (193, 86)), 3: ((-202, 61), (201, 61)),
                       4: ((-202, 51), (201, 51)), 5: ((-202, 66), (201, 66)), 6: ((-202, 86), None)}


def screen_instruction(assets, path, page):
    scr = Screen(assets)
    scr.draw("Play_play_bg", W / 2, H / 2)
    scr.draw("Play_play_te", W / 2, H / 2)
    bw, bh = scr.size("Play_bankroll")
    bank = (bw / 2 + 20, 768 - (bh / 2 + 3))
    scr.draw("Play_bankroll", *bank)
    scr.label("20000", bank[0] + 40, bank[1] + 4, 20)
    scr.draw("Play_Bet", W / 2, H / 2)
    scr.draw("Play_Bet buttons_ba", 512 - 40, 30)
    scr.draw("Play_to bet", 512 + 225, 384 - 349)
    pw, ph = scr.size("Play_btn_pause1")
    scr.draw("Play_btn_pause1", W - 10 - pw / 2, H - 5 - ph / 2)
    _rack(scr)
    scr.draw("inst_txt_%d" % page, W / 2, H / 2)
    if page == 2:
        scr.draw("inst_arrow", W / 2, 120)
    done, nxt = INSTRUCTION_BUTTONS[page]
    scr.draw("inst_btn_done", 512 + done[0], 384 + done[1])
    if nxt:
        scr.draw("inst_btn_next", 512 + nxt[0], 384 + nxt[1])
    scr.save(path)


def table_debug(assets, path):
    scr = Screen(assets)
    _table(scr, highlight=L.STEMS)
    _rack(scr)
    c = scr.c
    hues = [(1, 0.3, 0.3), (0.3, 0.8, 1), (1, 0.85, 0.2), (0.6, 1, 0.4), (1, 0.5, 1), (0.4, 0.6, 1)]
    # felt frame and dice walls
    c.set_line_width(1.5)
    c.set_source_rgba(1, 1, 1, 0.9)
    c.rectangle(L.FELT_K, H - L.FELT_T, L.FELT_W, L.FELT_H)
    c.stroke()
    c.set_dash([4, 4])
    c.set_source_rgba(1, 0.55, 0, 0.9)
    c.rectangle(0, H - 700, 990, 630)
    c.stroke()
    c.arc(512, H, L.THROW_RING_RADIUS, math.pi, 2 * math.pi)
    c.stroke()
    c.set_dash([])
    for i, stem in enumerate(L.STEMS):
        col = hues[i % len(hues)]
        anchor, polys = _shape(assets, stem)
        sx, sy = L.sprite_position(stem)
        iw, ih = scr.size(stem)
        # picture frame as the engine places it
        c.set_dash([3, 3])
        c.set_line_width(1)
        c.set_source_rgba(*col, 0.6)
        c.rectangle(sx - anchor[0] * iw, H - (sy + (1 - anchor[1]) * ih), iw, ih)
        c.stroke()
        c.set_dash([])
        for poly in polys:
            P.polygon(c, [(sx + x, H - (sy + y)) for x, y in poly])
            c.set_source_rgba(*col, 0.18)
            c.fill_preserve()
            c.set_source_rgba(*col, 1)
            c.set_line_width(1.2)
            c.stroke()
        # sprite position (= anchor point on screen) and a line to the spot
        spx, spy = L.spot(stem)
        c.move_to(sx, H - sy)
        c.line_to(spx, H - spy)
        c.set_source_rgba(*col, 0.8)
        c.set_line_width(1)
        c.stroke()
        c.arc(sx, H - sy, 3.5, 0, 2 * math.pi)
        c.set_source_rgba(1, 1, 0, 1)
        c.fill()
        c.arc(spx, H - spy, 6, 0, 2 * math.pi)
        c.set_source_rgba(1, 0.1, 0.1, 1)
        c.set_line_width(2)
        c.stroke()
        P.text(c, stem, spx, H - spy - 11, 10, (1, 1, 1), role="sans", outline=((0, 0, 0, 0.8), 2.5))
    for name, ((x, y), r) in L.FIXED_PLACES.items():
        c.rectangle(x - 4, H - y - 4, 8, 8)
        c.set_source_rgba(0, 1, 1, 1)
        c.fill()
        c.arc(x, H - y, r, 0, 2 * math.pi)
        c.set_line_width(1)
        c.stroke()
        P.text(c, name, x, H - y + r + 8, 10, (0, 1, 1), role="sans", outline=((0, 0, 0, 0.8), 2.5))
    # legend
    c.rectangle(560, 6, 456, 54)
    c.set_source_rgba(0, 0, 0, 0.65)
    c.fill()
    for i, (txt, col) in enumerate((("yellow dot: area sprite position (= anchor point on screen)", (1, 1, 0)),
                                    ("red ring: bet spot from the felt size; fill: shape polygons", (1, 0.3, 0.3)),
                                    ("dashes: picture frames, dice walls, throw ring; cyan: fixed places",
                                     (0, 1, 1)))):
        P.text(c, txt, 568, 20 + i * 16, 11, col, role="sans", align="left")
    scr.save(path)


def contact_sheet(assets, path):
    names = sorted(n for n in os.listdir(assets) if n.endswith(".png") and not n.startswith("atlas-"))
    cell_w, cell_h, cols = 200, 170, 8
    rows = (len(names) + cols - 1) // cols
    s, c = P.new(cell_w * cols, cell_h * rows + 40)
    c.set_source_rgb(0.16, 0.16, 0.18)
    c.paint()
    P.text(c, "%d pictures in %s" % (len(names), assets), 12, 20, 15, (1, 1, 1), role="sans", align="left")
    for i, name in enumerate(names):
        x0, y0 = (i % cols) * cell_w, 40 + (i // cols) * cell_h
        img = cairo.ImageSurface.create_from_png(os.path.join(assets, name))
        w, h = img.get_width(), img.get_height()
        box_w, box_h = cell_w - 16, cell_h - 40
        # checkerboard under transparent pictures
        for yy in range(0, box_h, 8):
            for xx in range(0, box_w, 8):
                c.rectangle(x0 + 8 + xx, y0 + 6 + yy, 8, 8)
                v = 0.42 if (xx // 8 + yy // 8) % 2 else 0.55
                c.set_source_rgb(v, v, v)
                c.fill()
        k = min(1.0, box_w / w, box_h / h)
        c.save()
        c.translate(x0 + 8 + (box_w - w * k) / 2, y0 + 6 + (box_h - h * k) / 2)
        c.scale(k, k)
        c.set_source_surface(img, 0, 0)
        c.get_source().set_filter(cairo.FILTER_GOOD)
        c.paint()
        c.restore()
        label = name.replace("-ipad.png", "")
        P.text(c, label, x0 + cell_w / 2, y0 + cell_h - 24, 11, (1, 1, 1), role="sans")
        P.text(c, "%dx%d" % (w, h), x0 + cell_w / 2, y0 + cell_h - 11, 10, (0.7, 0.7, 0.7), role="sans-regular")
    P.save(s, path)


def _decode(path):
    """Samples (n, channels) in -1..1 and rate, via sox (lame for MP3)."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "x.wav")
        if path.endswith(".mp3"):
            subprocess.run([shutil.which("lame") or "lame", "--silent", "--decode", path, wav], check=True)
        else:
            subprocess.run([shutil.which("sox") or "sox", "-q", path, "-b", "16", "-e", "signed-integer", wav],
                           check=True)
        with wave.open(wav) as w:
            x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float) / 32768
            return x.reshape(-1, w.getnchannels()), w.getframerate()


def sounds_sheet(assets, path):
    names = sorted(n for n in os.listdir(assets) if n.endswith((".wav", ".caf", ".mp3")))
    row_h, width = 150, 1200
    s, c = P.new(width, row_h * len(names) + 10)
    c.set_source_rgb(0.1, 0.1, 0.12)
    c.paint()
    for i, name in enumerate(names):
        x, rate = _decode(os.path.join(assets, name))
        loop = len(x) / rate > 3
        mono = x.mean(axis=1)
        if loop:
            mono = np.concatenate([mono, mono])
        y0 = 10 + i * row_h
        peak = np.max(np.abs(x))
        P.text(c, "%s  %.2f s  peak %.1f dBFS%s" % (name, len(x) / rate, 20 * np.log10(max(peak, 1e-9)),
                                                     "  (drawn twice)" if loop else ""),
               10, y0 + 8, 12, (1, 1, 1), role="sans", align="left")
        # waveform, min and max per column
        cols = width - 20
        edges = np.linspace(0, len(mono), cols + 1).astype(int)
        mid, amp = y0 + 50, 34
        for k in range(cols):
            seg = mono[edges[k]:max(edges[k] + 1, edges[k + 1])]
            c.move_to(10 + k + 0.5, mid - seg.max() * amp)
            c.line_to(10 + k + 0.5, mid - seg.min() * amp + 0.5)
        c.set_source_rgb(0.4, 0.85, 0.5)
        c.set_line_width(1)
        c.stroke()
        for lvl in (-3, 0):
            v = 10 ** (lvl / 20) * amp
            c.set_source_rgba(1, 0.3, 0.3, 0.5 if lvl == -3 else 0.25)
            c.rectangle(10, mid - v, cols, 0.7)
            c.rectangle(10, mid + v, cols, 0.7)
            c.fill()
        if loop:
            c.set_source_rgba(1, 1, 0, 0.8)
            c.rectangle(10 + cols / 2, y0 + 14, 1, 72)
            c.fill()
        # spectrogram
        n_fft = 1024
        hop = max(1, len(mono) // cols)
        frames = [mono[j:j + n_fft] for j in range(0, max(1, len(mono) - n_fft), hop)][:cols]
        if frames and len(frames[0]) == n_fft:
            spec = np.abs(np.fft.rfft(np.array(frames) * np.hanning(n_fft), axis=1))
            db = np.clip((20 * np.log10(spec + 1e-9) + 90) / 90, 0, 1)
            rows = 50
            bins = np.geomspace(2, n_fft // 2, rows + 1).astype(int)
            img = np.zeros((rows, len(frames), 4))
            for r in range(rows):
                band = db[:, bins[r]:max(bins[r] + 1, bins[r + 1])].max(axis=1)
                img[rows - 1 - r, :, 0] = band ** 1.5
                img[rows - 1 - r, :, 1] = band ** 3
                img[rows - 1 - r, :, 2] = 0.3 * band
                img[rows - 1 - r, :, 3] = 1
            c.save()
            c.translate(10, y0 + 90)
            c.scale(cols / len(frames), 1)
            c.set_source_surface(P.from_array(img), 0, 0)
            c.paint()
            c.restore()
    P.save(s, path)


def write_all(assets, folder):
    os.makedirs(folder, exist_ok=True)
    contact_sheet(assets, os.path.join(folder, "contact-sheet.png"))
    table_debug(assets, os.path.join(folder, "table-debug.png"))
    screen_table(assets, os.path.join(folder, "screen-table.png"))
    screen_roll(assets, os.path.join(folder, "screen-roll.png"))
    screen_dialog(assets, os.path.join(folder, "screen-dialog.png"))
    screen_pause(assets, os.path.join(folder, "screen-pause.png"))
    screen_menu(assets, os.path.join(folder, "screen-menu.png"))
    for page in range(1, 7):
        screen_instruction(assets, os.path.join(folder, "screen-instructions-%d.png" % page), page)
    sounds_sheet(assets, os.path.join(folder, "sounds.png"))
    print("assetgen: review pictures in %s" % folder)
