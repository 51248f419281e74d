// context.test.js - a lost WebGL context (WEBGL_lose_context): the game stops and waits, the
// page asks the context back, and once it is restored every GL object is made again, so the
// frames drawn after it are the pixels of a page that never lost its context. Lost once at the
// main menu and once with the dice in mid-roll, in the fixed-step mode (frame for frame).
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

let site;
before(async () => { site = await h.serve(h.WEB_DIR, 0); });
after(() => site && site.server.close());

// The menu (shot), Play, a 25 on the Pass Line, a throw, the dice in mid-roll (shot).
const SCRIPT = [
  'seconds 5.5', 'shot menu',
  'tap 221 200', 'seconds 1', 'tap 560 30', 'seconds 1',
  'down 737 25', 'move 650 100', 'move 550 197', 'wait 1', 'up 550 197', 'seconds 1',
  'tap 100 610', 'seconds 0.5',
  'down 512 100', 'move 520 130', 'move 545 200', 'up 545 200',
  'wait 50', 'shot roll', 'wait 10', '',
].join('\n');

async function openScripted(browser) {
  const context = await browser.newContext({ viewport: h.VIEW });
  const url = h.scriptUrl(site.url, { seed: 4, size: '1024x768', speed: 1, script: SCRIPT });
  return h.open(context, url);
}

async function shots(page) {
  return page.evaluate(() => {
    const out = {};
    for (const [name, s] of Object.entries(window.crapsState.shots)) {
      let text = '';
      for (let i = 0; i < s.rgba.length; i += 32768) text += String.fromCharCode.apply(null, s.rgba.subarray(i, i + 32768));
      out[name] = { width: s.width, height: s.height, rgba: btoa(text) };
    }
    return out;
  });
}

// Loses the context, checks that no frame runs while it is gone, and restores it.
async function loseAndRestore(page) {
  await page.evaluate(() => {
    window.loseContext = document.getElementById('canvas').getContext('webgl').getExtension('WEBGL_lose_context');
    window.loseContext.loseContext();
  });
  await page.waitForFunction(() => window.crapsState.contextLost === true, null, { timeout: 10000 });
  const frozen = await page.evaluate(() => window.crapsState.frames);
  await page.waitForTimeout(400);
  assert.equal(await page.evaluate(() => window.crapsState.frames), frozen, 'no frame runs while the context is lost');
  const restores = await page.evaluate(() => window.crapsState.contextRestores || 0);
  await page.evaluate(() => window.loseContext.restoreContext());
  await page.waitForFunction((n) => (window.crapsState.contextRestores || 0) > n && !window.crapsState.contextLost,
    restores, { timeout: 20000 });
  return frozen;
}

test('a lost WebGL context at the menu and in mid-roll is restored to the pixels of a page that never lost it',
  async () => {
    const browser = await h.launch();
    try {
      const reference = await openScripted(browser);
      await reference.page.waitForFunction(() => window.crapsState.done, null, { timeout: 60000, polling: 100 });
      const expected = await shots(reference.page);
      assert.deepEqual(Object.keys(expected).sort(), ['menu', 'roll']);

      const { page, errors } = await openScripted(browser);
      // At the main menu, before its shot.
      await page.waitForFunction(() => window.crapsState.frames >= 290, null, { timeout: 30000, polling: 16 });
      assert.equal(h.runningLayer(await h.scene(page)), 'MainMenuLayer');
      const atMenu = await loseAndRestore(page);
      assert.ok(atMenu < 330, `lost at frame ${atMenu}, before the menu's shot`);
      // With the dice in the air.
      await page.waitForFunction(() => /"state": "roll"/.test(window.crapsScene()), null, { timeout: 30000, polling: 16 });
      await loseAndRestore(page);
      assert.ok(!(await page.evaluate(() => 'roll' in window.crapsState.shots)), 'lost before the roll\'s shot');
      await page.waitForFunction(() => window.crapsState.done, null, { timeout: 60000, polling: 100 });
      const got = await shots(page);
      for (const name of ['menu', 'roll']) {
        assert.equal(got[name].width, expected[name].width);
        const a = Buffer.from(got[name].rgba, 'base64'), b = Buffer.from(expected[name].rgba, 'base64');
        const colours = new Set();
        for (let i = 0; i < b.length; i += 4 * 97) colours.add(b.readUInt32LE(i));
        assert.ok(colours.size > 50, `${name}: the reference shows the game (${colours.size} colours)`);
        const d = h.compare({ width: got[name].width, height: got[name].height, rgba: a },
          { width: expected[name].width, height: expected[name].height, rgba: b });
        assert.ok(a.equals(b), `${name}: the pixels differ from the page that never lost its context ${JSON.stringify(d)}`);
      }
      assert.equal(await page.evaluate(() => window.crapsState.contextRestores), 2);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
