// The page's frame time on a phone, measured: headless chromium (SwiftShader) at 390x844 CSS
// pixels and density 3, the game entered, the gun held firing, then the quality left to settle
// and the frames counted. Pages of two builds run in turns. Not part of ./test: a measurement.
//   node tests/web/frame_rate.mjs --page build/web/page [--page OLD/page] [--rounds 2]
import os from 'node:os';
import {parseArgs} from 'node:util';

import {enterGame, frames, launch, openGame, run, servePage, waitFrames} from './harness.mjs';

const {values} = parseArgs({
  options: {
    page: {type: 'string', multiple: true, default: ['build/web/page']},
    rounds: {type: 'string', default: '2'},
    settle: {type: 'string', default: '10'},
  },
});

// Upgrades bought and the gun held firing into the field, as the page's figures do.
const kScene = [
  'give gold 1e9',
  ...Array.from({length: 12}, (_, i) => `click UI/Mine/Hud/Upgrades/Upgrade${i % 2}`),
  'stick right -0.25 1',
];

async function measure(origin) {
  const b = await launch({width: 390, height: 844, dpr: 3, phone: true});
  try {
    const {page} = b;
    await openGame(page, origin);
    await enterGame(page, async (p) => page.touchscreen.tap(p.x, p.y));
    for (const line of kScene) await run(page, line);
    await waitFrames(page, 30);
    await new Promise((r) => setTimeout(r, Number(values.settle) * 1000));
    const f0 = await frames(page);
    const t0 = Date.now();
    await new Promise((r) => setTimeout(r, 5000));
    const period = (Date.now() - t0) / ((await frames(page)) - f0);
    const t = await page.evaluate(() => window.veinstrike.timings());
    const canvas = await page.evaluate(() => {
      const c = document.querySelector('canvas');
      return `${c.width}x${c.height}`;
    });
    return {period, ...t, canvas};
  } finally {
    await b.close();
  }
}

const sites = [];
for (const dir of values.page) sites.push({dir, site: await servePage(dir)});
try {
  console.log(`${os.cpus().length} cores, load average ${os.loadavg()[0].toFixed(1)}`);
  for (let r = 0; r < Number(values.rounds); r++) {
    const order = r % 2 === 0 ? sites : [...sites].reverse();
    for (const {dir, site} of order) {
      const m = await measure(site.origin);
      const quality = m.msaa === undefined ? '' : `  msaa ${m.msaa}, scale ${m.scale.toFixed(2)}`;
      console.log(
          `${dir}: ${m.period.toFixed(1)} ms a frame, frame work ${m.frame_ms.toFixed(1)} ms,` +
          ` drawing buffer ${m.canvas}${quality}`);
    }
  }
} finally {
  for (const {site} of sites) await site.close();
}
