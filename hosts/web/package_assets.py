#!/usr/bin/env python3
"""Copies the generated assets into the folder the web page's data package is made from.

Browsers cannot decode CAF, so each .caf sound gets a .wav copy of the same samples (sox, as
the asset generator uses); the other files are copied as they are. The folder is written afresh
each time: usage: package_assets.py ASSET_DIR OUT_DIR SOX
"""
import os
import shutil
import subprocess
import sys


def main():
    src, out, sox = sys.argv[1:4]
    if not os.path.isfile(os.path.join(src, "manifest.txt")):
        sys.exit(f"package_assets: {src} holds no generated assets; build the native game first")
    tmp = out + ".tmp"
    shutil.rmtree(tmp, ignore_errors=True)
    for folder, dirs, files in os.walk(src):
        # The 2x pictures are not part of the first download (the page fetches them itself on a
        # high-density screen).
        if folder == src and "2x" in dirs:
            dirs.remove("2x")
        rel = os.path.relpath(folder, src)
        dest = os.path.normpath(os.path.join(tmp, rel))
        os.makedirs(dest, exist_ok=True)
        for name in files:
            path = os.path.join(folder, name)
            if name.lower().endswith(".caf"):
                wav = os.path.join(dest, name[:-4] + ".wav")
                subprocess.run([sox, "-q", path, "-t", "wav", "-e", "signed-integer", "-b", "16", wav], check=True)
            else:
                shutil.copy2(path, os.path.join(dest, name))
    shutil.rmtree(out, ignore_errors=True)
    os.rename(tmp, out)


if __name__ == "__main__":
    main()
