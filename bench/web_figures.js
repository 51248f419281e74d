// web_figures.js - figures of the web build's site, printed (a benchmark, not a timed test):
//   first visit at a device pixel ratio of 1: every file the page and its service worker fetch,
//     by file type, each compressed with gzip -9                        (goal: <= 2.5 MB in all)
//   loading over DevTools network emulation (20 Mbit/s, 40 ms), fresh profile each load:
//     navigation to the first drawn frame                                (goal: median <= 1.0 s)
//     the longest main-thread frame after the first, during the first 10 s (goal: <= 16.7 ms)
//     when the last picture was in
//   frame CPU in the page over busy play: the whole-game script in real time, the page's main
//   thread task time (DevTools' TaskDuration) per frame, mean and the share of the 1/60 s budget
//   a page turned across the 2x threshold and back: the main thread's time of every frame while
//     the other set streams in and the engine switches                 (goal: none over 16.7 ms)
//
// Usage: node bench/web_figures.js [LOADS]   (after scripts/build-web and npm ci in tests/web;
//                                             LOADS defaults to 9)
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
async function firstVisit(url) {
  const context = await h.launchPersistent(h.tempDir('figures'));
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

function sizes(files) {
  const byType = new Map();
  let total = 0;
  for (const name of files) {
    const file = path.join(h.WEB_DIR, name);
    if (!fs.existsSync(file)) continue;
    const gz = zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
    const type = path.extname(name).slice(1) || name;
    const t = byType.get(type) || { files: 0, gz: 0 };
    t.files++;
    t.gz += gz;
    byType.set(type, t);
    total += gz;
  }
  console.log('first visit at a device pixel ratio of 1, each file gzip -9');
  for (const [type, t] of [...byType].sort((a, b) => b[1].gz - a[1].gz))
    console.log(`  ${type.padEnd(12)} ${String(t.files).padStart(3)} files ${(t.gz / MB).toFixed(3).padStart(7)} MB`);
  console.log(`  total        ${String(files.length).padStart(3)} files ${(total / MB).toFixed(3).padStart(7)} MB (goal <= 2.5 MB)`);
}

async function loading(browser, url, runs) {
  const first = [], longest = [], over = [], pictures = [];
  for (let i = 0; i < runs; ++i) {
    const context = await browser.newContext({ viewport: h.VIEW });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', NETWORK);
    await page.goto(url);
    await page.waitForFunction(() => window.crapsState && window.crapsState.frameMs.length >= 600, null,
      { timeout: 60000, polling: 200 });
    const r = await page.evaluate(() => ({
      first: window.crapsState.firstFrameAt, frames: window.crapsState.frameMs,
      pictures: window.crapsPictures.completedAt,
    }));
    first.push(r.first / 1000);
    const later = r.frames.slice(1);
    longest.push(Math.max(...later));
    over.push(later.filter((ms) => ms > 1000 / 60).length);
    pictures.push(r.pictures / 1000);
    await context.close();
  }
  console.log(`loading over ${NETWORK.downloadThroughput * 8 / 1e6} Mbit/s, ${NETWORK.latency} ms, ${runs} loads:`);
  console.log(`  navigation to first frame  ${fmt(stat(first), 's', 3)} (goal: median <= 1.0 s)`);
  console.log(`  longest frame after first  ${fmt(stat(longest), 'ms', 1)} of main-thread time in the first 600 frames (goal <= 16.7 ms)`);
  console.log(`  frames over 16.7 ms        ${fmt(stat(over), '', 0)}`);
  console.log(`  every picture in           ${fmt(stat(pictures), 's', 3)} after navigation`);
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
  const site = await h.serve(h.WEB_DIR, 0);
  try {
    sizes(await firstVisit(site.url));
    const browser = await h.launch();
    try {
      await loading(browser, site.url, runs);
      await frameCpu(browser, site.url);
      await turned(browser, site.url);
    } finally {
      await browser.close();
    }
  } finally {
    site.server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
