// access.test.js - the page for a player without sight or a pointer: the accessible mirror over
// the canvas audited on every screen (axe-core, no serious or critical violation), a whole round
// through the accessibility tree and the keyboard alone (role queries, no coordinates) with the
// announced result checked against the table, and Fast payouts from the system's reduced motion.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const h = require('./harness');

const AXE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const WORDS = ['', '', 'Two', 'Three', 'Four', 'Five', 'Six', 'Seven', 'Eight', 'Nine', 'Ten', 'Eleven', 'Twelve'];

let site;
before(async () => { site = await h.serve(h.WEB_DIR, 0); });
after(() => site && site.server.close());

// The serious and critical violations of the page as it is now.
async function audit(page, where) {
  await page.evaluate(AXE);
  const result = await page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ['violations'] });
    return r.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')).slice(0, 3) }));
  });
  const bad = result.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  assert.deepEqual(bad, [], `${where}: ${JSON.stringify(bad)}`);
}

async function screen(page, name, timeout = 60000) {
  await page.waitForFunction((n) => window.crapsAccess.screen === n, name, { timeout, polling: 50 });
}

// Presses a control by keyboard: focus it as Tab would, then Enter.
async function press(page, name, options = {}) {
  const control = page.getByRole(options.role || 'button', { name, exact: true });
  await control.waitFor({ timeout: 60000 });
  await control.focus();
  await page.keyboard.press('Enter');
}

// Presses a control until the screen it leads to shows, as a player presses again a button that
// did not answer (a press can land while the screen is still coming in).
async function pressTo(page, name, next) {
  for (let i = 0; i < 4; ++i) {
    if ((await page.evaluate(() => window.crapsAccess.screen)) === next) return;
    await press(page, name);
    try {
      await screen(page, next, 8000);
      return;
    } catch (e) { /* pressed too early: again */ }
  }
  await screen(page, next);
}

async function open(context, query = '') {
  const page = await context.newPage();
  const errors = h.watchErrors(page);
  await page.goto(site.url + query);
  await page.waitForFunction(() => window.crapsState && window.crapsState.firstFrameAt > 0, null, { timeout: 30000 });
  return { page, errors };
}

test('every screen passes the audit, and a whole round is played by keyboard through the tree alone', async () => {
  const browser = await h.launch();
  try {
    const context = await browser.newContext({ viewport: h.VIEW, hasTouch: true });
    const { page, errors } = await open(context, '?seed=7');
    await audit(page, 'loading');
    await screen(page, 'Main Menu');
    await audit(page, 'main menu');
    await press(page, 'Instructions');
    await screen(page, 'Instructions');
    await audit(page, 'instructions');
    // Back to the menu by the page's own buttons, however many pages there are.
    for (let i = 0; i < 12 && (await page.evaluate(() => window.crapsAccess.screen)) === 'Instructions'; ++i) {
      const done = page.getByRole('button', { name: 'Done', exact: true });
      if (await done.count()) await press(page, 'Done');
      else await press(page, 'Next');
      await page.waitForTimeout(400);
    }
    await screen(page, 'Main Menu');
    await press(page, 'Play');
    await screen(page, 'Table');
    await audit(page, 'table');

    // Chips, three kinds through their dialogs (the non-drag way), one of them taken back.
    const bets = [['Chip 25', 'Pass Line'], ['Chip 5', 'Field'], ['Chip 5', 'Any Seven'], ['Chip 1', 'C and E']];
    for (const [chip, area] of bets) {
      await press(page, chip);
      await page.getByRole('button', { name: new RegExp(`^${area}, `) }).waitFor();
      await h.frames(page, 40);
      await page.getByRole('button', { name: new RegExp(`^${area}, `) }).focus();
      await page.keyboard.press('Enter');
      await screen(page, 'Bet');
      if (area === 'Pass Line') await audit(page, 'bet dialog');
      await press(page, 'Bet');
      await h.frames(page, 40);
      if ((await page.evaluate(() => window.crapsAccess.screen)) === 'Bet') await press(page, 'Close');
      await screen(page, 'Table');
    }
    await page.getByRole('button', { name: 'C and E, 1 coin' }).waitFor();
    await page.getByRole('button', { name: 'C and E, 1 coin' }).focus();
    await page.keyboard.press('Enter');
    await screen(page, 'Bet');
    await press(page, 'Remove Bets');
    await h.frames(page, 90);
    if ((await page.evaluate(() => window.crapsAccess.screen)) === 'Bet') await press(page, 'Close');
    await page.getByRole('button', { name: 'C and E, no coins' }).waitFor();

    const before = await page.evaluate(() => window.crapsAccess.said.length);
    await press(page, 'Pick up the dice');
    await press(page, 'Throw');
    await page.waitForFunction((n) => window.crapsAccess.said.length > n, before, { timeout: 60000 });
    const said = await page.evaluate(() => window.crapsAccess.said[window.crapsAccess.said.length - 1]);
    await page.waitForFunction(() => JSON.parse(window.crapsScene()).children.some((c) => c.table && c.table.state === 'bet'));
    const dump = await h.scene(page);
    const table = h.find(dump, (n) => n.table).table;
    const [left, right] = h.dice(dump);
    assert.ok(said.startsWith(WORDS[left + right]), `${said} (dice ${left}+${right})`);
    assert.ok(said.endsWith(`Bankroll ${table.balance} coins.`), `${said} (balance ${table.balance})`);
    // Every result of the roll's record is said as the record has it.
    const record = table.history[table.history.length - 1];
    assert.deepEqual(record.dice, [left, right]);
    const names = { PassLine: 'Pass Line', Field: 'Field', Seuen: 'Any Seven' };
    for (const r of record.results) {
      const name = names[r.kind];
      if (r.outcome === 'win') assert.ok(said.includes(r.net > 0 ? `${name}: plus ${r.net}.` : `${name}: stake back.`), `${said} / ${JSON.stringify(r)}`);
      if (r.outcome === 'lose') assert.ok(said.includes(`${name}: minus ${r.stake}.`), `${said} / ${JSON.stringify(r)}`);
      if (r.outcome === 'held') assert.ok(said.includes(`${name} wait`), `${said} / ${JSON.stringify(r)}`);
    }
    // The live region holds it for a screen reader.
    await page.waitForFunction((s) => document.getElementById('announce').textContent === s, said);

    await pressTo(page, 'Pause', 'Paused');
    await audit(page, 'paused');
    await press(page, 'Statistics');
    await screen(page, 'Statistics');
    await audit(page, 'statistics');
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('with reduced motion asked for, a fresh table starts with Fast payouts on; without, off', async () => {
  const browser = await h.launch();
  try {
    for (const reducedMotion of ['reduce', 'no-preference']) {
      const context = await browser.newContext({ viewport: h.VIEW, hasTouch: true, reducedMotion });
      const { page } = await open(context);
      await screen(page, 'Main Menu');
      await press(page, 'Play');
      await screen(page, 'Table');
      await pressTo(page, 'Pause', 'Paused');
      const fast = page.getByRole('switch', { name: 'Fast payouts' });
      await fast.waitFor();
      assert.equal(await fast.getAttribute('aria-checked'), reducedMotion === 'reduce' ? 'true' : 'false', reducedMotion);
      await context.close();
    }
  } finally {
    await browser.close();
  }
});
