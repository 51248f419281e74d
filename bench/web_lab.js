// web_lab.js - the strategy lab's speed in the page (a benchmark, not a timed test): rolls per
// second of wall time of a flat one-kind plan and of a plan of seven kinds, played by the web
// build's own program in headless Chromium (goal: at least 5 million rolls a second).
//
// Usage: node bench/web_lab.js   (after scripts/build-web and npm ci in tests/web)
'use strict';
const h = require('../tests/web/harness');

const PLANS = {
  'flat Field': 'rolls 1000\nbankroll 100000000\nbet Field 10 every\n',
  'cover the numbers': 'rolls 1000\nbankroll 100000000\nbet PassLine 25 comeout\nbet Rec4 10 point\n' +
    'bet Rec5 10 point\nbet Rec6 12 point\nbet Rec8 12 point\nbet Rec9 10 point\nbet Rec10 10 point\n',
};

(async () => {
  const site = await h.serve(h.WEB_DIR, 0);
  const browser = await h.launch();
  try {
    const context = await browser.newContext({ viewport: h.VIEW });
    const { page } = await h.open(context, site.url);
    for (const [name, plan] of Object.entries(PLANS)) {
      const best = await page.evaluate((p) => {
        let best = Infinity;
        for (let i = 0; i < 5; ++i) {
          const t0 = performance.now();
          window.crapsLab(p, 2000, i + 1);
          best = Math.min(best, performance.now() - t0);
        }
        return best;
      }, plan);
      const rate = 2000 * 1000 / (best / 1000);
      console.log(`${name.padEnd(18)} ${(rate / 1e6).toFixed(1)} M rolls/s of wall time (2,000 x 1,000 rolls in ${best.toFixed(0)} ms)`);
    }
  } finally {
    await browser.close();
    site.server.close();
  }
})();
