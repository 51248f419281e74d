#!/usr/bin/env python3
"""Copies what the page reads of the generated assets into the folders the site is made from.

    package_assets.py ASSET_DIR OUT_DIR SOX CWEBP LAME FONT_PYTHON SOURCE_DIR...

OUT_DIR/data holds what the data package carries (the module's file system at /assets): the
shape files, the atlas index, the sounds and the fonts. Browsers cannot decode CAF, so each .caf
sound gets a .wav copy of the same samples (sox, as the asset generator uses). The fonts are cut
down to the characters the game can draw (fontTools, run by FONT_PYTHON): printable ASCII and
Latin-1, common punctuation, and every other character the game's sources (SOURCE_DIR...) hold.

OUT_DIR/sounds holds the music and the ambience (STREAMED_SOUNDS), which nothing before the menu
plays, and the table's long effects (STREAMED_EFFECTS, WAV copies as the others): the page fetches
them after its first frame instead of waiting for them in the data package. The music and the
ambience are encoded again (lame) at the bit rates a loop under the game needs.

OUT_DIR/pictures holds the atlas pages the index names, as lossless WebP (cwebp: the same pixels
as the PNG pages in about a quarter fewer bytes; the browser decodes them): the page streams
them after its first frame. The separate pictures the pages were packed from are never read and are left out, as is
the desktop entry's icons (OUT_DIR/icon.png is the 512-pixel one, for the site's own icons) and the generator's
manifest. The folder is written afresh each time.

The full-screen backgrounds (LAYERED_PAGES) are a felt or wood texture with lines and text drawn
on it, which lossless WebP stores at great cost and lossy WebP alone blurs. Each becomes two files:
NAME.webp, the whole picture lossy, and NAME.over.webp, a lossless layer holding the original
pixels wherever the lossy picture is off by more than OVER_TOLERANCE in a channel (the drawn
lines and letters, mostly) and transparent elsewhere. The page puts the layer over the lossy
picture as it uploads the page, so no channel is off by more than OVER_TOLERANCE anywhere and
the mean difference stays well under one level (checked here against MEAN_TOLERANCE, and in the
browser by tests/web/pictures.test.js).
"""
import os
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

# Characters kept in the fonts besides those found in the sources: printable ASCII, Latin-1,
# dashes, quotes, bullet, ellipsis, euro and minus.
BASE_CHARACTERS = [(0x20, 0x7E), (0xA0, 0xFF), (0x2013, 0x2014), (0x2018, 0x201D), (0x2022, 0x2022),
                   (0x2026, 0x2026), (0x20AC, 0x20AC), (0x2212, 0x2212)]
SOURCE_SUFFIXES = (".cpp", ".h", ".txt", ".plist", ".json")
# The long sounds the first screens do not play (the menu's music, the table's ambience).
STREAMED_SOUNDS = ("music_main.mp3", "casino_ambience_vegas_paris_casino.mp3")
# The effects only the table plays that weigh most (the dice's rattle, the stacks' clink): half the
# data package's bytes once compressed, drawn by nothing.
STREAMED_EFFECTS = ("snd_diceroll.caf", "snd_increase_coin.caf")
# The music's and the ambience's bit rates on the site (joint stereo; lame picks the sample
# rate): the music keeps its highs (its content above 11 kHz, about -37 dB, nearly all of it at
# 96 kbit/s), the ambience has none to lose (-58 dB) at 64.
STREAMED_KBPS = {"music_main.mp3": 96, "casino_ambience_vegas_paris_casino.mp3": 64}
# The opaque full-screen pages stored as a lossy picture under a lossless drawn layer.
LAYERED_PAGES = ("Main_bg0-ipad.png", "Play_play_bg-ipad.png")
LOSSY_QUALITY = 90
OVER_TOLERANCE = 8   # the most a channel of the lossy picture may be off where no layer covers it
MEAN_TOLERANCE = 2.0  # the most the mean absolute difference over the picture's channels may be


def atlas_pages(src):
    """The page files the index in `src` names (a name may hold spaces: WIDTH and HEIGHT end it)."""
    with open(os.path.join(src, "atlas.txt")) as f:
        return [line[len("page "):].rsplit(None, 2)[0] for line in f if line.startswith("page ")]


def source_characters(folders):
    """Every character above ASCII that a source file of `folders` holds."""
    found = set()
    for top in folders:
        for folder, _dirs, files in os.walk(top):
            for name in files:
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                with open(os.path.join(folder, name), encoding="utf-8", errors="ignore") as f:
                    found.update(c for c in f.read() if ord(c) > 0x7E)
    return found


def unicodes(folders):
    codes = {c for lo, hi in BASE_CHARACTERS for c in range(lo, hi + 1)}
    codes.update(ord(c) for c in source_characters(folders))
    return ",".join("U+%04X" % c for c in sorted(codes))


def subset_font(python, src, dest, codes):
    # The outlines, metrics and kerning of the kept glyphs stay as they are, so text draws the
    # same pixels; a character outside the set draws the font's own missing-glyph box.
    subprocess.run([python, "-m", "fontTools.subset", src, "--output-file=" + dest, "--unicodes=" + codes,
                    "--notdef-outline", "--layout-features=*", "--legacy-kern"],
                   check=True, stderr=subprocess.DEVNULL)


def to_webp(cwebp, src, dest):
    # -exact keeps the colour under transparent pixels, so the decoded page is the PNG's, byte
    # for byte.
    subprocess.run([cwebp, "-quiet", "-lossless", "-z", "9", "-exact", "-metadata", "none", src, "-o", dest],
                   check=True)


def read_pam(path):
    """Width, height and RGBA bytes of a PAM file (dwebp -pam)."""
    with open(path, "rb") as f:
        data = f.read()
    end = data.index(b"ENDHDR\n") + len(b"ENDHDR\n")
    head = dict(line.split(b" ", 1) for line in data[:end].split(b"\n")[1:] if b" " in line)
    if int(head[b"DEPTH"]) != 4:
        raise ValueError(path + ": not RGBA")
    return int(head[b"WIDTH"]), int(head[b"HEIGHT"]), data[end:]


def decoded(dwebp, webp):
    pam = webp + ".pam"
    subprocess.run([dwebp, "-quiet", "-pam", webp, "-o", pam], check=True)
    try:
        return read_pam(pam)
    finally:
        os.remove(pam)


def to_layered_webp(cwebp, src, dest):
    """NAME.webp lossy with NAME.over.webp over it (see the module's text); False, writing nothing,
    for a picture that is not opaque (its pixels are then stored lossless)."""
    dwebp = os.path.join(os.path.dirname(cwebp), "dwebp")
    exact = dest + ".exact.webp"
    to_webp(cwebp, src, exact)
    try:
        width, height, original = decoded(dwebp, exact)
    finally:
        os.remove(exact)
    if original[3::4].count(255) != width * height:
        return False
    subprocess.run([cwebp, "-quiet", "-q", str(LOSSY_QUALITY), "-sharp_yuv", "-metadata", "none", src, "-o", dest],
                   check=True)
    lossy = decoded(dwebp, dest)[2]
    over = bytearray(len(original))
    total = 0
    for i in range(0, len(original), 4):
        d = [abs(original[i + c] - lossy[i + c]) for c in range(3)]
        if max(d) > OVER_TOLERANCE:
            over[i:i + 4] = original[i:i + 4]
        else:
            total += sum(d)
    mean = total / (len(original) * 0.75)
    if mean > MEAN_TOLERANCE:
        sys.exit("package_assets: %s is off by %.2f on average as lossy WebP" % (src, mean))
    pam = dest[:-5] + ".over.pam"
    with open(pam, "wb") as f:
        f.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (width, height))
        f.write(over)
    subprocess.run([cwebp, "-quiet", "-lossless", "-z", "9", "-metadata", "none", pam, "-o", dest[:-5] + ".over.webp"],
                   check=True)
    os.remove(pam)
    return True


def convert(cwebp, src, dest):
    if os.path.basename(src) in LAYERED_PAGES and to_layered_webp(cwebp, src, dest):
        return
    to_webp(cwebp, src, dest)


def main():
    src, out, sox, cwebp, lame, python = sys.argv[1:7]
    sources = sys.argv[7:]
    if not os.path.isfile(os.path.join(src, "manifest.txt")):
        sys.exit(f"package_assets: {src} holds no generated assets; build the native game first")
    pages = set(atlas_pages(src))
    codes = unicodes(sources)
    tmp = out + ".tmp"
    shutil.rmtree(tmp, ignore_errors=True)
    data, pictures = os.path.join(tmp, "data"), os.path.join(tmp, "pictures")
    sounds = os.path.join(tmp, "sounds")
    os.makedirs(sounds)
    os.makedirs(pictures)
    conversions = []
    # The 2x set (the asset build's 2x/ folder, for high-density screens): its index in the data,
    # its pages in pictures@2x/, streamed instead of the 1x ones where the screen wants them.
    high = os.path.join(src, "2x")
    if os.path.isfile(os.path.join(high, "atlas.txt")):
        os.makedirs(os.path.join(data, "2x"))
        os.makedirs(pictures + "@2x")
        shutil.copy2(os.path.join(high, "atlas.txt"), os.path.join(data, "2x", "atlas.txt"))
        for name in atlas_pages(high):
            conversions.append((os.path.join(high, name), os.path.join(pictures + "@2x", name[:-4] + ".webp")))
    for folder, dirs, files in os.walk(src):
        if folder == src and "2x" in dirs:
            dirs.remove("2x")
        rel = os.path.relpath(folder, src)
        if rel == "icons":
            continue
        dest = os.path.normpath(os.path.join(data, rel))
        os.makedirs(dest, exist_ok=True)
        for name in files:
            path = os.path.join(folder, name)
            low = name.lower()
            if rel == "." and name == "manifest.txt":
                continue
            if rel == "." and name in STREAMED_SOUNDS:
                subprocess.run([lame, "--silent", "--mp3input", "--noreplaygain", "-q", "2", "-m", "j",
                                "-b", str(STREAMED_KBPS[name]), path, os.path.join(sounds, name)], check=True)
                continue
            if low.endswith(".png"):
                if rel == "." and name in pages:
                    conversions.append((path, os.path.join(pictures, name[:-4] + ".webp")))
            elif low.endswith(".caf"):
                wav = os.path.join(sounds if rel == "." and name in STREAMED_EFFECTS else dest, name[:-4] + ".wav")
                subprocess.run([sox, "-q", path, "-t", "wav", "-e", "signed-integer", "-b", "16", wav], check=True)
            elif low.endswith(".ttf"):
                subset_font(python, path, os.path.join(dest, name), codes)
            else:
                shutil.copy2(path, os.path.join(dest, name))
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        list(pool.map(lambda c: convert(cwebp, *c), conversions))
    missing = {p for p in pages if not os.path.isfile(os.path.join(pictures, p[:-4] + ".webp"))}
    if missing:
        sys.exit("package_assets: the atlas index names pages that are missing: " + ", ".join(sorted(missing)))
    shutil.copy2(os.path.join(src, "icons", "craps-table-512.png"), os.path.join(tmp, "icon.png"))
    shutil.rmtree(out, ignore_errors=True)
    os.rename(tmp, out)


if __name__ == "__main__":
    main()
