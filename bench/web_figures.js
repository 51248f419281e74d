// web_figures.js - figures of the web build's site, printed (a benchmark, not a timed test):
//   first visit at a device pixel ratio of 1 and of 2: every file the page and its service worker
//     fetch, by file type, each compressed with gzip -9   (goal: <= 1.9 MB at 1, <= 3.2 MB at 2)
//   loading over DevTools network emulation, fresh context each load, beside two floors in the
//     same run (a page drawing one WebGL frame; a page fetching the files the first frame needs):
//     navigation to the first drawn frame        (goal: median <= 0.45 s at 20 Mbit/s and 40 ms,
//                                                 <= 1.2 s at 9 Mbit/s and 170 ms)
//     at 20 Mbit/s: the longest main-thread frame after the first, during the first 10 s (goal:
//     <= 16.7 ms), when the last picture was in, and the page's layout shift (goal 0)
//   frame CPU in the page over busy play: the whole-game script in real time, the page's main
//   thread task time (DevTools' TaskDuration) per frame, mean and the share of the 1/60 s budget
//   missed display frames at a device pixel ratio of 2 (2048x1536): the table in the bet state,
//     the share of animation-frame intervals longer than 1.5 display frames, beside a page of the
//     same canvas size drawing one full-screen textured quad a frame, in the same run (goal: the
//     table at most 1 point of a percent above the quad)
//   memory over rolls: JS heap, ArrayBuffer backing stores and wasm memory after garbage
//     collection, at the table before the rolls and after them (goal: flat)
//   a page turned across the 2x threshold and back: the main thread's time of every frame while
//     the other set streams in and the engine switches                 (goal: none over 16.7 ms)
//
// Usage: node bench/web_figures.js [LOADS] [ROLLS]   (after scripts/build-web and npm ci in
//   tests/web; LOADS defaults to 9, ROLLS to 500, at most 1000).
//   FIGURES=sizes,loading,cpu,turned,frames,memory picks parts (default all); BEFORE_SITE=DIR
//   measures that site too (an earlier build) in the same run.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const h = require('../tests/web/harness');

const MB = 1024 * 1024;
const NETWORK = { offline: false, latency: 40, downloadThroughput: 20e6 / 8, uploadThroughput: 20e6 / 8 };

const stat = (values) => {
  const v = [...values].sort((a, b) => a - b);
  return { min: v[0], median: v[v.length >> 1], max: v[v.length - 1] };
};
const fmt = (s, unit, digits) => `min ${s.min.toFixed(digits)} / median ${s.median.toFixed(digits)} / max ${s.max.toFixed(digits)} ${unit}`;

// What a first visit fetches (the page's requests and its worker's), by site path.
async function firstVisit(url, ratio) {
  const context = await h.launchPersistent(h.tempDir('figures'), { deviceScaleFactor: ratio });
  const fetched = new Set();
  context.on('request', (r) => {
    const u = new URL(r.url());
    if (u.origin === new URL(url).origin) fetched.add(decodeURIComponent(u.pathname.slice(1)) || 'index.html');
  });
  try {
    const { page } = await h.open(context, url);
    // Until the worker has stored the site (it registers once the pictures are in).
    for (let i = 0; i < 300; ++i) {
      const stored = await page.evaluate(async () => {
        const key = 'craps-' + window.crapsSite.version;
        return (await caches.keys()).includes(key) && !!(await (await caches.open(key)).match('.complete'));
      });
      if (stored) break;
      await page.waitForTimeout(100);
    }
    await page.waitForTimeout(500);
  } finally {
    await context.close();
  }
  return [...fetched].sort();
}

function sizes(label, dir, ratio, files) {
  const byType = new Map();
  let total = 0;
  for (const name of files) {
    const file = path.join(dir, name);
    if (!fs.existsSync(file)) continue;
    const gz = zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
    const type = path.extname(name).slice(1) || name;
    const t = byType.get(type) || { files: 0, gz: 0 };
    t.files++;
    t.gz += gz;
    byType.set(type, t);
    total += gz;
  }
  console.log(`${label}: first visit at a device pixel ratio of ${ratio}, each file gzip -9`);
  for (const [type, t] of [...byType].sort((a, b) => b[1].gz - a[1].gz))
    console.log(`  ${type.padEnd(12)} ${String(t.files).padStart(3)} files ${(t.gz / MB).toFixed(3).padStart(7)} MB`);
  console.log(`  total        ${String(files.length).padStart(3)} files ${(total / MB).toFixed(3).padStart(7)} MB (goal <= ${ratio === 1 ? 1.9 : 3.2} MB)`);
}

// The loading's floors, pages served beside the site by the same server (the same compression):
//   'one frame':  the page alone, drawing one WebGL frame as soon as it runs (what any page costs);
//   'same files': the page asking at once for the files the game's first frame needs (its script,
//                 its program, its data), compiling the program as it streams in and drawing one
//                 WebGL frame once all are in (the download's floor for this program).
function floorSite(siteDir) {
  const dir = h.tempDir('floors');
  const html = fs.readFileSync(path.join(siteDir, 'index.html'), 'utf8');
  const files = JSON.parse(/window\.crapsSite = (\{.*?\});<\/script>/.exec(html)[1]).files;
  const script = /<script async type="text\/javascript" src="([^"]+)"/.exec(html)[1];
  const needed = [script, files['index.wasm'], files['index.data']];
  for (const name of needed)
    for (const suffix of ['', '.br', '.gz'])
      if (fs.existsSync(path.join(siteDir, name + suffix)))
        fs.copyFileSync(path.join(siteDir, name + suffix), path.join(dir, name + suffix));
  const page = (body) => `<!doctype html><html><head><meta charset="utf-8"></head><body style="margin:0;background:#000">
<canvas id="canvas" style="position:absolute;left:0;top:0;width:1024px;height:768px"></canvas><script>
window.crapsState = { firstFrameAt: 0 };
const frame = () => requestAnimationFrame(() => {
  const gl = document.getElementById('canvas').getContext('webgl', { alpha: false, antialias: false });
  gl.clearColor(0, 0, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT);
  window.crapsState.firstFrameAt = performance.now();
});
${body}
</script></body></html>`;
  fs.writeFileSync(path.join(dir, 'index.html'), page('frame();'));
  fs.writeFileSync(path.join(dir, 'files.html'), page(`
const bytes = (name) => fetch(name).then((r) => r.arrayBuffer());
Promise.all([bytes(${JSON.stringify(script)}), bytes(${JSON.stringify(files['index.data'])}),
             WebAssembly.compileStreaming(fetch(${JSON.stringify(files['index.wasm'])}))]).then(frame);`));
  return dir;
}

// Navigation to the first drawn frame, over DevTools network emulation, a fresh context each load;
// the sites' loads and the floors' interleaved, so that they share the run's conditions.
const PROFILES = [
  { name: '20 Mbit/s, 40 ms', goal: 0.45, net: NETWORK, whole: true },
  { name: '9 Mbit/s, 170 ms', goal: 1.2, net: { offline: false, latency: 170, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 } },
];
async function loading(browser, sites, floors, runs) {
  const own = (name) => (sites.length > 1 ? `floor: ${name}'s files` : 'floor: same files');
  for (const profile of PROFILES) {
    const byName = new Map();
    const add = (name, key, v) => {
      const m = byName.get(name) || {};
      (m[key] = m[key] || []).push(v);
      byName.set(name, m);
    };
    const pages = [...sites, ['floor: one frame', floors[0].url],
      ...sites.map(([name], i) => [own(name), floors[i].url + 'files.html'])];
    for (let i = 0; i < runs; ++i)
      for (const [name, url] of pages) {
        const context = await browser.newContext({ viewport: h.VIEW });
        const page = await context.newPage();
        const cdp = await context.newCDPSession(page);
        await cdp.send('Network.enable');
        await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
        await cdp.send('Network.emulateNetworkConditions', profile.net);
        await page.goto(url);
        await page.waitForFunction(() => window.crapsState && window.crapsState.firstFrameAt > 0, null,
          { timeout: 60000, polling: 10 });
        add(name, 'first', (await page.evaluate(() => window.crapsState.firstFrameAt)) / 1000);
        if (profile.whole && !name.startsWith('floor')) {
          await page.waitForFunction(() => window.crapsState.frameMs.length >= 600, null, { timeout: 60000, polling: 200 });
          const r = await page.evaluate(() => ({ frames: window.crapsState.frameMs, pictures: window.crapsPictures.completedAt }));
          // The page's layout shifts up to now (the canvas placed late moves it).
          add(name, 'shift', await page.evaluate(() => new Promise((resolve) => {
            let sum = 0;
            new PerformanceObserver((list) => { for (const e of list.getEntries()) sum += e.value; })
              .observe({ type: 'layout-shift', buffered: true });
            setTimeout(() => resolve(sum), 200);
          })));
          const later = r.frames.slice(1);
          add(name, 'longest', Math.max(...later));
          add(name, 'over', later.filter((ms) => ms > 1000 / 60).length);
          add(name, 'pictures', r.pictures / 1000);
        }
        await context.close();
      }
    const median = (name) => stat(byName.get(name).first).median;
    console.log(`loading over ${profile.name}, ${runs} loads each:`);
    for (const [name, m] of byName) {
      const ratios = name.startsWith('floor') ? '' :
        `; ${(median(name) / median(own(name))).toFixed(2)}x its files' floor, ` +
        `${(median(name) / median('floor: one frame')).toFixed(2)}x one frame's`;
      console.log(`  ${name}: navigation to first frame ${fmt(stat(m.first), 's', 3)}` +
                  (name.startsWith('floor') ? '' : ` (goal: median <= ${profile.goal} s)`) + ratios);
      if (!m.longest) continue;
      console.log(`    longest frame after first  ${fmt(stat(m.longest), 'ms', 1)} of main-thread time in the first 600 frames (goal <= 16.7 ms)`);
      console.log(`    frames over 16.7 ms        ${fmt(stat(m.over), '', 0)}`);
      console.log(`    every picture in           ${fmt(stat(m.pictures), 's', 3)} after navigation`);
      console.log(`    layout shift               ${fmt(stat(m.shift), '', 3)} (goal 0)`);
    }
  }
}

async function frameCpu(browser, url) {
  const script = fs.readFileSync(path.join(h.ROOT, 'tests/game/scripts/whole_game.txt'), 'utf8');
  const context = await browser.newContext({ viewport: h.VIEW });
  const { page } = await h.open(context, h.scriptUrl(url, { seed: 3, size: '1024x768', speed: 1, script }));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const sample = async () => {
    const m = (await cdp.send('Performance.getMetrics')).metrics;
    const task = m.find((x) => x.name === 'TaskDuration').value;
    return { task, frames: await page.evaluate(() => window.crapsState.frames) };
  };
  // From the table on: chips, the drag, the throw, the roll and the resolution.
  await page.waitForFunction(() => window.crapsState.frames >= 300, null, { timeout: 60000 });
  const a = await sample();
  await page.waitForFunction(() => window.crapsState.done, null, { timeout: 120000, polling: 100 });
  const b = await sample();
  const perFrame = ((b.task - a.task) * 1000) / (b.frames - a.frames);
  console.log(`frame CPU over busy play: ${perFrame.toFixed(2)} ms a frame on the page's main thread ` +
              `(${(perFrame / (1000 / 60) * 100).toFixed(0)}% of 1/60 s) over ${b.frames - a.frames} frames`);
  await context.close();
}

// To the table and a chip pending: the bet state, where a player spends most of the game.
const TO_BET = 'seconds 4.5\ntap 221 200\nseconds 1\ntap 560 30\nseconds 1\n';

// Intervals between animation frames over `count` frames, in the page.
async function intervals(page, count) {
  return page.evaluate((n) => new Promise((resolve) => {
    const t = [];
    const tick = (now) => {
      t.push(now);
      if (t.length > n) resolve(t.slice(1).map((x, i) => x - t[i]));
      else requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }), count);
}
const missedShare = (ms) => ms.filter((x) => x > 1.5 * (1000 / 60)).length / ms.length;

// One full-screen textured quad a frame, blended as the game blends, on a canvas of the game's size.
const ONE_QUAD = `<!doctype html><body style="margin:0;background:#000">
<canvas id="c" style="position:absolute;left:0;top:0;width:1024px;height:768px"></canvas><script>
const c = document.getElementById('c');
c.width = 1024 * devicePixelRatio; c.height = 768 * devicePixelRatio;
const gl = c.getContext('webgl', { alpha: false, antialias: false });
const sh = (type, src) => { const s = gl.createShader(type); gl.shaderSource(s, src); gl.compileShader(s); return s; };
const p = gl.createProgram();
gl.attachShader(p, sh(gl.VERTEX_SHADER, 'attribute vec2 a; varying vec2 v; void main(){ v = a * 0.5 + 0.5; gl_Position = vec4(a, 0.0, 1.0); }'));
gl.attachShader(p, sh(gl.FRAGMENT_SHADER, 'precision mediump float; uniform sampler2D t; varying vec2 v; void main(){ gl_FragColor = texture2D(t, v); }'));
gl.bindAttribLocation(p, 0, 'a'); gl.linkProgram(p); gl.useProgram(p);
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1, 1]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
const px = new Uint8Array(1024 * 1024 * 4); for (let i = 0; i < px.length; ++i) px[i] = (i * 2654435761) >>> 24;
gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1024, 1024, 0, gl.RGBA, gl.UNSIGNED_BYTE, px);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
gl.enable(gl.BLEND); gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
const draw = () => { gl.clear(gl.COLOR_BUFFER_BIT); gl.drawArrays(gl.TRIANGLES, 0, 6); requestAnimationFrame(draw); };
requestAnimationFrame(draw);
</script>`;

async function missedFrames(browser, sites, runs) {
  const FRAMES = 600;
  const byName = new Map();
  const add = (name, v) => byName.set(name, [...(byName.get(name) || []), v]);
  for (let i = 0; i < runs; ++i) {
    {
      const context = await browser.newContext({ viewport: h.VIEW, deviceScaleFactor: 2 });
      const page = await context.newPage();
      await page.setContent(ONE_QUAD);
      await page.waitForTimeout(1000);
      add('one quad', missedShare(await intervals(page, FRAMES)));
      await context.close();
    }
    for (const [name, url] of sites) {
      const context = await browser.newContext({ viewport: h.VIEW, deviceScaleFactor: 2 });
      const { page } = await h.open(context, h.scriptUrl(url, { seed: 3, size: '1024x768', speed: 1, script: TO_BET,
                                                                 frames: FRAMES + 300 }));
      // The script's 395 frames, then the table as it stands.
      await page.waitForFunction(() => window.crapsState.frames >= 460, null, { timeout: 120000, polling: 100 });
      add(name, missedShare(await intervals(page, FRAMES)));
      await context.close();
    }
  }
  // The splash's timeline in a player's session at the same ratio: from the first frame to the
  // menu's build (its music starts), 3.0 s by design once the splash's pictures are in.
  for (let i = 0; i < runs; ++i)
    for (const [name, url] of sites) {
      const context = await browser.newContext({ viewport: h.VIEW, deviceScaleFactor: 2 });
      const { page } = await h.open(context, url);
      await page.waitForFunction(() => /music_main/.test(window.crapsAudioState().music), null,
        { timeout: 60000, polling: 10 });
      const t = await page.evaluate(() => (performance.now() - window.crapsState.firstFrameAt) / 1000);
      add(`${name}: to menu`, t);
      await context.close();
    }
  console.log(`missed display frames at a pixel ratio of 2 (2048x1536), ${FRAMES} intervals, ${runs} fresh contexts each:`);
  for (const [name, v] of byName)
    if (/to menu/.test(name)) console.log(`  ${name.padEnd(18)} ${fmt(stat(v), 's from the first frame to the menu (design 3.0 s)', 2)}`);
    else console.log(`  ${name.padEnd(18)} ${fmt(stat(v.map((x) => x * 100)), '% of intervals', 1)}`);
}

// A script of `rolls` throws from the table (no bets: the dice, the physics and the settling). It
// travels in the page's address: about 80 bytes a roll, served by a server that takes a long head.
const MOST_ROLLS = 1000;
const ROLL = 'tap 100 610\nwait 30\ndown 512 100\nmove 520 130\nmove 545 200\nup 545 200\nwait 390\n';
const ROLL_FRAMES = 2 + 30 + 4 + 390;  // tap: down and up a frame each; the throw's four commands
const BEFORE_ROLLS = 'seconds 4.5\ntap 221 200\nseconds 1\n';
const FIRST_ROLL_AT = 270 + 2 + 60;
function rollsScript(rolls) {
  return BEFORE_ROLLS + ROLL.repeat(rolls);
}

async function memory(browser, sites, rolls) {
  console.log(`memory over ${rolls} rolls in the page, after garbage collection (MB):`);
  // Where it is sampled: at the table before the first roll, then after a share of the rolls.
  const marks = [...new Set([0, Math.round(rolls / 5), Math.round(rolls / 2), rolls])];
  for (const [name, url] of sites) {
    const context = await browser.newContext({ viewport: h.VIEW });
    // Saving as a player's session does: the table, the statistics and the settings after each roll.
    const { page } = await h.open(context, h.scriptUrl(url, { seed: 3, size: '1024x768', speed: 200, saving: 1,
                                                              script: rollsScript(rolls), frames: 60 }));
    const cdp = await context.newCDPSession(page);
    const sample = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      const u = await cdp.send('Runtime.getHeapUsage');
      const wasm = await page.evaluate(() => (typeof HEAPU8 !== 'undefined' ? HEAPU8.length : Module.HEAPU8.length));
      return { heap: u.usedSize / MB, buffers: (u.backingStorageSize || 0) / MB, wasm: wasm / MB };
    };
    const samples = [];
    for (const n of marks) {
      const frame = FIRST_ROLL_AT + n * ROLL_FRAMES;
      await page.waitForFunction((f) => window.crapsState.frames >= f || window.crapsState.done, frame,
        { timeout: 3600000, polling: 20 });
      samples.push({ rolls: n, ...(await sample()) });
    }
    const a = samples[0], b = samples[samples.length - 1];
    const perRoll = (x) => ((b[x] - a[x]) * MB / 1024 / rolls).toFixed(2);
    console.log(`  ${name.padEnd(8)} JS heap ${samples.map((s) => s.heap.toFixed(2)).join(' -> ')} (${perRoll('heap')} KB a roll), ` +
                `ArrayBuffers ${samples.map((s) => s.buffers.toFixed(3)).join(' -> ')} (${perRoll('buffers')} KB a roll), ` +
                `wasm ${samples.map((s) => s.wasm.toFixed(1)).join(' -> ')}, after ${marks.join(' / ')} rolls`);
    await context.close();
  }
}

// A page loaded upright at a pixel ratio of 1.5 (the 1x set) and turned: the 2x set streams in and
// the engine switches to it; then turned back. The main thread's time of every frame meanwhile.
async function turned(browser, url) {
  const context = await browser.newContext({ viewport: { width: 768, height: 1024 }, deviceScaleFactor: 1.5, hasTouch: true });
  try {
    const { page } = await h.open(context, url);
    await page.waitForFunction(() => window.crapsPictures.complete && window.crapsState.frames >= 400, null, { timeout: 60000 });
    for (const [w, hh, set] of [[1024, 768, '2'], [768, 1024, '1']]) {
      await page.evaluate(() => { window.crapsState.switchFrameMs = []; });
      await page.setViewportSize({ width: w, height: hh });
      await page.waitForFunction((s) => window.crapsState.pictureSet === s, set, { timeout: 60000 });
      const ms = await page.evaluate(() => window.crapsState.switchFrameMs || []);
      console.log(`turned to the ${set}x set: ${ms.length} frames, longest ${Math.max(...ms).toFixed(1)} ms, ` +
                  `${ms.filter((m) => m > 16.7).length} over 16.7 ms (goal: none)`);
    }
  } finally {
    await context.close();
  }
}

(async () => {
  const runs = Math.max(1, Number(process.argv[2] || 9));
  const rolls = Math.min(MOST_ROLLS, Math.max(1, Number(process.argv[3] || 500)));
  const parts = new Set((process.env.FIGURES || 'sizes,loading,cpu,turned,frames,memory').split(','));
  // The memory part's script travels in the address: the servers take a long request head.
  const long = { maxHeaderSize: 256 * 1024 };
  const site = await h.serve(h.WEB_DIR, 0, '127.0.0.1', long);
  const before = process.env.BEFORE_SITE ? await h.serve(process.env.BEFORE_SITE, 0, '127.0.0.1', long) : null;
  const sites = [['now', site.url]];
  if (before) sites.unshift(['before', before.url]);
  try {
    if (parts.has('sizes')) {
      const dirs = { before: process.env.BEFORE_SITE, now: h.WEB_DIR };
      for (const ratio of [1, 2])
        for (const [label, url] of sites) sizes(label, dirs[label], ratio, await firstVisit(url, ratio));
    }
    const browser = await h.launch();
    try {
      if (parts.has('loading')) {
        const dirs = { before: process.env.BEFORE_SITE, now: h.WEB_DIR };
        const floors = [];
        try {
          for (const [name] of sites) floors.push(await h.serve(floorSite(dirs[name]), 0));
          await loading(browser, sites, floors, runs);
        } finally {
          for (const f of floors) f.server.close();
        }
      }
      if (parts.has('cpu')) await frameCpu(browser, site.url);
      if (parts.has('frames')) await missedFrames(browser, sites, Math.min(runs, 7));
      if (parts.has('memory')) await memory(browser, sites, rolls);
      if (parts.has('turned')) await turned(browser, site.url);
    } finally {
      await browser.close();
    }
  } finally {
    site.server.close();
    if (before) before.server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
