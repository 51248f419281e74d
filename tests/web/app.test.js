// app.test.js - the site as an installed app in headless Chromium with a persistent profile (an
// incognito-like context always reports itself as not installable): installability, the
// manifest's icons, the storage and wake-lock requests, the full-screen control, an offline reload
// that plays a roll, and a new version taking over at a load and never under a running game.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const h = require('./harness');

const WHOLE_GAME = fs.readFileSync(path.join(h.ROOT, 'tests/game/scripts/whole_game.txt'), 'utf8');

// A copy of the site in a folder of its own, served from 127.0.0.1 (the copy can be changed under
// the server). `stop` closes every connection, as a network gone would.
async function servedCopy(name) {
  const root = path.join(h.tempDir(name), 'site');
  fs.cpSync(h.WEB_DIR, root, { recursive: true });
  const site = await h.serve(root, 0);
  const stop = () => {
    site.server.close();
    site.server.closeAllConnections();
  };
  return { root, url: site.url, stop };
}

// Polls an asynchronous test in the page (waitForFunction takes a promise for true).
async function until(page, fn, arg, timeout = 60000) {
  const end = Date.now() + timeout;
  while (!(await page.evaluate(fn, arg))) {
    if (Date.now() > end) throw new Error(`timed out: ${fn}`);
    await page.waitForTimeout(200);
  }
}

// Waits until this version's worker controls the page and has stored the whole set.
async function offlineReady(page) {
  await until(page, async () => {
    if (!navigator.serviceWorker.controller) return false;
    const cache = await caches.open('craps-' + window.crapsSite.version);
    return !!(await cache.match('.complete'));
  });
}

test('installable: no installability errors, the icons load, storage persistence and the wake lock are asked for, full screen on a tap',
  async () => {
    const copy = await servedCopy('install');
    const context = await h.launchPersistent(h.tempDir('profile'));
    try {
      const page = context.pages()[0];
      await page.addInitScript(() => {
        window.persistCalls = 0;
        const persist = navigator.storage.persist.bind(navigator.storage);
        navigator.storage.persist = () => { window.persistCalls++; return persist(); };
      });
      const cdp = await context.newCDPSession(page);
      await cdp.send('Browser.grantPermissions', { permissions: ['wakeLockScreen'] }).catch(() => {});
      const errors = h.watchErrors(page);
      // The table straight away: a script of one tap on Play, then frames at the table.
      await page.goto(h.scriptUrl(copy.url, { size: '1024x768', script: 'seconds 4.5\ntap 221 200\n', frames: 100000 }));
      await offlineReady(page);

      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const manifest = await cdp.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, []);
      const parsed = JSON.parse(manifest.data);
      assert.equal(parsed.orientation, 'landscape');
      assert.ok(['fullscreen', 'standalone'].includes(parsed.display));
      const purposes = parsed.icons.map((i) => `${i.sizes} ${i.purpose}`).sort();
      assert.deepEqual(purposes, ['192x192 any', '512x512 any', '512x512 maskable']);
      const icons = await page.evaluate(async (list) => Promise.all(list.map(async (icon) => {
        const res = await fetch(new URL(icon.src, location.href));
        const bitmap = await createImageBitmap(await res.blob());
        return { sizes: icon.sizes, status: res.status, size: `${bitmap.width}x${bitmap.height}` };
      })), parsed.icons);
      for (const icon of icons) assert.deepEqual(icon, { sizes: icon.sizes, status: 200, size: icon.sizes });

      assert.equal(await page.evaluate(() => window.persistCalls), 1, 'persistent storage is asked for once');
      assert.equal(await page.evaluate(() => window.crapsApp.persist.asked), true);

      await page.waitForFunction(() => window.crapsApp.tableShown, null, { timeout: 30000 });
      await page.waitForFunction(() => window.crapsApp.wakeLock !== null, null, { timeout: 10000 });
      const wake = await page.evaluate(() => window.crapsApp.wakeLock);
      assert.ok(wake === 'held' || wake === 'unsupported' || wake.startsWith('refused'), wake);

      // The box fills a 1024x768 page: the full-screen control is the pause panel's, not the page's.
      assert.equal(await page.locator('#fullscreen').isVisible(), false, 'nothing of the page over the box');
      const finger = new h.Finger(page);
      const at = async (image) => {
        const n = h.find(await h.scene(page), (x) => x.image === image && x.visible);
        assert.ok(n, `${image} shown`);
        return n.world;
      };
      await finger.tap(...(await at('Play_btn_pause1-ipad.png')));
      await h.frames(page, 5);
      await finger.tap(...(await at('Pause_btn_fullscreen1-ipad.png')));
      await page.waitForFunction(() => !!document.fullscreenElement, null, { timeout: 10000 });
      await h.frames(page, 5);
      assert.equal(h.shown(await h.scene(page), 'Pause_btn_fullscreen1-ipad.png'), false, 'gone once full screen');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
      copy.stop();
    }
  });

test('offline: after a first visit, a reload with the server stopped reaches the table and plays a roll', async () => {
  const copy = await servedCopy('offline');
  const context = await h.launchPersistent(h.tempDir('profile'));
  try {
    const { page } = await h.open(context, copy.url);
    await offlineReady(page);
    copy.stop();
    const errors = h.watchErrors(page);
    await page.goto(h.scriptUrl(copy.url, { seed: 3, size: '1024x768', speed: 8, script: WHOLE_GAME }));
    await page.waitForFunction(() => window.crapsState.done, null, { timeout: 90000, polling: 100 });
    const end = await h.scene(page);
    assert.equal(h.runningLayer(end), 'PlayLayer');
    const [left, right] = h.dice(end);
    assert.ok(left >= 1 && left <= 6 && right >= 1 && right <= 6, `the dice show faces: ${left} ${right}`);
    assert.equal(h.bankroll(end), 19975, 'the whole game\'s roll, settled');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    copy.stop();
  }
});

// Another version of the site in `root`: its module renamed by a changed content, and the page and
// the worker carrying a new version key. Returns { version, module }.
function writeNewVersion(root) {
  const html = fs.readFileSync(path.join(root, 'index.html'), 'utf8');
  const sw = fs.readFileSync(path.join(root, 'sw.js'), 'utf8');
  const oldVersion = /"version": "([0-9a-f]+)"/.exec(html)[1];
  const oldModule = /src="(index\.[0-9a-f]{12}\.js)"/.exec(html)[1];
  const body = fs.readFileSync(path.join(root, oldModule), 'utf8') + '\n// another build\n';
  const hash = crypto.createHash('sha256').update(body).digest('hex').slice(0, 12);
  const module = `index.${hash}.js`, version = crypto.createHash('sha256').update(oldVersion + hash).digest('hex').slice(0, 12);
  fs.writeFileSync(path.join(root, module), body);
  const swap = (text) => text.split(oldVersion).join(version).split(oldModule).join(module);
  fs.writeFileSync(path.join(root, 'index.html'), swap(html));
  fs.writeFileSync(path.join(root, 'sw.js'), swap(sw));
  for (const f of ['index.html', 'sw.js']) for (const z of ['.gz', '.br']) fs.rmSync(path.join(root, f + z));
  return { oldVersion, oldModule, version, module };
}

test('a new version installs in the background, takes over at the next load, and replaces the whole cache', async () => {
  const copy = await servedCopy('update');
  const context = await h.launchPersistent(h.tempDir('profile'));
  try {
    const { page } = await h.open(context, copy.url);
    await offlineReady(page);
    const v = writeNewVersion(copy.root);

    // The next load still runs the old version (its worker answers first) while the new one installs.
    await h.open(context, copy.url);
    assert.equal(await page.evaluate(() => window.crapsSite.version), v.oldVersion);
    await until(page, async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return !!(r && r.waiting);
    });
    await page.waitForTimeout(500);
    assert.equal(await page.evaluate(() => window.crapsSite.version), v.oldVersion, 'never under a running game');

    // The load after: the new version's page and module, and only its cache is left.
    const requested = [];
    page.on('request', (r) => requested.push(new URL(r.url()).pathname.slice(1)));
    await h.open(context, copy.url);
    assert.equal(await page.evaluate(() => window.crapsSite.version), v.version);
    await until(page, (key) => caches.keys().then((k) => k.length === 1 && k[0] === key), 'craps-' + v.version);
    assert.ok(requested.includes(v.module), `the new module is loaded: ${requested}`);
    assert.ok(!requested.includes(v.oldModule), 'the old module is not');

    copy.stop();  // and the new version is what an offline load gets
    await h.open(context, copy.url);
    assert.equal(await page.evaluate(() => window.crapsSite.version), v.version);
  } finally {
    await context.close();
    copy.stop();
  }
});
