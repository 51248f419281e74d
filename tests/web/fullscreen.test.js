// fullscreen.test.js - the page's full-screen control never lies over the game's box: on the border
// where the border has room for it, otherwise on the game's pause panel. At tablet sizes (the box
// fills the page) every button of the menu, the table, the dice up and the pause panel is the
// canvas's under a finger.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

let site;
before(async () => { site = await h.serve(h.WEB_DIR, 0); });
after(() => site && site.server.close());

// Every shown menu item of the scene with its centre in page (CSS) pixels.
async function shownItems(page) {
  const root = await h.scene(page);
  const fit = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const [vw, vh] = root.size;
  const items = [];
  (function walk(node, visible) {
    const seen = visible && node.visible !== false;
    if (seen && /^MenuItem/.test(node.type || '') && node.world) {
      items.push({
        image: node.image || node.class,
        x: fit.left + node.world[0] * fit.width / vw,
        y: fit.top + (vh - node.world[1]) * fit.height / vh,
      });
    }
    for (const c of node.children || []) walk(c, seen);
  })(root, true);
  return { items, root, fit, view: { width: vw, height: vh } };
}

async function expectAllOnCanvas(page, label) {
  const { items } = await shownItems(page);
  assert.ok(items.length > 0, `${label}: menu items shown`);
  const hits = await page.evaluate((points) => points.map((p) => {
    const e = document.elementFromPoint(p.x, p.y);
    return e ? e.id || e.tagName : 'nothing';
  }), items);
  items.forEach((item, i) => {
    assert.equal(hits[i], 'canvas', `${label}: ${item.image} at ${item.x.toFixed(0)},${item.y.toFixed(0)} is under ${hits[i]}`);
  });
  return items;
}

// A tap at a scene point of the box.
async function tapPoint(page, finger, x, y) {
  const { fit, view } = await shownItems(page);
  const px = fit.left + x * fit.width / view.width, py = fit.top + (view.height - y) * fit.height / view.height;
  await finger.send('touchStart', [{ x: px, y: py, id: 0, radiusX: 2, radiusY: 2, force: 1 }]);
  await page.waitForTimeout(50);
  await finger.send('touchEnd', []);
}

async function waitShown(page, image, timeout = 10000) {
  const end = Date.now() + timeout;
  while (!h.shown(await h.scene(page), image)) {
    if (Date.now() > end) throw new Error(`${image} never shown`);
    await page.waitForTimeout(50);
  }
}

async function tapImage(page, finger, image) {
  const root = await h.scene(page);
  const n = h.find(root, (x) => x.image === image && x.visible !== false);
  assert.ok(n, `${image} is shown`);
  await tapPoint(page, finger, n.world[0], n.world[1]);
}

for (const [w, hgt] of [[1024, 768], [1366, 1024]]) {
  test(`${w}x${hgt} at pixel ratio 2: nothing of the page over the game's buttons; full screen from the pause panel`, async () => {
    const browser = await h.launch();
    try {
      const context = await browser.newContext({ viewport: { width: w, height: hgt }, deviceScaleFactor: 2, hasTouch: true });
      const { page, errors } = await h.open(context, site.url);
      const finger = new h.Finger(page);
      await page.waitForFunction(() => window.crapsApp && window.crapsApp.shown, null, { timeout: 30000 });
      let root;
      // The menu takes taps 4.5 s into the game, as in the whole-game script.
      await page.waitForFunction(() => window.crapsState.frames >= 280, null, { timeout: 120000, polling: 50 });
      assert.equal(await page.locator('#fullscreen').isVisible(), false, 'no room on a border: not the page\'s');
      await expectAllOnCanvas(page, 'main menu');

      await tapImage(page, finger, 'Main_btn_play1-ipad.png');
      await page.waitForFunction(() => JSON.parse(window.crapsScene()).children.some((c) => c.class === 'PlayLayer'),
        null, { timeout: 15000, polling: 100 });
      await h.frames(page, 30);
      await expectAllOnCanvas(page, 'table');

      // The dice up: Throw (and Rebet's place beside it) at the lower right.
      root = await h.scene(page);
      const die = h.find(root, (n) => n.tag === 27);
      await tapPoint(page, finger, die.world[0], die.world[1]);
      await waitShown(page, 'Play_btn_throw dice1-ipad.png');
      await h.frames(page, 20);
      await expectAllOnCanvas(page, 'dice up');
      await tapImage(page, finger, 'Play_btn_cancel roll1-ipad.png');
      await h.frames(page, 20);

      await tapImage(page, finger, 'Play_btn_pause1-ipad.png');
      await h.frames(page, 10);
      const paused = await expectAllOnCanvas(page, 'paused');
      assert.ok(paused.some((i) => i.image === 'Pause_btn_fullscreen1-ipad.png'), 'the pause panel has the full-screen control');
      await tapImage(page, finger, 'Pause_btn_fullscreen1-ipad.png');
      await page.waitForFunction(() => !!document.fullscreenElement, null, { timeout: 10000 });
      await h.frames(page, 10);
      root = await h.scene(page);
      assert.equal(h.shown(root, 'Pause_btn_fullscreen1-ipad.png'), false, 'gone once full screen');
      assert.deepEqual(errors, []);
      await context.close();
    } finally {
      await browser.close();
    }
  });
}

test('a page with a border: the control on the border, clear of the box, and none on the pause panel', async () => {
  const browser = await h.launch();
  try {
    for (const [w, hgt] of [[1280, 768], [768, 1024]]) {
      const label = `${w}x${hgt}`;
      const context = await browser.newContext({ viewport: { width: w, height: hgt }, hasTouch: true });
      const { page, errors } = await h.open(context, site.url);
      await page.waitForFunction(() => window.crapsApp && window.crapsApp.shown, null, { timeout: 30000 });
      await page.waitForFunction(() => getComputedStyle(document.getElementById('fullscreen')).display === 'block',
        null, { timeout: 10000 });
      const rects = await page.evaluate(() => {
        const b = document.getElementById('fullscreen').getBoundingClientRect();
        const c = document.getElementById('canvas').getBoundingClientRect();
        return { b: [b.left, b.top, b.right, b.bottom], c: [c.left, c.top, c.right, c.bottom] };
      });
      const [bl, bt, br, bb] = rects.b, [cl, ct, cr, cb] = rects.c;
      assert.ok(br <= cl || bl >= cr || bb <= ct || bt >= cb, `${label}: the control ${rects.b} is off the box ${rects.c}`);
      assert.ok(bl >= 0 && bt >= 0 && br <= w && bb <= hgt, `${label}: inside the page`);
      // The menu takes taps 4.5 s into the game, as in the whole-game script.
      await page.waitForFunction(() => window.crapsState.frames >= 280, null, { timeout: 120000, polling: 50 });
      const finger = new h.Finger(page);
      await tapImage(page, finger, 'Main_btn_play1-ipad.png');
      await page.waitForFunction(() => JSON.parse(window.crapsScene()).children.some((c) => c.class === 'PlayLayer'),
        null, { timeout: 15000, polling: 100 });
      await h.frames(page, 20);
      await tapImage(page, finger, 'Play_btn_pause1-ipad.png');
      await h.frames(page, 10);
      const { items } = await shownItems(page);
      assert.ok(items.some((i) => i.image === 'Pause_btn_resume1-ipad.png'), `${label}: paused`);
      assert.ok(!items.some((i) => i.image === 'Pause_btn_fullscreen1-ipad.png'), `${label}: not on the pause panel`);
      assert.deepEqual(errors, [], label);
      await context.close();
    }
  } finally {
    await browser.close();
  }
});
