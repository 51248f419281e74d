// restore.test.js - a reload at the table in headless Chromium: the table comes back as it was in
// the bet state (stakes and pending chips), and a reload in the middle of a payout comes back with
// the roll on show settled by the rules.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const h = require('./harness');

let site;
before(async () => { site = await h.serve(h.WEB_DIR, 0); });
after(() => site && site.server.close());

function table(root) {
  const layer = (root.children || []).find((c) => c.class === 'PlayLayer');
  return layer && layer.table;
}

// A chip key, then the pending stack dragged onto (x, y).
async function bet(page, finger, key, x, y) {
  await page.keyboard.press(key);
  await h.frames(page, 40);
  await finger.down(737, 25);
  await h.frames(page, 2);
  await finger.move(650, 150);
  await h.frames(page, 2);
  await finger.move(x, y);
  await h.frames(page, 4);
  await finger.up();
  await h.frames(page, 30);
}

// What the roll does to 25 on the Pass Line and 10 on the Field on a come-out, with 5 pending: the
// Field is decided by every roll (in the pass that sets a point, or after the Pass Line's sequence).
function afterComeOut(left, right) {
  const s = left + right;
  const fieldWins = [2, 3, 4, 9, 10, 11, 12].includes(s);
  const passWins = s === 7 || s === 11, passLoses = s === 2 || s === 3 || s === 12;
  const point = !passWins && !passLoses ? s : null;
  return {
    balance: 20000 - 40 + (passWins ? 25 : 0) + (fieldWins ? 10 : 0),
    passLine: point ? 25 : 0,
    point,
  };
}

test('a reload at the table brings the table back: in the bet state, and in the middle of a payout settled by the rules',
  async () => {
    const profile = h.tempDir('restore');
    const context = await h.launchPersistent(profile);
    try {
      let { page, errors } = await h.open(context, h.atTable(site.url));
      let finger = new h.Finger(page);
      await h.tableShown(page, 10);
      await bet(page, finger, '3', 550, 197);  // 25 on the Pass Line
      await bet(page, finger, '2', 525, 341);  // 5 on the Field
      await bet(page, finger, '2', 525, 341);  // 10 on the Field
      await page.keyboard.press('2');          // 5 left pending
      await h.frames(page, 40);
      let before = table(await h.scene(page));
      assert.equal(before.ledger.PassLine, 25);
      assert.equal(before.ledger.Field, 10);
      assert.equal(before.pending, 5);
      assert.equal(before.balance, 19960);
      await h.frames(page, 5);

      // A reload in the bet state: the same table.
      ({ page, errors } = await h.open(context, h.atTable(site.url)));
      finger = new h.Finger(page);
      await h.tableShown(page, 10);
      let t = table(await h.scene(page));
      assert.equal(t.state, 'bet');
      assert.equal(t.balance, 19960);
      assert.equal(t.pending, 5);
      assert.equal(t.ledger.PassLine, 25);
      assert.equal(t.ledger.Field, 10);
      assert.deepEqual(errors, []);

      // Thrown with the keys; reloaded half a second after the dice stopped, while the roll is paid.
      await page.keyboard.press('Space');
      await h.frames(page, 30);
      await page.keyboard.press('Space');
      await page.waitForFunction(() => {
        const s = JSON.parse(window.crapsScene());
        const layer = (s.children || []).find((c) => c.class === 'PlayLayer');
        return layer && layer.table.state !== 'roll';
      }, null, { timeout: 20000, polling: 16 });
      const shown = await h.scene(page);
      const [left, right] = h.dice(shown);
      await h.frames(page, 30);
      ({ page, errors } = await h.open(context, h.atTable(site.url)));
      finger = new h.Finger(page);
      await h.tableShown(page, 10);
      t = table(await h.scene(page));
      const expected = afterComeOut(left, right);
      assert.equal(t.state, 'bet', `dice ${left} and ${right}`);
      assert.equal(t.balance, expected.balance, `dice ${left} and ${right}`);
      assert.equal(t.ledger.PassLine, expected.passLine, `dice ${left} and ${right}`);
      assert.equal(t.ledger.Field, 0, 'the Field was decided');
      assert.equal(t.pending, 5);
      assert.equal(t.point, expected.point);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  });
