// web.test.js - the web build in headless Chromium, served from 127.0.0.1.
//
// Run by scripts/test after scripts/build-web (node --test tests/web). The page is the real
// build: WebAssembly, WebGL 1 through SwiftShader, Web Audio, IndexedDB.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const h = require('./harness');

const WHOLE_GAME = path.join(h.ROOT, 'tests/game/scripts/whole_game.txt');
let site;
before(async () => { site = await h.serve(h.WEB_DIR, 0); });
after(() => site && site.server.close());

// What a come-out roll does to a 25 on the Pass Line (the stake left the bankroll of 20000).
function passLineAfterComeOut(left, right) {
  const total = left + right;
  if (total === 7 || total === 11) return { bankroll: 20000, point: false };  // the stake comes back
  if (total === 2 || total === 3 || total === 12) return { bankroll: 19975, point: false };
  return { bankroll: 19975, point: true };  // the point is set; the stake stays on the line
}

// Waits for the game's own clock: frame `n` (60 a second of game time) has been drawn.
async function waitForFrame(page, n) {
  await page.waitForFunction((f) => window.crapsState.frames >= f, n, { timeout: 60000, polling: 50 });
}
// The main menu is ready for a tap on Play 4.5 s into the game, as in the whole-game script.
async function openTable(page, finger) {
  await waitForFrame(page, 280);
  await finger.tap(221, 200);
  await waitForLayer(page, 'PlayLayer');
  await h.frames(page, 48);
}

async function waitForLayer(page, name, timeout = 15000) {
  await page.waitForFunction((n) => {
    const s = JSON.parse(window.crapsScene());
    return (s.children || []).some((c) => c.type === 'Layer' && c.class === n);
  }, name, { timeout, polling: 100 });
}

// The mean colour of a square of the page around a scene point.
async function meanColour(page, x, y, r = 12) {
  const png = await page.screenshot({ clip: { x: x - r, y: h.VIEW.height - y - r, width: 2 * r, height: 2 * r } });
  const file = path.join(h.tempDir('clip'), 'clip.png');
  fs.writeFileSync(file, png);
  const { rgba } = h.readPng(file);
  const m = [0, 0, 0];
  for (let i = 0; i < rgba.length; i += 4) for (let c = 0; c < 3; ++c) m[c] += rgba[i + c];
  return m.map((v) => v / (rgba.length / 4));
}

test('a whole game through real touches: menu, Play, a chip, a drag onto Pass Line, a flick, the bankroll by the rules',
  async () => {
    const browser = await h.launch();
    try {
      const context = await browser.newContext({ viewport: h.VIEW, hasTouch: true });
      const { page, errors } = await h.open(context, site.url);
      const finger = new h.Finger(page);
      await openTable(page, finger);
      assert.equal(h.bankroll(await h.scene(page)), 20000, 'a first start has 20000');

      await finger.tap(560, 30);  // the 25 chip flies to the pending place
      await h.frames(page, 60);
      assert.equal(h.bankroll(await h.scene(page)), 19975);
      const audio = await page.evaluate(() => window.crapsAudioState());
      assert.equal(audio.state, 'running', 'the audio context runs after the first touch');
      assert.ok(audio.effectsStarted >= 1, `an effect was scheduled: ${JSON.stringify(audio)}`);

      const unlit = await meanColour(page, 550, 197);
      await finger.down(737, 25);
      await h.frames(page, 3);
      await finger.move(650, 100);
      await h.frames(page, 3);
      await finger.move(550, 197);
      await h.frames(page, 9);
      const lit = await meanColour(page, 550, 197);
      assert.ok(h.shown(await h.scene(page), 'passline-ipad.png'), 'the Pass Line lights under the finger');
      const change = Math.max(...lit.map((v, i) => Math.abs(v - unlit[i])));
      assert.ok(change > 20, `the highlight shows in the pixels (${unlit} -> ${lit})`);
      await finger.up();
      await h.frames(page, 60);

      await finger.tap(100, 610);  // the dice come to the throw line
      await h.frames(page, 36);
      await finger.down(512, 100);
      await page.waitForTimeout(16);
      await finger.move(520, 130);
      await page.waitForTimeout(16);
      await finger.move(545, 200);
      await finger.up();
      // Rolling, settling, and the bets resolved: the dice go back to rest, hidden.
      await h.frames(page, 120);
      await page.waitForFunction(() => {
        const s = JSON.parse(window.crapsScene());
        const find = (n, t) => n.tag === t ? n : (n.children || []).reduce((f, c) => f || find(c, t), null);
        const die = find(s, 27);
        return die && !die.visible && /_off-/.test(die.image);
      }, null, { timeout: 20000, polling: 200 });
      await page.waitForTimeout(6000);
      const end = await h.scene(page);
      const [left, right] = h.dice(end);
      const expected = passLineAfterComeOut(left, right);
      assert.equal(h.bankroll(end), expected.bankroll, `dice ${left} and ${right}`);
      assert.equal(JSON.stringify(end).includes('Play_ON-ipad.png'), expected.point, `the puck for ${left} + ${right}`);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

// craps-headless's dumps for a script: { final, named: { NAME: json } }, run in a scratch folder.
function headlessRun(scriptText, seed) {
  const dir = h.tempDir('headless');
  fs.writeFileSync(path.join(dir, 'script.txt'), scriptText);
  execFileSync(h.HEADLESS_BIN, ['--seed', String(seed), '--size', '1024x768', '--script', 'script.txt',
    '--dump-scene', 'final.json'], { cwd: dir, stdio: 'pipe' });
  const named = {};
  for (const f of fs.readdirSync(dir)) if (f.endsWith('.json') && f !== 'final.json') named[f] = fs.readFileSync(path.join(dir, f), 'utf8');
  return { dir, final: fs.readFileSync(path.join(dir, 'final.json'), 'utf8'), named };
}

async function fixedStep(browser, scriptText, seed) {
  const context = await browser.newContext({ viewport: h.VIEW });
  const url = h.scriptUrl(site.url, { seed, size: '1024x768', speed: 8, script: scriptText });
  const { page, errors } = await h.open(context, url);
  await page.waitForFunction(() => window.crapsState.done, null, { timeout: 60000, polling: 100 });
  return { page, errors, context };
}

test('the fixed-step mode plays a headless script to the same scene dumps as craps-headless', async () => {
  const whole = fs.readFileSync(WHOLE_GAME, 'utf8');
  const cases = [
    { name: 'the whole game', script: whole, bankroll: 19975 },
    // Ends with the dice in mid-roll, where every frame moves them: a frame too many or too few shows.
    { name: 'ending mid-roll', script: whole.replace(/seconds 9\s*$/, 'wait 25\n'), bankroll: 19975 },
  ];
  assert.notEqual(cases[1].script, whole);
  const browser = await h.launch();
  try {
    for (const c of cases) {
      const native = headlessRun(c.script, 3);
      const { page, errors, context } = await fixedStep(browser, c.script, 3);
      const web = await page.evaluate(() => ({ final: window.crapsScene(), dumps: window.crapsState.dumps }));
      assert.deepEqual(Object.keys(web.dumps), Object.keys(native.named), c.name);
      for (const name of Object.keys(native.named)) assert.equal(web.dumps[name], native.named[name], `${c.name}: dump ${name}`);
      assert.equal(web.final, native.final, `${c.name}: the final scene`);
      assert.equal(h.bankroll(JSON.parse(web.final)), c.bankroll, c.name);
      assert.deepEqual(errors, [], c.name);
      await context.close();
    }
  } finally {
    await browser.close();
  }
});

test('the table in the browser matches the native offscreen screenshot', async (t) => {
  // The table's first still frame: one second after Play, the fade from the menu over.
  const scriptText = 'seconds 4.5\ntap 221 200\nseconds 1\nshot table.png\n';
  const native = headlessRun(scriptText, 5);
  const nativePicture = h.readPng(path.join(native.dir, 'table.png'));
  const browser = await h.launch();
  try {
    const { page, errors } = await fixedStep(browser, scriptText, 5);
    const shot = await page.evaluate(() => {
      const s = window.crapsState.shots['table.png'];
      let text = '';
      for (let i = 0; i < s.rgba.length; i += 32768) text += String.fromCharCode.apply(null, s.rgba.subarray(i, i + 32768));
      return { width: s.width, height: s.height, rgba: btoa(text) };
    });
    const webPicture = { width: shot.width, height: shot.height, rgba: Buffer.from(shot.rgba, 'base64') };
    const d = h.compare(webPicture, nativePicture);
    t.diagnostic(`SwiftShader vs Mesa: ${JSON.stringify(d)}`);
    // The site's felt is a lossy picture (its drawn parts a lossless layer over it): within the
    // lossy pictures' measure, a mean difference of at most 2, besides the renderers' own edges.
    assert.ok(d.mean <= 2 && d.offFraction < 0.002, `SwiftShader vs the native screenshot: ${JSON.stringify(d)}`);
    assert.equal(h.runningLayer(await h.scene(page)), 'PlayLayer');
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('the bankroll survives a reload and a browser restart', async () => {
  const profile = h.tempDir('profile');
  const play = async (page) => {
    await h.tableShown(page, 48);
    return new h.Finger(page);
  };
  let context = await h.launchPersistent(profile);
  try {
    let { page, errors } = await h.open(context, h.atTable(site.url));
    const finger = await play(page);
    assert.equal(h.bankroll(await h.scene(page)), 20000);
    const stored = await page.evaluate(() => window.crapsState.storageWrites);
    await finger.tap(560, 30);
    await finger.tap(560, 30);  // two 25 chips pressed: 19950 is written and stored
    await page.waitForFunction((n) => window.crapsState.storageWrites > n, stored, { timeout: 10000 });
    await page.waitForTimeout(300);
    const kept = h.bankroll(await h.scene(page));
    assert.equal(kept, 19950);
    assert.deepEqual(errors, []);

    ({ page, errors } = await h.open(context, h.atTable(site.url)));  // reload
    await play(page);
    assert.equal(h.bankroll(await h.scene(page)), kept, 'after a reload');
    assert.deepEqual(errors, []);
    await context.close();

    context = await h.launchPersistent(profile);  // the same profile and origin: a browser restart
    ({ page, errors } = await h.open(context, h.atTable(site.url)));
    await play(page);
    assert.equal(h.bankroll(await h.scene(page)), kept, 'after a browser restart');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test('a hidden page stops its frames and music and stores the settings; shown again it goes on', async () => {
  const browser = await h.launch();
  try {
    const context = await browser.newContext({ viewport: h.VIEW, hasTouch: true });
    const { page, errors } = await h.open(context, site.url);
    await waitForLayer(page, 'MainMenuLayer');
    await new h.Finger(page).tap(512, 420);  // a first touch (on the menu's picture) starts the audio
    await page.waitForFunction(() => window.crapsAudioState().musicPlaying, null, { timeout: 10000 });
    const setHidden = (hidden) => page.evaluate((value) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => value });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (value ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const writes = await page.evaluate(() => window.crapsState.storageWrites);
    await setHidden(true);
    const frames = await page.evaluate(() => window.crapsState.frames);
    await page.waitForTimeout(500);
    assert.equal(await page.evaluate(() => window.crapsState.frames), frames, 'no frames while hidden');
    assert.equal((await page.evaluate(() => window.crapsAudioState())).musicPlaying, false, 'the music pauses');
    await page.waitForFunction((n) => window.crapsState.storageWrites > n, writes, { timeout: 5000 });
    await setHidden(false);
    await page.waitForFunction((n) => window.crapsState.frames > n + 10, frames, { timeout: 5000 });
    await page.waitForFunction(() => window.crapsAudioState().musicPlaying, null, { timeout: 5000 });
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('a resized page draws the view letterboxed at the new pixel size and maps touches back', async () => {
  const browser = await h.launch();
  try {
    const context = await browser.newContext({ viewport: h.VIEW, hasTouch: true });
    const { page, errors } = await h.open(context, site.url);
    await waitForFrame(page, 280);
    await page.setViewportSize({ width: 1600, height: 800 });
    await page.waitForTimeout(300);
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height, pixels: [c.width, c.height] };
    });
    const scale = 800 / 768;  // the height limits; the sides are bars
    assert.deepEqual(canvas, { left: 266, top: 0, width: 1067, height: 800, pixels: [1067, 800] });
    // Play, at its scene point in the scaled, shifted canvas.
    const finger = new h.Finger(page);
    const at = { x: canvas.left + 221 * scale, y: (768 - 200) * scale, id: 0, radiusX: 4, radiusY: 4, force: 1 };
    await finger.send('touchStart', [at]);
    await page.waitForTimeout(60);
    await finger.send('touchEnd', []);
    await waitForLayer(page, 'PlayLayer');
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

// The first label whose text starts with `prefix`, or null.
function labelStarting(node, prefix) {
  if (node.type === 'Label' && (node.text || '').startsWith(prefix)) return node;
  for (const c of node.children || []) {
    const found = labelStarting(c, prefix);
    if (found) return found;
  }
  return null;
}

test('keys in the page: a digit presses its chip, Escape pauses and resumes, Space picks the dice up', async () => {
  const browser = await h.launch();
  try {
    const context = await browser.newContext({ viewport: h.VIEW, hasTouch: true });
    const { page, errors } = await h.open(context, h.atTable(site.url));
    const finger = new h.Finger(page);
    await h.tableShown(page, 48);
    assert.equal(await page.evaluate(() => document.activeElement && document.activeElement.id), 'canvas',
      'the game has the focus');
    await page.keyboard.press('3');  // the third chip from the smallest: 25
    await h.frames(page, 40);
    assert.equal(h.bankroll(await h.scene(page)), 19975);
    await page.keyboard.press('Escape');
    await h.frames(page, 3);
    assert.equal(labelStarting(await h.scene(page), 'Keys:').visible, true, 'paused, with the keys help');
    await page.keyboard.press('Space');  // paused: the dice stay
    await page.keyboard.press('Escape');
    await h.frames(page, 3);
    assert.equal(labelStarting(await h.scene(page), 'Keys:').visible, false, 'resumed');
    await page.keyboard.press('Space');
    await h.frames(page, 40);
    const scene = await h.scene(page);
    assert.ok(h.shown(scene, 'Play_btn_throw dice1-ipad.png'), 'the dice are up: Throw is shown');
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('High Scores shows the local leaderboard, closes on a tap, and keeps the list across a reload', async () => {
  const profile = h.tempDir('scores');
  const context = await h.launchPersistent(profile);
  // The rows as the page shows them: [rank, bankroll, date], top to bottom.
  const rows = (root) => {
    const page = (root.children || []).find((c) => c.class === 'LeaderboardLayer');
    const labels = page ? [...h.nodes(page)].filter((n) => n.type === 'Label') : [];
    return labels.filter((n) => /^\d+\.$/.test(n.text)).map((rank) => labels
      .filter((n) => n.position[1] === rank.position[1])
      .sort((a, b) => a.position[0] - b.position[0])
      .map((n) => n.text));
  };
  const openScores = async (page, finger) => {
    await finger.tap(512, 80);  // High Scores, below the dice
    await waitForLayer(page, 'LeaderboardLayer');
    await h.frames(page, 12);
    return rows(await h.scene(page));
  };
  try {
    let { page, errors } = await h.open(context, site.url);
    let finger = new h.Finger(page);
    await waitForFrame(page, 280);
    const stored = await page.evaluate(() => window.crapsState.storageWrites);
    const first = await openScores(page, finger);
    assert.equal(first.length, 1);
    assert.deepEqual(first[0].slice(0, 2), ['1.', '20,000'], 'the bankroll is sent at the press');
    assert.match(first[0][2], /^\d{4}-\d{2}-\d{2}$/);
    await page.waitForFunction((n) => window.crapsState.storageWrites > n, stored, { timeout: 10000 });
    await finger.tap(512, 384);  // a tap anywhere closes the page
    await page.waitForFunction(() => JSON.parse(window.crapsScene()).children.every((c) => c.class !== 'LeaderboardLayer'),
                               null, { timeout: 10000, polling: 100 });
    assert.deepEqual(errors, []);

    // After a reload: a 25 chip pressed at the table and back to the menu (the chip is left
    // behind), then High Scores again. The first row came from the page's storage.
    ({ page, errors } = await h.open(context, site.url));
    finger = new h.Finger(page);
    await openTable(page, finger);
    await finger.tap(560, 30);
    await h.frames(page, 60);
    await finger.tap(986, 730);  // pause
    await h.frames(page, 30);
    // Main Menu, where the panel's column puts it: with the chip on the table it asks first
    let mainMenu = h.find(await h.scene(page), (n) => n.image === 'Pause_btn_main menu1-ipad.png' && n.visible);
    await finger.tap(mainMenu.world[0], mainMenu.world[1]);
    await h.frames(page, 10);
    // and leaves at the second press, on the button where it stands now (beside Stay)
    mainMenu = h.find(await h.scene(page), (n) => n.image === 'Pause_btn_main menu1-ipad.png' && n.visible);
    assert.ok(h.shown(await h.scene(page), 'Pause_btn_stay1-ipad.png'), 'Stay beside it');
    await finger.tap(mainMenu.world[0], mainMenu.world[1]);
    await waitForLayer(page, 'MainMenuLayer');
    await h.frames(page, 120);
    const second = await openScores(page, finger);
    assert.deepEqual(second.map((r) => r.slice(0, 2)), [['1.', '20,000'], ['2.', '19,975']]);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test('the canvas is in its place before the program starts, so the page does not shift', async () => {
  const browser = await h.launch();
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, deviceScaleFactor: 2 });
    const page = await context.newPage();
    await page.goto(site.url, { waitUntil: 'domcontentloaded' });
    const box = () => page.evaluate(() => {
      const c = document.getElementById('canvas');
      const b = c.getBoundingClientRect();
      return { x: b.x, y: b.y, width: b.width, height: b.height, pixels: [c.width, c.height] };
    });
    const early = await box();
    // The 4:3 box of a 1280x800 page, centred on whole CSS pixels, at the device's pixel density.
    assert.deepEqual(early, { x: 106, y: 0, width: 1067, height: 800, pixels: [2134, 1600] });
    await page.waitForFunction(() => window.crapsState && window.crapsState.firstFrameAt > 0, null, { timeout: 30000 });
    assert.deepEqual(await box(), early);
  } finally {
    await browser.close();
  }
});

test('the sounds wait for the first frame: the music, the ambience and the long effects fetched after it, the audio context made after it; the menu plays its music once it is in', async () => {
  const browser = await h.launch();
  try {
    const context = await browser.newContext({ viewport: h.VIEW });
    // When the page makes its audio context (making one takes tens of milliseconds).
    await context.addInitScript(() => {
      const Real = window.AudioContext;
      window.AudioContext = function (...args) {
        window.audioContextMadeAt = window.audioContextMadeAt || performance.now();
        return new Real(...args);
      };
    });
    const { page, errors } = await h.open(context, site.url);
    const long = ['/assets/casino_ambience_vegas_paris_casino.mp3', '/assets/music_main.mp3',
      '/assets/snd_diceroll.wav', '/assets/snd_increase_coin.wav'];
    const streamed = await page.evaluate((paths) => ({
      sounds: Object.keys(window.crapsSite.sounds).sort(),
      inData: paths.filter((p) => FS.analyzePath(p).exists),
    }), long);
    assert.deepEqual(streamed.sounds, long);
    assert.deepEqual(streamed.inData, [], 'not in the data package the first frame waits for');
    await page.waitForFunction(() => window.crapsAudioState().musicPlaying &&
      /music_main\.mp3$/.test(window.crapsAudioState().music), null, { timeout: 15000 });
    const fetched = await page.evaluate(() => ({
      first: window.crapsState.firstFrameAt,
      audio: window.audioContextMadeAt,
      starts: performance.getEntriesByType('resource').filter((e) => /\/sounds\//.test(e.name)).map((e) => e.startTime),
    }));
    assert.equal(fetched.starts.length, long.length);
    for (const t of fetched.starts) assert.ok(t >= fetched.first, `a sound fetched at ${t} ms, before the first frame at ${fetched.first} ms`);
    assert.ok(fetched.audio >= fetched.first, `the audio context made at ${fetched.audio} ms, the first frame at ${fetched.first} ms`);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('an effect still on its way when played sounds only if it comes in soon after', async () => {
  const browser = await h.launch();
  try {
    const context = await browser.newContext({ viewport: h.VIEW });
    const page = await context.newPage();
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await page.route(/\/sounds\/snd_increase_coin\./, async (route) => { await held; await route.continue(); });
    await page.goto(h.atTable(site.url));
    await page.waitForFunction(() => window.crapsState.firstFrameAt > 0, null, { timeout: 30000 });
    const effect = '/assets/snd_increase_coin.caf';
    const before = await page.evaluate((path) => {
      Module.crapsAudio.playEffect(path);
      return window.crapsAudioState().effectsStarted;
    }, effect);
    await page.waitForTimeout(600);
    release();
    await page.waitForFunction(() => Object.keys(Module.crapsAudio.buffers)
      .some((p) => /snd_increase_coin/.test(p)), null, { timeout: 15000 });
    await page.waitForTimeout(100);
    assert.equal(await page.evaluate(() => window.crapsAudioState().effectsStarted), before, 'a second late: left out');
    // Once in, it sounds when played.
    await page.evaluate((path) => Module.crapsAudio.playEffect(path), effect);
    await page.waitForFunction((n) => window.crapsAudioState().effectsStarted === n + 1, before, { timeout: 5000 });
  } finally {
    await browser.close();
  }
});
