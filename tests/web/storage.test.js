// storage.test.js - the saved game in the browser: one live tab with a take-over, damaged records
// of the database set aside while the rest loads and saves, a browser without IndexedDB, and a
// full disk under the browser's profile.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const h = require('./harness');

const FOLDER = '/home/web_user/.config/craps-table';
let site;
before(async () => { site = await h.serve(h.WEB_DIR, 0); });
after(() => site && site.server.close());

async function waitForFrame(page, n) {
  await page.waitForFunction((f) => window.crapsState.frames >= f, n, { timeout: 60000, polling: 50 });
}
async function openTable(page) {
  const finger = new h.Finger(page);
  await waitForFrame(page, 280);
  await finger.tap(221, 200);  // Play
  await page.waitForFunction(() => (JSON.parse(window.crapsScene()).children || [])
    .some((c) => c.class === 'PlayLayer'), null, { timeout: 15000, polling: 100 });
  await h.frames(page, 48);
  return finger;
}
// Presses the 25 chip and waits until the change is stored.
async function bet25(page, finger) {
  const stored = await page.evaluate(() => window.crapsState.storageWrites);
  await finger.tap(560, 30);
  await page.waitForFunction((n) => window.crapsState.storageWrites > n, stored, { timeout: 10000 });
}

// The database once its stored bankroll is `coins`: the settings' bankroll follows the table's
// record, written a sync before it, so it may arrive a sync after the change.
async function storedWith(page, coins) {
  const deadline = Date.now() + 10000;
  let db = await stored(page);
  while (db.coins !== coins && Date.now() < deadline) {
    await page.waitForTimeout(100);
    db = await stored(page);
  }
  return db;
}

// The database as the page sees it: every record's key, and the stored bankroll.
async function stored(page) {
  return page.evaluate((folder) => new Promise((resolve, reject) => {
    const req = indexedDB.open(folder);
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const db = req.result;
      const t = db.transaction(['FILE_DATA'], 'readonly');
      const out = { keys: [], coins: null };
      const cursor = t.objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return;
        out.keys.push(c.key);
        if (c.key === folder + '/settings.plist' && c.value.contents instanceof Uint8Array) {
          const m = /Coins<\/key><real>([0-9.]+)</.exec(new TextDecoder().decode(c.value.contents));
          out.coins = m ? Number(m[1]) : null;
        }
        c.continue();
      };
      t.oncomplete = () => { db.close(); resolve(out); };
    };
  }), FOLDER);
}

async function panelText(page) {
  return page.evaluate(() => {
    const p = document.getElementById('storage-panel');
    return p && p.style.display !== 'none' ? p.textContent : '';
  });
}

test('a second tab says the game is open elsewhere and takes over; the first then stops storing and says so',
  async () => {
    const profile = h.tempDir('profile-tabs');
    const context = await h.launchPersistent(profile);
    try {
      const a = await h.open(context, site.url);
      // A sends its bankroll as a score, then plays.
      await waitForFrame(a.page, 280);
      const sent = await a.page.evaluate(() => window.crapsState.storageWrites);
      await new h.Finger(a.page).tap(512, 80);  // High Scores
      await a.page.waitForFunction((n) => window.crapsState.storageWrites > n, sent, { timeout: 10000 });
      await new h.Finger(a.page).tap(512, 384);  // closes the page
      await h.frames(a.page, 12);
      const fingerA = await openTable(a.page);
      await bet25(a.page, fingerA);
      assert.equal(h.bankroll(await h.scene(a.page)), 19975);

      const b = await context.newPage();
      const errorsB = h.watchErrors(b);
      await b.goto(h.atTable(site.url));
      await b.waitForFunction(() => window.crapsState.storage && window.crapsState.storage.state === 'waiting');
      assert.match(await panelText(b), /already open in another tab/);
      await b.waitForTimeout(500);
      assert.equal(await b.evaluate(() => window.crapsState.frames), 0, 'the game waits for the player');

      await b.click('#storage-button');  // Play here
      await b.waitForFunction(() => window.crapsState.firstFrameAt > 0, null, { timeout: 30000 });
      await a.page.waitForFunction(() => window.crapsState.storage.state === 'lost');
      assert.match(await panelText(a.page), /taken over in another tab/);

      await h.tableShown(b, 48);
      const fingerB = new h.Finger(b);
      assert.equal(h.bankroll(await h.scene(b)), 19975, 'the taking tab starts from what the first stored');

      // The first tab plays on but stores nothing; the second's bets are what the store keeps.
      const writesA = await a.page.evaluate(() => window.crapsState.storageWrites);
      await fingerA.tap(560, 30);
      await a.page.waitForTimeout(500);
      assert.equal(await a.page.evaluate(() => window.crapsState.storageWrites), writesA);
      await bet25(b, fingerB);
      await bet25(b, fingerB);
      const db = await storedWith(b, 19925);
      assert.equal(db.coins, 19925);
      assert.ok(db.keys.includes(FOLDER + '/settings.plist'));
      assert.ok(db.keys.includes(FOLDER + '/scores.plist'), 'the first tab\'s score stays stored');
      assert.deepEqual(a.errors, []);
      assert.deepEqual(errorsB, []);
    } finally {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  });

test('damaged records are set aside with one console line each and saving goes on', async () => {
  const profile = h.tempDir('profile-records');
  const context = await h.launchPersistent(profile);
  try {
    // Records written through the page's own IndexedDB before the game loads (a page of the same
    // origin that is not the game).
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(site.url + 'no-such-page');
    await page.evaluate((folder) => new Promise((resolve, reject) => {
      const req = indexedDB.open(folder, 21);
      req.onupgradeneeded = () => req.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
      req.onerror = () => reject(req.error);
      req.onsuccess = () => {
        const db = req.result;
        const t = db.transaction(['FILE_DATA'], 'readwrite');
        const files = t.objectStore('FILE_DATA');
        const bytes = new TextEncoder().encode('<plist><dict/></plist>');
        files.put({ timestamp: 12345, mode: 33188, contents: bytes }, folder + '/junk.plist');
        files.put({ timestamp: new Date(), mode: 16877 }, folder + '/settings.plist');
        files.put({ timestamp: new Date(), mode: 33188, contents: 'not bytes' }, folder + '/stats.plist');
        t.oncomplete = () => { db.close(); resolve(); };
      };
    }), FOLDER);

    const warnings = [];
    page.on('console', (m) => { if (m.type() === 'warning') warnings.push(m.text()); });
    const { errors } = await h.open(context, h.atTable(site.url));
    const asideLines = () => warnings.filter((w) => /set aside as/.test(w));
    assert.equal(asideLines().length, 3, warnings.join('\n'));
    for (const name of ['junk.plist', 'settings.plist', 'stats.plist'])
      assert.ok(asideLines().some((w) => w.includes(FOLDER + '/' + name + ' cannot be read')), name);
    await h.tableShown(page, 48);
    let finger = new h.Finger(page);
    assert.equal(h.bankroll(await h.scene(page)), 20000, 'a first start');
    await bet25(page, finger);
    let db = await storedWith(page, 19975);
    assert.equal(db.coins, 19975);
    for (const name of ['junk.plist.bad', 'settings.plist.bad', 'stats.plist.bad'])
      assert.ok(db.keys.includes(FOLDER + '/' + name), name + ' kept');
    assert.ok(!db.keys.includes(FOLDER + '/junk.plist'));

    // A reload reads the new files and leaves the copies alone, without a word.
    warnings.length = 0;
    await h.open(context, h.atTable(site.url));
    await h.tableShown(page, 48);
    finger = new h.Finger(page);
    assert.equal(h.bankroll(await h.scene(page)), 19975);
    assert.equal(asideLines().length, 0);
    await bet25(page, finger);
    db = await storedWith(page, 19950);
    assert.equal(db.coins, 19950);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test('without IndexedDB the game runs in memory and says once that progress is not kept', async () => {
  const browser = await h.launch();
  try {
    const context = await browser.newContext({ viewport: h.VIEW, hasTouch: true });
    await context.addInitScript(() => {
      Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });
    });
    const { page, errors } = await h.open(context, h.atTable(site.url));
    assert.equal(await page.evaluate(() => window.crapsState.storage.state), 'memory');
    assert.match(await panelText(page), /starts afresh every time/);
    await page.click('#storage-button');
    await h.tableShown(page, 48);
    const finger = new h.Finger(page);
    await finger.tap(560, 30);
    await h.frames(page, 30);
    assert.equal(h.bankroll(await h.scene(page)), 19975, 'the game plays on');
    assert.equal(await panelText(page), '', 'told once');
    assert.equal(await page.evaluate(() => window.crapsState.storageWrites), 0);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('a store the browser refuses is told once, and the change is stored with the next one', async () => {
  const browser = await h.launch();
  try {
    const context = await browser.newContext({ viewport: h.VIEW, hasTouch: true });
    const { page, errors } = await h.open(context, h.atTable(site.url));
    await h.tableShown(page, 48);
    const finger = new h.Finger(page);
    // The site's quota is used up: every record put fails as the browser fails it.
    await page.evaluate(() => {
      window.realPut = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function () { throw new DOMException('no room', 'QuotaExceededError'); };
    });
    for (let i = 0; i < 2; ++i) {
      const failures = await page.evaluate(() => window.crapsState.storage.failures);
      await finger.tap(560, 30);
      await page.waitForFunction((n) => window.crapsState.storage.failures > n, failures, { timeout: 10000 });
      if (i === 0) {
        // Told a moment after the failure, once every failure under way is in.
        await page.waitForFunction(() => /out of room/.test((document.getElementById('storage-panel') || {}).textContent),
          null, { timeout: 5000 });
        assert.match(await panelText(page), /This device is out of room/);
        await page.click('#storage-button');
      } else {
        await page.waitForTimeout(600);
        assert.equal(await panelText(page), '', 'told once');
      }
    }
    await page.evaluate(() => { IDBObjectStore.prototype.put = window.realPut; });
    await bet25(page, finger);
    assert.equal((await storedWith(page, 19925)).coins, 19925);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

// A real full disk: the browser's profile on a small file system of its own (a tmpfs; CI runs as
// root), filled up while the table is open.
test('a full disk is told as such, the closed database is opened again, the change is stored once there is room, ' +
  'and a reload loads it', async (t) => {
  const mount = h.tempDir('full-disk');
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=64m', 'tmpfs', mount], { stdio: 'pipe' });
  } catch (e) {
    t.skip(`no tmpfs to fill (${String(e.stderr || e).trim()})`);
    return;
  }
  const filler = path.join(mount, 'filler');
  const fill = () => {
    for (const [name, block] of [['filler', '1M'], ['filler-small', '4k']]) {
      try {
        execFileSync('dd', ['if=/dev/zero', `of=${path.join(mount, name)}`, `bs=${block}`], { stdio: 'pipe' });
      } catch (e) { /* the disk is full: what was wanted */ }
    }
  };
  let context = null;
  try {
    context = await h.launchPersistent(path.join(mount, 'profile'));
    const { page, errors } = await h.open(context, site.url);
    const warnings = [];
    page.on('console', (m) => { if (m.type() === 'warning') warnings.push(m.text()); });
    const finger = await openTable(page);
    await bet25(page, finger);
    assert.equal((await storedWith(page, 19975)).coins, 19975);

    // A write may still fit in the last page of a file the database had grown: a few changes, until
    // one fails.
    fill();
    let pressed = 0;
    while (!(await page.evaluate(() => window.crapsState.storage.failures)) && pressed < 6) {
      await finger.tap(560, 30);
      ++pressed;
      await page.waitForTimeout(1500);
    }
    assert.ok(await page.evaluate(() => window.crapsState.storage.failures) > 0, 'a store failed on the full disk');
    const deadline = Date.now() + 10000;
    while (!/out of room/.test(await panelText(page)) && Date.now() < deadline) await page.waitForTimeout(100);
    assert.match(await panelText(page), /This device is out of room/, JSON.stringify(warnings));
    const onTable = 19975 - 25 * pressed;
    assert.equal(h.bankroll(await h.scene(page)), onTable, 'play goes on');

    // Room again: the change is stored without another one (the store is tried again by itself).
    fs.rmSync(filler);
    fs.rmSync(filler + '-small');
    assert.equal((await storedWith(page, onTable)).coins, onTable, 'stored once there is room');
    assert.ok(await page.evaluate(() => window.crapsState.storage.reopened) >= 1, 'the database was opened again');
    await finger.tap(560, 30);
    assert.equal((await storedWith(page, onTable - 25)).coins, onTable - 25, 'and every change after it');

    await page.reload();
    const again = await openTable(page);
    assert.ok(again);
    assert.equal(h.bankroll(await h.scene(page)), onTable - 25, 'the saved game after a reload');
    assert.deepEqual(errors.filter((e) => !/cannot be stored|closed the stored/.test(e)), []);
  } finally {
    if (context) await context.close();
    try { execFileSync('umount', [mount], { stdio: 'pipe' }); } catch (e) { /* left for the system */ }
    fs.rmSync(mount, { recursive: true, force: true });
  }
});

test('saving often keeps one copy of each file in memory', async () => {
  const browser = await h.launch();
  try {
    const context = await browser.newContext({ viewport: h.VIEW, hasTouch: true });
    const { page, errors } = await h.open(context, site.url);
    const finger = await openTable(page);
    for (let i = 0; i < 4; ++i) await bet25(page, finger);
    // Every save writes a file aside and renames it over the old one; the file system's table of
    // names must not keep the files replaced (each with its bytes).
    const held = await page.evaluate((folder) => {
      const dir = FS.lookupPath(folder).node;
      const names = [];
      for (const first of FS.nameTable)
        for (let n = first; n; n = n.name_next) if (n.parent === dir && n !== dir) names.push(n.name);
      return { names: names.sort(), files: FS.readdir(folder).filter((x) => x !== '.' && x !== '..').sort() };
    }, FOLDER);
    assert.deepEqual(held.names, held.files);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});
