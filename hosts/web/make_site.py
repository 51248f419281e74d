#!/usr/bin/env python3
"""Writes the web build's site: one folder with only what the page needs, ready for any static host.

    make_site.py BUILD_DIR PACKAGE_DIR SW_TEMPLATE OUT_DIR [BROTLI]

BUILD_DIR holds the linked page (index.html, index.js, index.wasm, index.data); PACKAGE_DIR is
package_assets.py's output (data/atlas.txt, pictures/, sounds/, icon.png). OUT_DIR gets:

  index.html              the page (revalidated on every load)
  manifest.webmanifest    the web app manifest (revalidated)
  sw.js                   the service worker, its version key and file list filled in (revalidated)
  index.HASH.js, .wasm, .data, pictures/SCALEx/NAME.HASH.webp, sounds/NAME.HASH.mp3 (.wav),
  icons/NAME.HASH.png
                          named by their content: a host may let browsers keep them for ever

and beside every file a gzip (-9) and a brotli copy (NAME.gz, NAME.br) for hosts that serve
precompressed files. The page finds the renamed files through `crapsSite` (written into
index.html): the module's locateFile maps index.wasm and index.data, pictures.js streams the
pictures (pages: {scale: [[file, address(, drawn layer's address)], ...]}) and page.js the streamed sounds (sounds: {path
the program plays: address}). The version key is a hash of everything the site holds, so any change makes a new one.
The folder is written afresh each time.
"""
import gzip
import hashlib
import io
import json
import os
import shutil
import subprocess
import sys

import cairo

THEME = "#0c6630"       # the felt of the icon's tile
BACKGROUND = "#000000"  # the loading screen's black
MARKER = "<!-- site -->"


def digest(data):
    return hashlib.sha256(data).hexdigest()[:12]


class Site:
    def __init__(self, out):
        self.out = out
        self.files = {}  # site path -> bytes

    def add(self, path, data):
        self.files[path] = data
        return path

    def add_hashed(self, path, data):
        stem, ext = os.path.splitext(path)
        return self.add("%s.%s%s" % (stem, digest(data), ext), data)

    def write(self, brotli):
        for path, data in sorted(self.files.items()):
            target = os.path.join(self.out, path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(data)
            with open(target + ".gz", "wb") as f:
                f.write(gzip.compress(data, 9, mtime=0))
            subprocess.run([brotli, "-q", "11", "-f", "-o", target + ".br", target], check=True)


def icon_png(source, size, maskable=False, opaque=False):
    """The icon at `size` pixels. A maskable icon fills its square with the theme colour and keeps
    the tile inside the central circle every mask leaves; a touch icon is opaque."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    c = cairo.Context(surface)
    if maskable or opaque:
        c.set_source_rgb(*[int(THEME[i:i + 2], 16) / 255 for i in (1, 3, 5)])
        c.paint()
    inner = size * (0.72 if maskable else 1.0)
    k = inner / source.get_width()
    c.translate((size - inner) / 2, (size - inner) / 2)
    c.scale(k, k)
    c.set_source_surface(source, 0, 0)
    c.get_source().set_filter(cairo.FILTER_BEST)
    c.paint()
    surface.flush()
    buf = io.BytesIO()
    surface.write_to_png(buf)
    return buf.getvalue()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    build, package, sw_template, out = sys.argv[1:5]
    brotli = sys.argv[5] if len(sys.argv) > 5 else shutil.which("brotli") or "brotli"
    site = Site(out + ".tmp")

    files = {name: site.add_hashed(name, read(os.path.join(build, name))) for name in ("index.wasm", "index.data")}
    script = site.add_hashed("index.js", read(os.path.join(build, "index.js")))
    # The pages in the index's order: the page streams them in it (the splash's come first).
    # Each set in a folder of its own (pictures/1x/, and pictures/2x/ where the assets have one),
    # named as the engine knows the page (the 2x pages lie in the asset folder's 2x/).
    pages = {}
    for scale, index, folder, prefix in (("1", "atlas.txt", "pictures", ""),
                                         ("2", "2x/atlas.txt", "pictures@2x", "2x/")):
        if not os.path.isfile(os.path.join(package, "data", index)):
            continue
        with open(os.path.join(package, "data", index)) as f:
            order = [line[len("page "):].rsplit(None, 2)[0] for line in f if line.startswith("page ")]
        pages[scale] = []
        for name in order:
            # A background's lossless drawn layer, where it has one, follows its lossy picture.
            entry = [prefix + name]
            for suffix in (".webp", ".over.webp"):
                path = os.path.join(package, folder, name[:-4] + suffix)
                if suffix == ".webp" or os.path.isfile(path):
                    entry.append(site.add_hashed("pictures/%sx/%s%s" % (scale, name[:-4], suffix), read(path)))
            pages[scale].append(entry)

    # The streamed sounds, by the path the program plays them at.
    sounds = {}
    sound_dir = os.path.join(package, "sounds")
    for name in sorted(os.listdir(sound_dir)) if os.path.isdir(sound_dir) else []:
        sounds["/assets/" + name] = site.add_hashed("sounds/" + name, read(os.path.join(sound_dir, name)))

    source = cairo.ImageSurface.create_from_png(os.path.join(package, "icon.png"))
    icons = {
        "192": site.add_hashed("icons/icon-192.png", icon_png(source, 192)),
        "512": site.add_hashed("icons/icon-512.png", icon_png(source, 512)),
        "maskable": site.add_hashed("icons/icon-maskable-512.png", icon_png(source, 512, maskable=True)),
        "touch": site.add_hashed("icons/touch-icon-180.png", icon_png(source, 180, opaque=True)),
        "small": site.add_hashed("icons/icon-32.png", icon_png(source, 32)),
    }
    manifest = {
        "name": "Craps Table",
        "short_name": "Craps",
        "description": "A casino craps table: bet, throw the dice, keep your bankroll.",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "display_override": ["fullscreen", "standalone"],
        "orientation": "landscape",
        "theme_color": THEME,
        "background_color": BACKGROUND,
        "icons": [
            {"src": icons["192"], "sizes": "192x192", "type": "image/png", "purpose": "any"},
            {"src": icons["512"], "sizes": "512x512", "type": "image/png", "purpose": "any"},
            {"src": icons["maskable"], "sizes": "512x512", "type": "image/png", "purpose": "maskable"},
        ],
    }
    site.add("manifest.webmanifest", (json.dumps(manifest, indent=1) + "\n").encode())

    # The version key covers every file; the page carries it so that the worker can tell a page of
    # its own version from another.
    html = read(os.path.join(build, "index.html")).decode()
    version = digest("".join(sorted(p + digest(d) for p, d in site.files.items())).encode() + html.encode())
    if MARKER not in html or 'src="index.js"' not in html:
        sys.exit("make_site: %s/index.html lacks the site marker or the module's script" % build)
    # The program and its data are asked for as the page's head is read, beside the script that
    # would ask for them only once it has arrived and run (one round trip and the script's download
    # sooner). The module's own requests (a fetch, an XMLHttpRequest: CORS mode, same-origin
    # credentials) then take the preloaded responses.
    preloads = ['<link rel="preload" href="%s" as="fetch" crossorigin>' % files[name]
                for name in ("index.wasm", "index.data")]
    head = "\n".join(preloads + [
        '<link rel="manifest" href="manifest.webmanifest">',
        '<link rel="icon" type="image/png" sizes="32x32" href="%s">' % icons["small"],
        '<link rel="apple-touch-icon" href="%s">' % icons["touch"],
        '<meta name="theme-color" content="%s">' % THEME,
        "<script>window.crapsSite = %s;</script>" % json.dumps(
            {"version": version, "files": files, "pages": pages, "sounds": sounds}, sort_keys=True),
    ])
    html = html.replace(MARKER, head).replace('src="index.js"', 'src="%s"' % script)
    site.add("index.html", html.encode())

    # What the worker stores: every file but the pictures and the installed app's icons (the
    # browser fetches those itself), and the pictures of the set the registering page uses.
    sets = {scale: sorted(address for entry in listed_pages for address in entry[1:])
            for scale, listed_pages in pages.items()}
    pictures = {a for addresses in sets.values() for a in addresses}
    core = sorted(p for p in site.files
                  if p not in pictures and p not in (icons["192"], icons["512"], icons["maskable"], icons["touch"]))
    listed = {"core": core, "sets": sets}
    sw = read(sw_template).decode()
    for key, value in (("VERSION", json.dumps(version)), ("FILES", json.dumps(listed, indent=1))):
        placeholder = "/* %s */ null" % key
        if placeholder not in sw:
            sys.exit("make_site: %s lacks %s" % (sw_template, placeholder))
        sw = sw.replace(placeholder, value)
    site.add("sw.js", sw.encode())

    shutil.rmtree(site.out, ignore_errors=True)
    site.write(brotli)
    shutil.rmtree(out, ignore_errors=True)
    os.rename(site.out, out)
    print("make_site: %s (version %s, %d files)" % (out, version, len(site.files)))


if __name__ == "__main__":
    main()
