// pictures.test.js - the streamed atlas pages in headless Chromium: the textures the page hands the
// renderer hold exactly the pixels the native build's decoder gives (the layered backgrounds: within
// the lossy measure); the loading screen's timeline
// waits for the pictures; the 1x set is what a 1x screen fetches.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const h = require('./harness');

let site;
before(async () => { site = await h.serve(h.WEB_DIR, 0); });
after(() => site && site.server.close());

// The engine's decoder: straight RGBA from the PNG, each colour premultiplied as (c * a + 127) / 255.
function premultiplied(png) {
  const out = Buffer.from(png.rgba);
  for (let i = 0; i < out.length; i += 4) {
    const a = out[i + 3];
    if (a === 255) continue;
    for (let c = 0; c < 3; ++c) out[i + c] = Math.floor((out[i + c] * a + 127) / 255);
  }
  return out;
}

// The backgrounds' lossy pictures under their lossless drawn layers: over the picture the mean
// difference from the drawing in a channel at most 2, and no channel off by more than 12.
const LAYERED = ['Main_bg0-ipad.png', 'Play_play_bg-ipad.png'];
const MEAN_OFF = 2, MOST_OFF = 12;

test('the streamed pages, decoded by the browser and uploaded a strip a frame, have the native decoder\'s pixels (the backgrounds within the lossy measure)', async () => {
  const browser = await h.launch();
  try {
    // Pages with transparent edges (the small pictures' page), a full-screen lossless one and the
    // layered backgrounds, at both densities.
    for (const [ratio, prefix, folder] of [[1, '', 'build/assets'], [2, '2x/', 'build/assets/2x']]) {
      const context = await browser.newContext({ viewport: h.VIEW, deviceScaleFactor: ratio });
      const page = await context.newPage();
      // The GL texture names the page hands the renderer, by page.
      await page.addInitScript(() => {
        window.handedOver = {};
        const wrap = setInterval(() => {
          if (!window.Module || !Module.crapsUploadPage) return;
          clearInterval(wrap);
          const upload = Module.crapsUploadPage;
          Module.crapsUploadPage = (name, w, hgt) => (window.handedOver[name] = upload(name, w, hgt));
        }, 1);
      });
      const errors = h.watchErrors(page);
      await page.goto(site.url);
      await page.waitForFunction((set) => Object.keys(window.handedOver).length === window.crapsSite.pages[set].length,
        String(ratio), { timeout: 60000 });
      // Only the backgrounds come with a drawn layer.
      const layered = await page.evaluate((set) => window.crapsSite.pages[set].filter((p) => p[2]).map((p) => p[0]),
        String(ratio));
      assert.deepEqual(layered.sort(), LAYERED.map((n) => prefix + n), `ratio ${ratio}: the layered pages`);
      for (const name of [prefix + 'atlas-0.png', prefix + 'inst_txt_1-ipad.png', ...layered]) {
        const got = await page.evaluate((file) => {
          const gl = GLctx, tex = GL.textures[window.handedOver[file]];
          const w = window.crapsPictures.pages[file].width, hgt = window.crapsPictures.pages[file].height;
          const fb = gl.createFramebuffer();
          gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
          gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, tex, 0);
          const px = new Uint8Array(w * hgt * 4);
          gl.readPixels(0, 0, w, hgt, gl.RGBA, gl.UNSIGNED_BYTE, px);
          gl.bindFramebuffer(gl.FRAMEBUFFER, null);
          gl.deleteFramebuffer(fb);
          let text = '';
          for (let i = 0; i < px.length; i += 0x8000) text += String.fromCharCode.apply(null, px.subarray(i, i + 0x8000));
          return { width: w, height: hgt, rgba: btoa(text) };
        }, name);
        const png = h.readPng(path.join(h.ROOT, folder, name.replace(/^2x\//, '')));
        assert.deepEqual([got.width, got.height], [png.width, png.height], name);
        const web = Buffer.from(got.rgba, 'base64'), native = premultiplied(png);
        let differing = 0, total = 0, most = 0;
        for (let i = 0; i < web.length; ++i) {
          const off = Math.abs(web[i] - native[i]);
          if (off) ++differing;
          total += off;
          most = Math.max(most, off);
        }
        if (layered.includes(name)) {
          const mean = total / web.length;
          assert.ok(mean <= MEAN_OFF && most <= MOST_OFF, `${name}: mean ${mean.toFixed(3)}, most ${most} off`);
          assert.equal(web.filter((_v, i) => i % 4 === 3 && web[i] !== 255).length, 0, `${name}: opaque`);
        } else {
          assert.equal(differing, 0, `${name}: bytes differing from the native decode`);
        }
      }
      assert.deepEqual(errors, [], `ratio ${ratio}`);
      await context.close();
    }
  } finally {
    await browser.close();
  }
});

test('a slow link: black until the splash\'s pictures are in, then the splash a second later; the 1x set only', async () => {
  const browser = await h.launch();
  try {
    const context = await browser.newContext({ viewport: h.VIEW });
    const page = await context.newPage();
    const fetched = [];
    page.on('request', (r) => fetched.push(new URL(r.url()).pathname));
    // Every picture held back until the test lets it go.
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await page.route(/\/pictures\//, async (route) => { await held; await route.continue(); });
    await page.goto(site.url);
    await page.waitForFunction(() => window.crapsState.frames >= 150, null, { timeout: 30000 });
    let s = await h.scene(page);
    assert.equal(h.find(s, (n) => n.type === 'Sprite'), null, 'nothing drawn while the pictures are out');
    const waited = await page.evaluate(() => window.crapsState.steps);
    release();
    await page.waitForFunction(() => window.crapsPictures.complete, null, { timeout: 30000 });
    // The splash appears one second (60 frames) after the pictures, not at the timeline's 1 s.
    await page.waitForFunction(() => JSON.parse(window.crapsScene()).children.some(function has(n) {
      return n.image === 'Main_bg0-ipad.png' || (n.children || []).some(has);
    }), null, { timeout: 30000, polling: 50 });
    // In game steps: a late browser frame runs the steps it owes, so frames drawn count fewer.
    const splashAt = await page.evaluate(() => window.crapsState.steps);
    assert.ok(splashAt >= waited + 60, `the splash at step ${splashAt}, the pictures after step ${waited}`);
    s = await h.scene(page);
    assert.ok(h.find(s, (n) => n.image === 'Main_text-ipad.png'), 'the whole splash at once');
    const pictures = fetched.filter((p) => p.includes('/pictures/'));
    assert.ok(pictures.length > 0 && pictures.every((p) => p.startsWith('/pictures/1x/')), pictures.join(' '));
  } finally {
    await browser.close();
  }
});

test('the picture set follows the screen\'s density: 1x at a pixel ratio of 1, 2x (and only 2x) at 2', async () => {
  const browser = await h.launch();
  try {
    for (const [ratio, set] of [[1, '1x'], [2, '2x']]) {
      const context = await browser.newContext({ viewport: h.VIEW, deviceScaleFactor: ratio });
      const page = await context.newPage();
      const fetched = [];
      page.on('request', (r) => fetched.push(new URL(r.url()).pathname));
      const errors = h.watchErrors(page);
      await page.goto(site.url);
      await page.waitForFunction(() => window.crapsPictures && window.crapsPictures.complete, null, { timeout: 60000 });
      await page.waitForFunction(() => window.crapsState.frames >= 280, null, { timeout: 60000 });
      const pictures = fetched.filter((p) => p.includes('/pictures/'));
      assert.ok(pictures.length > 0 && pictures.every((p) => p.startsWith(`/pictures/${set}/`)), `${ratio}: ${pictures.join(' ')}`);
      assert.equal(h.runningLayer(await h.scene(page)), 'MainMenuLayer', `${ratio}: the menu`);
      // Every page fetched was the one the engine drew from (it took each page's texture).
      const statuses = await page.evaluate(() => Object.values(window.crapsPictures.pages).map((p) => p.status));
      assert.ok(statuses.every((st) => st === 'uploaded'), `${ratio}: ${statuses}`);
      // The program and its data, asked for from the page's head, are fetched once: the module's
      // own requests took the preloaded responses.
      const module = fetched.filter((p) => /^\/index\.[0-9a-f]+\.(wasm|data)$/.test(p)).sort();
      assert.equal(module.length, 2, `${ratio}: ${module.join(' ')}`);
      assert.notEqual(module[0].split('.').pop(), module[1].split('.').pop(), `${ratio}: ${module.join(' ')}`);
      assert.deepEqual(errors, [], `ratio ${ratio}`);
      await context.close();
    }
  } finally {
    await browser.close();
  }
});

test('a page turned across the threshold switches the picture set and the labels\' raster, and back; the worker keeps the other set', async () => {
  const { chromium } = require('playwright-core');
  const context = await chromium.launchPersistentContext(h.tempDir('turned'), {
    executablePath: process.env.CRAPS_CHROMIUM || '/usr/lib/chromium/chromium', headless: true,
    args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--no-sandbox', '--disable-gpu-vsync'],
    viewport: { width: 768, height: 1024 }, deviceScaleFactor: 1.5, hasTouch: true,
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    const fetched = [];
    page.on('request', (r) => fetched.push(new URL(r.url()).pathname));
    const errors = h.watchErrors(page);
    await page.goto(site.url);
    await page.waitForFunction(() => window.crapsPictures && window.crapsPictures.complete, null, { timeout: 60000 });
    await page.waitForFunction(() => window.crapsState.frames >= 280 && window.crapsState.pictureSet, null, { timeout: 60000 });
    // Upright: a 768 x 576 box at 1.5 pixels a point is 1152 x 864 pixels, under 1.5 times the design.
    let state = await page.evaluate(() => ({ set: window.crapsState.pictureSet, scale: window.crapsState.labelScale }));
    assert.deepEqual(state, { set: '1', scale: 1.5 }, 'upright');
    assert.ok(fetched.filter((p) => p.includes('/pictures/')).every((p) => p.startsWith('/pictures/1x/')));
    await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: 60000 });

    // Turned: the box is 1024 x 768 CSS pixels, 1536 x 1152 pixels: the 2x set, labels at 2.
    await page.setViewportSize({ width: 1024, height: 768 });
    await page.waitForFunction(() => window.crapsState.pictureSet === '2', null, { timeout: 60000, polling: 50 });
    state = await page.evaluate(() => ({ set: window.crapsState.pictureSet, scale: window.crapsState.labelScale }));
    assert.deepEqual(state, { set: '2', scale: 2 }, 'turned');
    assert.ok(fetched.some((p) => p.startsWith('/pictures/2x/')), 'the 2x set was fetched');
    const kept = await page.evaluate(async () => {
      for (const key of await caches.keys()) {
        const cache = await caches.open(key);
        if ((await cache.keys()).some((r) => r.url.includes('/pictures/2x/'))) return true;
      }
      return false;
    });
    assert.ok(kept, 'the worker keeps the 2x set');
    assert.equal(h.runningLayer(await h.scene(page)), 'MainMenuLayer', 'the game played on');

    // Back upright: the 1x set again.
    await page.setViewportSize({ width: 768, height: 1024 });
    await page.waitForFunction(() => window.crapsState.pictureSet === '1', null, { timeout: 60000, polling: 50 });
    assert.equal(await page.evaluate(() => window.crapsState.labelScale), 1.5);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
