// web_figures.js - figures of the web build, printed (not a timed test):
//   download size: index.wasm + index.js + index.data, raw and gzip      (goal: <= 5 MB gzip)
//   navigation to the first drawn frame, in headless Chromium            (goal: <= 1.5 s here)
//   frame CPU in the page over busy play: the whole-game script in real time, the page's main
//   thread task time (DevTools' TaskDuration) per frame, mean and the share of the 1/60 s budget
//
// Usage: node bench/web_figures.js   (after scripts/build-web and npm ci in tests/web)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const h = require('../tests/web/harness');

const MB = 1024 * 1024;

function sizes() {
  let raw = 0, gz = 0;
  const rows = [];
  for (const name of ['index.wasm', 'index.js', 'index.data', 'index.html']) {
    const body = fs.readFileSync(path.join(h.WEB_DIR, name));
    const g = zlib.gzipSync(body, { level: 9 }).length;
    raw += body.length;
    gz += g;
    rows.push(`  ${name.padEnd(11)} ${(body.length / MB).toFixed(2).padStart(6)} MB raw ${(g / MB).toFixed(2).padStart(6)} MB gzip`);
  }
  console.log('download size');
  rows.forEach((r) => console.log(r));
  console.log(`  total       ${(raw / MB).toFixed(2).padStart(6)} MB raw ${(gz / MB).toFixed(2).padStart(6)} MB gzip (goal <= 5 MB gzip)`);
}

async function firstFrame(browser, url, runs) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const context = await browser.newContext({ viewport: h.VIEW });
    const { page } = await h.open(context, url);
    times.push(await page.evaluate(() => window.crapsState.firstFrameAt));  // ms since navigation start
    await context.close();
  }
  times.sort((a, b) => a - b);
  console.log(`navigation to first frame: median ${(times[runs >> 1] / 1000).toFixed(3)} s, ` +
              `min ${(times[0] / 1000).toFixed(3)} s, max ${(times[runs - 1] / 1000).toFixed(3)} s over ${runs} loads (goal <= 1.5 s)`);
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

(async () => {
  sizes();
  const site = await h.serve(h.WEB_DIR, 0);
  const browser = await h.launch();
  try {
    await firstFrame(browser, site.url, 5);
    await frameCpu(browser, site.url);
  } finally {
    await browser.close();
    site.server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
