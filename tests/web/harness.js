// harness.js - what the browser tests share: the page served from 127.0.0.1, Debian's Chromium
// headless with WebGL through SwiftShader, real touch events through the DevTools protocol, scene
// dump queries and a small PNG reader for the native screenshots.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { chromium } = require('playwright-core');
const { serve } = require('../../hosts/web/serve.js');

const ROOT = path.resolve(__dirname, '../..');
const WEB_DIR = process.env.CRAPS_WEB_DIR || path.join(ROOT, 'build-web/hosts/web/site');
const HEADLESS_BIN = process.env.CRAPS_HEADLESS_BIN || path.join(ROOT, 'build/hosts/headless/craps-headless');
// The package's real executable: /usr/bin/chromium is a shell wrapper that adds flags of its own.
const CHROMIUM = process.env.CRAPS_CHROMIUM || '/usr/lib/chromium/chromium';
const ARGS = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--no-sandbox', '--disable-gpu-vsync',
  '--autoplay-policy=no-user-gesture-required'];
const VIEW = { width: 1024, height: 768 };

async function launch() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: ARGS });
}

async function launchPersistent(userDataDir, options) {
  return chromium.launchPersistentContext(userDataDir, {
    executablePath: CHROMIUM, headless: true, args: ARGS, viewport: VIEW, hasTouch: true, ...options,
  });
}

// Console errors and uncaught exceptions of a page, for the "no error" checks.
function watchErrors(page) {
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => errors.push(`exception: ${e.message}`));
  return errors;
}

async function open(context, url) {
  const page = context.pages()[0] || (await context.newPage());
  const errors = watchErrors(page);
  await page.goto(url);
  await page.waitForFunction(() => window.crapsState && window.crapsState.firstFrameAt > 0, null, { timeout: 30000 });
  return { page, errors };
}

/** The page's address for a test that is not about loading: the game starts at the table, past the
 * splash and the menu (players' addresses keep both). */
function atTable(url) {
  return url + (url.includes('?') ? '&' : '?') + 'start=table';
}

/** Waits until a page opened at atTable's address shows the table, then `settle` frames more. */
async function tableShown(page, settle) {
  await page.waitForFunction(() => (JSON.parse(window.crapsScene()).children || [])
    .some((c) => c.type === 'Layer' && c.class === 'PlayLayer'), null, { timeout: 30000, polling: 50 });
  await frames(page, settle);
}

/** A script's text as the page's address parameter. */
function scriptUrl(base, params) {
  return base + '?' + new URLSearchParams(params).toString();
}

// --- touches: real touch events through the DevTools protocol, in scene points -------------------

class Finger {
  constructor(page) {
    this.page = page;
    this.cdp = null;
  }
  async session() {
    if (!this.cdp) this.cdp = await this.page.context().newCDPSession(this.page);
    return this.cdp;
  }
  // Scene points (origin bottom-left) to page pixels; the canvas fills the page in these tests.
  static toPage(x, y, id = 0) {
    return { x, y: VIEW.height - y, id, radiusX: 4, radiusY: 4, force: 1 };
  }
  async send(type, points) {
    const cdp = await this.session();
    await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  }
  async down(x, y) { await this.send('touchStart', [Finger.toPage(x, y)]); }
  async move(x, y) { await this.send('touchMove', [Finger.toPage(x, y)]); }
  async up() { await this.send('touchEnd', []); }
  async tap(x, y) {
    await this.down(x, y);
    await this.page.waitForTimeout(60);
    await this.up();
  }
}

// --- scene dumps ---------------------------------------------------------------------------------

async function scene(page) {
  return JSON.parse(await page.evaluate(() => window.crapsScene()));
}

function* nodes(node) {
  yield node;
  for (const c of node.children || []) yield* nodes(c);
}

function find(root, test) {
  for (const n of nodes(root)) if (test(n)) return n;
  return null;
}

/** The bankroll as the table's label shows it (the table's one label of digits). */
function bankroll(root) {
  const label = find(root, (n) => n.type === 'Label' && /^-?\d+$/.test(n.text || ''));
  return label ? Number(label.text) : null;
}

/** The faces the dice show (the table's die sprites, tags 27 and 28). */
function dice(root) {
  return [27, 28].map((tag) => {
    const die = find(root, (n) => n.tag === tag);
    const m = die && /Play_Dice(\d)_/.exec(die.image || '');
    return m ? Number(m[1]) : null;
  });
}

function shown(root, image) {
  const n = find(root, (x) => x.image === image);
  return !!(n && n.visible);
}

function runningLayer(root) {
  const layer = (root.children || []).find((c) => c.type === 'Layer');
  return layer ? layer.class : null;
}

// --- native runs and pictures ----------------------------------------------------------------------

function tempDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `craps-web-${name}-`));
}

/** Decodes an 8-bit RGB, RGBA or palette PNG (what the engine and the asset generator write) into RGBA bytes. */
function readPng(file) {
  const data = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, type = 0, palette = null, alphas = null;
  const idat = [];
  while (at < data.length) {
    const len = data.readUInt32BE(at), kind = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + len);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || ![2, 3, 6].includes(body[9])) throw new Error(`${file}: unsupported PNG`);
      type = body[9];
    } else if (kind === 'IDAT') idat.push(body);
    else if (kind === 'PLTE') palette = body;
    else if (kind === 'tRNS') alphas = body;
    at += 12 + len;
  }
  const bpp = type === 6 ? 4 : type === 2 ? 3 : 1, stride = width * bpp;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride), line = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let v = src[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = v & 255;
    }
    for (let x = 0; x < width && type === 3; ++x) {
      const k = line[x];
      palette.copy(out, (y * width + x) * 4, k * 3, k * 3 + 3);
      out[(y * width + x) * 4 + 3] = alphas && k < alphas.length ? alphas[k] : 255;
    }
    for (let x = 0; x < width && type !== 3; ++x) {
      out[(y * width + x) * 4] = line[x * bpp];
      out[(y * width + x) * 4 + 1] = line[x * bpp + 1];
      out[(y * width + x) * 4 + 2] = line[x * bpp + 2];
      out[(y * width + x) * 4 + 3] = bpp === 4 ? line[x * bpp + 3] : 255;
    }
    [prev, line] = [line, prev];
  }
  return { width, height, rgba: out };
}

/** Per-channel differences of two RGBA pictures of one size (alpha ignored). */
function compare(a, b) {
  if (a.width !== b.width || a.height !== b.height) throw new Error(`sizes differ: ${a.width}x${a.height} vs ${b.width}x${b.height}`);
  let sum = 0, worst = 0, off = 0;
  const n = a.width * a.height;
  for (let i = 0; i < n; ++i) {
    let px = 0;
    for (let c = 0; c < 3; ++c) px = Math.max(px, Math.abs(a.rgba[i * 4 + c] - b.rgba[i * 4 + c]));
    sum += px;
    worst = Math.max(worst, px);
    if (px > 16) ++off;
  }
  return { mean: sum / n, worst, offFraction: off / n };
}

// Waits until the page has run `n` more frames of game time (1/60 s each): what a step of the game
// needs, however fast the machine draws.
async function frames(page, n) {
  const start = await page.evaluate(() => window.crapsState.frames);
  await page.waitForFunction((end) => window.crapsState.frames >= end, start + n, { timeout: 60000 });
}

module.exports = {
  ROOT, WEB_DIR, HEADLESS_BIN, VIEW, serve, launch, launchPersistent, open, watchErrors, atTable, tableShown, scriptUrl,
  Finger,
  frames, scene, nodes, find, bankroll, dice, shown, runningLayer, tempDir, readPng, compare,
};
