// lab.test.js - the strategy lab in the page: the same bytes as craps-lab natively, and the
// Strategy Lab screen over the paused table running a plan in slices while the page keeps drawing.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { execFileSync, spawnSync } = require('child_process');
const h = require('./harness');

const LAB_BIN = process.env.CRAPS_LAB_BIN || path.join(h.ROOT, 'build/tools/lab/craps-lab');
let site;
before(async () => { site = await h.serve(h.WEB_DIR, 0); });
after(() => site && site.server.close());

const PLANS = [
  'name Pass Line and Field\nbankroll 20000\nrolls 500\ngoal 25000\nfloor 10000\nbet PassLine 25 comeout\n' +
    'bet Field 10 every\nbet Seuen 5 every martingale 4\nbet Rec6 20 point paroli 3\n',
  'rolls 300\nbet PassLine 10 comeout\nbet Come 10 point\nbet Rec6 12 point\nbet 9to1 5 every\n',
];

function native(plan, sessions, seed) {
  const file = path.join(h.tempDir('lab'), 'plan.txt');
  fs.writeFileSync(file, plan);
  return execFileSync(LAB_BIN, [file, '--sessions', String(sessions), '--seed', String(seed), '--json'],
    { encoding: 'utf8' }).trimEnd();
}

test('the same plan and seed give byte-identical JSON in the page and natively; a bad plan names its line', async () => {
  const browser = await h.launch();
  try {
    const context = await browser.newContext({ viewport: h.VIEW });
    const { page, errors } = await h.open(context, site.url);
    for (const [i, plan] of PLANS.entries()) {
      const seed = 1000 + i;
      const web = await page.evaluate(([p, s]) => window.crapsLab(p, 2000, s), [plan, seed]);
      assert.equal(web, native(plan, 2000, seed));
      assert.ok(JSON.parse(web).band.length > 0);
    }
    const bad = 'bet Field 10 every\nbet Field 0 every\n';
    assert.match(await page.evaluate((p) => window.crapsLab(p, 10, 1), bad), /^line 2: /);
    const file = path.join(h.tempDir('lab'), 'bad.txt');
    fs.writeFileSync(file, bad);
    const run = spawnSync(LAB_BIN, [file], { encoding: 'utf8' });
    assert.equal(run.status, 2);
    assert.match(run.stderr, /bad\.txt:2: /);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

// Frame `n` of the game's own clock has been drawn.
async function waitForFrame(page, n) {
  await page.waitForFunction((f) => window.crapsState.frames >= f, n, { timeout: 30000, polling: 50 });
}
const label = (root, re) => h.find(root, (n) => n.type === 'Label' && re.test(n.text || ''));

test('the Strategy Lab from the pause panel runs a plan over many frames to its figures', async () => {
  const browser = await h.launch();
  try {
    const context = await browser.newContext({ viewport: h.VIEW, hasTouch: true });
    const { page, errors } = await h.open(context, site.url);
    const finger = new h.Finger(page);
    await waitForFrame(page, 280);
    await finger.tap(221, 200);  // Play
    await page.waitForFunction(() => JSON.parse(window.crapsScene()).children.some((c) => c.class === 'PlayLayer'),
      null, { timeout: 15000 });
    await h.frames(page, 48);
    await finger.tap(985, 740);  // pause
    await h.frames(page, 10);
    const lab = h.find(await h.scene(page), (n) => n.image === 'text:STRATEGY LAB' && n.visible);
    assert.ok(lab, 'the pause panel has the Strategy Lab button');
    await finger.tap(lab.world[0], lab.world[1]);
    await h.frames(page, 10);
    assert.ok(label(await h.scene(page), /^STRATEGY LAB$/), 'the lab page is open');
    const before = await page.evaluate(() => window.crapsState.frames);
    await finger.tap(122, 104);  // Run: 1,000 sessions of 500 rolls
    await page.waitForFunction(() => /sessions of .* played/.test(window.crapsScene()), null, { timeout: 60000 });
    const after = await page.evaluate(() => window.crapsState.frames);
    assert.ok(after - before >= 3, `the run took ${after - before} frames: it is played in slices, not in one frame`);
    const root = await h.scene(page);
    assert.match(label(root, /^Expected per roll /).text, /^Expected per roll -3\.76$/);
    assert.match(label(root, /^Simulated per roll /).text, /^Simulated per roll -\d+\.\d\d$/);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});
