// window_shapes.test.js - the page at windows of other shapes than 4:3: the canvas is the game's
// layout box fitted into the page, the rest of the page is the border (with the "turn your
// device" line on an upright page), and a touch at a window point reaches the same box point as
// on the desktop (the table both read: tests/host/window_points.txt).
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const h = require('./harness');

let site;
before(async () => { site = await h.serve(h.WEB_DIR, 0); });
after(() => site && site.server.close());

function windowPoints() {
  const rows = [];
  for (const line of fs.readFileSync(path.join(h.ROOT, 'tests/host/window_points.txt'), 'utf8').split('\n')) {
    if (!line.trim() || line.startsWith('#')) continue;
    const [w, h_, x, y, bx, by] = line.trim().split(/\s+/).map(Number);
    rows.push({ w, h: h_, x, y, bx, by });
  }
  return rows;
}

test('at every window shape the canvas is the 4:3 box, the border is quiet and touches reach the box points the desktop gives', async () => {
  const rows = windowPoints();
  const windows = [...new Set(rows.map((r) => `${r.w}x${r.h}`))].map((s) => s.split('x').map(Number));
  const browser = await h.launch();
  try {
    for (const [w, hgt] of windows) {
      const context = await browser.newContext({ viewport: { width: w, height: hgt }, hasTouch: true });
      const { page, errors } = await h.open(context, site.url);
      const shown = await page.evaluate(() => {
        const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
        return {
          left: r.left, top: r.top, width: r.width, height: r.height,
          background: getComputedStyle(document.body).backgroundColor,
          hint: getComputedStyle(document.getElementById('turn')).display,
        };
      });
      // The largest 4:3 box, centred on whole CSS pixels.
      const boxW = Math.min(w, hgt * 4 / 3), boxH = boxW * 3 / 4;
      const label = `${w}x${hgt}`;
      assert.equal(shown.width, Math.round(boxW), label);
      assert.equal(shown.height, Math.round(boxH), label);
      assert.equal(shown.left, Math.floor((w - Math.round(boxW)) / 2), label);
      assert.equal(shown.top, Math.floor((hgt - Math.round(boxH)) / 2), label);
      assert.notEqual(shown.background, 'rgb(0, 0, 0)', `${label}: the border is not raw black`);
      assert.equal(shown.hint, hgt > w ? 'block' : 'none', `${label}: the turn hint only on an upright page`);

      const finger = new h.Finger(page);
      for (const r of rows.filter((row) => row.w === w && row.h === hgt)) {
        await page.evaluate(() => { window.crapsState.lastTouch = null; });
        await finger.send('touchStart', [{ x: r.x, y: r.y, id: 0, radiusX: 1, radiusY: 1, force: 1 }]);
        await finger.send('touchEnd', []);
        await page.waitForFunction(() => window.crapsState.lastTouch, null, { timeout: 10000, polling: 20 });
        const at = await page.evaluate(() => window.crapsState.lastTouch);
        // Within a point: the page places the canvas on whole CSS pixels.
        assert.ok(Math.abs(at.x - r.bx) <= 1 && Math.abs(at.y - r.by) <= 1,
          `${label}: window ${r.x},${r.y} reached ${at.x.toFixed(2)},${at.y.toFixed(2)}, not ${r.bx},${r.by}`);
      }
      assert.deepEqual(errors, [], label);
      await context.close();
    }
  } finally {
    await browser.close();
  }
});
