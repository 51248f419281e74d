"""The two fonts the game's labels use, copied from Debian font packages
with their copyright and licence files beside them.

The engine maps "Arial" to LiberationSans-Regular.ttf (same metrics) and
"Arial Rounded MT Bold" to Quicksand-Bold.ttf (a rounded bold sans).
"""

import os
import shutil

FONTS = [
    ("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
     "/usr/share/doc/fonts-liberation2/copyright", "LiberationSans-Regular"),
    ("/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
     "/usr/share/doc/fonts-quicksand/copyright", "Quicksand-Bold"),
]


def sources():
    return [p for f in FONTS for p in f[:2]]


def copy_fonts(out):
    folder = os.path.join(out, "fonts")
    os.makedirs(folder, exist_ok=True)
    written = []
    for ttf, licence, name in FONTS:
        for src in (ttf, licence):
            if not os.path.isfile(src):
                raise SystemExit("assetgen: %s is missing (see scripts/bootstrap)" % src)
        shutil.copyfile(ttf, os.path.join(folder, name + ".ttf"))
        shutil.copyfile(licence, os.path.join(folder, name + ".copyright"))
        written += ["fonts/%s.ttf" % name, "fonts/%s.copyright" % name]
    return written
