// hostile.test.js - the page against what its address and its window can throw at it: test
// parameters that once froze the tab, and resizes from the first moment at phone, tablet and
// desktop sizes. Any uncaught page exception fails these tests.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

let site;
before(async () => { site = await h.serve(h.WEB_DIR, 0); });
after(() => site && site.server.close());

test('test parameters from the address are bounded: no speed or wait freezes the tab', async () => {
  const browser = await h.launch();
  try {
    const context = await browser.newContext({ viewport: h.VIEW });
    // Past the bound, the speed is refused like any bad argument, with the game's notice.
    let page = await context.newPage();
    let errors = h.watchErrors(page);
    const warnings = [];
    page.on('console', (m) => warnings.push(m.text()));
    await page.goto(h.scriptUrl(site.url, { script: 'wait 100000000', speed: '1000000' }));
    await page.waitForFunction(() => document.body.innerText.includes('cannot start'), null, { timeout: 30000 });
    assert.ok(warnings.some((w) => w.includes('speed wants a whole number from 1 to 1000')), warnings.join('\n'));
    assert.deepEqual(errors, []);
    await page.close();

    // At the most speed, a script of days still leaves the page answering: no task of the page
    // runs long (a task of scripted frames stops after a few milliseconds of them).
    page = await context.newPage();
    errors = h.watchErrors(page);
    await page.goto(h.scriptUrl(site.url, { script: 'wait 100000000', speed: '1000' }));
    await page.waitForFunction(() => window.crapsState.frames > 100, null, { timeout: 30000, polling: 100 });
    const longest = await page.evaluate(() => new Promise((resolve) => {
      let most = 0;
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) most = Math.max(most, e.duration);
      }).observe({ type: 'longtask' });
      setTimeout(() => resolve(most), 2000);
    }));
    assert.ok(longest < 2000, `a task of the page ran ${longest} ms`);
    assert.equal(await page.evaluate(() => window.crapsState.done), false);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('no page exception at phone, tablet and desktop sizes, resized while it loads', async () => {
  const browser = await h.launch();
  try {
    const sizes = [
      { width: 390, height: 844 }, { width: 844, height: 390 }, { width: 768, height: 1024 }, { width: 1920, height: 1080 },
    ];
    for (const viewport of sizes) {
      const context = await browser.newContext({ viewport, hasTouch: true, isMobile: viewport.width < 900 });
      // A phone's page is resized as its bars come and go, the first time before the program is
      // ready: resize events from the first moment until the first frame.
      await context.addInitScript(() => {
        const t = setInterval(() => {
          window.dispatchEvent(new Event('resize'));
          if (window.crapsState && window.crapsState.firstFrameAt > 0) clearInterval(t);
        }, 1);
      });
      const { page, errors } = await h.open(context, site.url);
      await h.frames(page, 30);
      await page.setViewportSize({ width: viewport.height, height: viewport.width });  // turned
      await h.frames(page, 30);
      assert.deepEqual(errors, [], `${viewport.width}x${viewport.height}`);
      await context.close();
    }
  } finally {
    await browser.close();
  }
});
