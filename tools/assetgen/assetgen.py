#!/usr/bin/python3
"""Generates every asset of the game into one flat folder.

    assetgen.py --out DIR [--jobs N] [--sox PATH] [--lame PATH] [--optipng PATH]
    assetgen.py --out DIR --review REVIEW_DIR

The first form draws the pictures, writes the shape files, synthesises the
sounds, copies the fonts into DIR/fonts, packs the pictures into atlas pages
with their index (atlas.py) and last writes DIR/manifest.txt,
one generated file per line (relative to DIR). A run that fails leaves no
manifest behind, so nothing mistakes a half-written folder for a good one.
Files that the previous run's manifest lists and this run no longer makes
are removed.

The second form reads an already generated DIR and writes review pictures
(a contact sheet of every picture, the table with its geometry drawn over
it, and the screens put together) into REVIEW_DIR.

The work is split into independent jobs run by a process pool.
"""

import argparse
import multiprocessing
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import paint  # noqa: E402  (sets up fonts before any other module draws)


def _jobs():
    import art_instructions as I
    import art_menus as M
    import art_pages as G
    import art_pieces as D
    import art_table as T
    import layout as L
    import shapes as S
    import sounds as A

    jobs = []

    def add(fn, args, names):
        jobs.append((fn, args, names))

    # sounds first: they take longest
    for name in ("music_main.mp3", "casino_ambience_vegas_paris_casino.mp3", "snd_diceroll.caf",
                 "snd_increase_coin.caf", "snd_keep.mp3", "addingCoin.mp3", "click.wav"):
        add(A.make, (name, "@sox", "@lame"), [name])
    add(T.play_bg, (), ["Play_play_bg-ipad.png"])
    add(M.main_bg, (), ["Main_bg0-ipad.png"])
    add(T.play_te, (), ["Play_play_te-ipad.png"])
    add(T.felt, (), ["Play_Bet-ipad.png"])
    for stem in L.STEMS:
        add(T.highlight, (stem,), ["%s-ipad.png" % stem])
        add(S.shape_file, (stem,), ["%s-ipad.plist" % stem])
    add(T.bankroll, (), ["Play_bankroll-ipad.png"])
    add(T.rack_bg, (), ["Play_Bet buttons_ba-ipad.png"])
    add(T.to_bet, (), ["Play_to bet-ipad.png"])
    add(T.puck, (True,), ["Play_ON-ipad.png"])
    add(T.puck, (False,), ["Play_OFF-ipad.png"])
    add(T.throw_marker, (), ["Play_Bet_round-ipad.png"])
    add(T.pause_button, (False,), ["Play_btn_pause1-ipad.png"])
    add(T.pause_button, (True,), ["Play_btn_pause2-ipad.png"])
    add(T.roll_buttons, (), ["Play_btn_%s%d-ipad.png" % (b, n) for b in ("throw dice", "cancel roll")
                             for n in (1, 2)])
    add(T.blocks, (), ["blocks.png"])
    add(T.rebet_button, (), ["Play_btn_rebet1-ipad.png", "Play_btn_rebet2-ipad.png"])
    add(T.pause_overlay, (), ["Pause_mask-ipad.png", "Pause_ba-ipad.png"]
        + ["Pause_btn_%s%d-ipad.png" % (b, n) for b in ("main menu", "resume", "stay", "fullscreen")
                                         for n in (1, 2)]
        + ["Pause_btn_fast_off-ipad.png", "Pause_btn_fast_on-ipad.png"])
    add(T.notice, (), ["Notice_ba-ipad.png", "Notice_btn_ok1-ipad.png", "Notice_btn_ok2-ipad.png"])
    add(T.plain_button, (), ["Button_plain1-ipad.png", "Button_plain2-ipad.png"])
    for d in D.DENOMINATIONS:
        add(D.chip, (d,), ["Play_Bet button_%d-ipad.png" % d])
        add(D.chip_stack, (d,), ["Play_Bet button_%d_1-ipad.png" % d])
    for face in range(1, 7):
        add(D.die_rest, (face, True), ["Play_Dice%d_on-ipad.png" % face])
        add(D.die_rest, (face, False), ["Play_Dice%d_off-ipad.png" % face])
    for frame in range(1, 11):
        add(D.die_tumble, (frame,), ["Play_Dice_ani%d-ipad.png" % frame])
    add(M.main_text, (), ["Main_text-ipad.png"])
    add(M.main_dice, (), ["Main_Dice-ipad.png"])
    add(M.icon, (), ["icons/craps-table.png", "icons/craps-table-512.png"])
    add(M.menu_buttons, (), ["Main_btn_%s%d-ipad.png" % (b, n) for b in ("play", "HIGH SCORES", "MORE GAMES")
                             for n in (1, 2)] + ["Main_btn_INSTRUCTION1-ipad.png"])
    add(M.switches, (), ["Main_btn_%s_%s-ipad.png" % (b, s) for b in ("music", "Sound") for s in ("on", "off")])
    add(M.dialog, (), ["dlg_bk-ipad.png", "dlg_bk2-ipad.png", "dlg_btn_bet-ipad.png", "dlg_bubble-ipad.png"])
    for n in range(1, 7):
        add(I.page, (n,), ["inst_txt_%d-ipad.png" % n])
    add(G.scores_panel, (), ["Scores_ba-ipad.png"])
    add(G.stats_panel, (), ["Stats_ba-ipad.png"])
    add(G.stats_pieces, (), ["Stats_tile-ipad.png", "Stats_tile_made-ipad.png", "Page_pixel-ipad.png"])
    add(G.statistics_button, (), ["Pause_btn_statistics1-ipad.png", "Pause_btn_statistics2-ipad.png"])
    add(I.arrow, (), ["inst_arrow-ipad.png"])
    add(I.buttons, (), ["inst_btn_done-ipad.png", "inst_btn_next-ipad.png"])
    return jobs


_TOOLS = {}


def _run(job):
    fn, args, names = job
    args = tuple(_TOOLS.get(a, a) if isinstance(a, str) else a for a in args)
    fn(_TOOLS["@out"], *args)
    missing = [n for n in names if not os.path.isfile(os.path.join(_TOOLS["@out"], n))]
    if missing:
        raise RuntimeError("%s did not write %s" % (fn.__name__, ", ".join(missing)))
    return names


def _optimise(args):
    optipng, path = args
    subprocess.run([optipng, "-quiet", "-o2", "-strip", "all", path], check=True)


def _init(tools, scale=1):
    import paint
    _TOOLS.update(tools)
    paint.set_scale(scale)


# The folder of the pictures drawn at twice the pixels (same names, same sizes in points), for
# screens that draw the game at 1.5 times the design size or more.
HIGH_DENSITY = "2x"


def _pictures_at_2x(ctx, jobs_n, out, tools, jobs):
    """Draws every picture the game shows again at 2 pixels per point into out/2x and packs them
    into pages there; returns the files written (relative to out). Only the pages and their index
    stay: the game reads its 2x pictures from the pages alone."""
    import atlas

    folder = os.path.join(out, HIGH_DENSITY)
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    pictures = [j for j in jobs if all(n.endswith(".png") and "/" not in n for n in j[2])]
    tools = dict(tools, **{"@out": folder})
    with ctx.Pool(jobs_n, initializer=_init, initargs=(tools, 2)) as pool:
        drawn = [n for names in pool.imap_unordered(_run, pictures) for n in names]
    kept = atlas.pack(folder, drawn)
    with open(os.path.join(folder, atlas.INDEX)) as f:
        kept += [line[len("page "):].rsplit(None, 2)[0] for line in f if line.startswith("page ")]
    kept = sorted(set(kept))
    for name in set(drawn) - set(kept):
        os.remove(os.path.join(folder, name))
    return [HIGH_DENSITY + "/" + n for n in kept]


def generate(out, jobs_n, sox, lame, optipng):
    import atlas
    import fonts

    start = time.monotonic()
    os.makedirs(out, exist_ok=True)
    manifest = os.path.join(out, "manifest.txt")
    previous = []
    if os.path.exists(manifest):
        with open(manifest) as f:
            previous = [line.strip() for line in f if line.strip()]
        os.remove(manifest)
    tools = {"@out": out, "@sox": sox, "@lame": lame}
    jobs = _jobs()
    ctx = multiprocessing.get_context("fork")
    with ctx.Pool(jobs_n, initializer=_init, initargs=(tools,)) as pool:
        written = [n for names in pool.imap_unordered(_run, jobs) for n in names]
    # the game's pictures (icons/ holds the desktop entry's icon, which the game never draws)
    written += atlas.pack(out, [n for n in written if n.endswith(".png") and "/" not in n])
    written += _pictures_at_2x(ctx, jobs_n, out, tools, jobs)
    # Both sets' pages recompressed losslessly, the largest first so that the pool ends together.
    pages = [os.path.join(out, n) for n in atlas.page_files(out)]
    pages += [os.path.join(out, HIGH_DENSITY, n) for n in atlas.page_files(os.path.join(out, HIGH_DENSITY))]
    pages.sort(key=os.path.getsize, reverse=True)
    with ctx.Pool(jobs_n) as pool:
        list(pool.imap_unordered(_optimise, [(optipng, p) for p in pages]))
    written += fonts.copy_fonts(out)
    if len(set(written)) != len(written):
        raise SystemExit("assetgen: a file is written twice")
    # files an earlier run made that this one no longer makes
    for name in set(previous) - set(written):
        path = os.path.join(out, name)
        if os.path.isfile(path):
            os.remove(path)
    tmp = manifest + ".tmp"
    with open(tmp, "w") as f:
        f.write("\n".join(sorted(written)) + "\n")
    os.replace(tmp, manifest)
    print("assetgen: %d files in %s (%.1f s)" % (len(written), out, time.monotonic() - start))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--out", required=True, help="asset folder")
    ap.add_argument("--jobs", type=int, default=0, help="worker processes (default: all cores)")
    ap.add_argument("--sox", default=shutil.which("sox") or "sox")
    ap.add_argument("--lame", default=shutil.which("lame") or "lame")
    ap.add_argument("--optipng", default=shutil.which("optipng") or "optipng")
    ap.add_argument("--review", metavar="DIR", help="write review pictures of --out into DIR")
    a = ap.parse_args()
    work = tempfile.mkdtemp(prefix="assetgen-")
    try:
        paint.use_fonts(work)
        if a.review:
            import review
            review.write_all(a.out, a.review)
        else:
            generate(os.path.abspath(a.out), a.jobs or os.cpu_count() or 2, a.sox, a.lame, a.optipng)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
