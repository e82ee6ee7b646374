// The page's frame time on a phone: headless chromium (SwiftShader) at 390x844 CSS pixels and
// density 3, the game entered, upgrades bought and the gun held firing, the quality left to
// settle, then the frames counted over 5 s. Shared by frame_rate.mjs and figures.mjs.
import {enterGame, frames, launch, openGame, run, waitFrames} from './harness.mjs';

// Upgrades bought and the gun held firing into the field, as the page's figures do.
export const kScene = [
  'give gold 1e9',
  ...Array.from({length: 12}, (_, i) => `click UI/Mine/Hud/Upgrades/Upgrade${i % 2}`),
  'stick right -0.25 1',
];

// period: ms a frame; frame_ms, step_ms, msaa, scale: the page's timings(); canvas: its buffer.
export async function phoneFrames(origin, {settleSeconds = 10} = {}) {
  const b = await launch({width: 390, height: 844, dpr: 3, phone: true});
  try {
    const {page} = b;
    await openGame(page, origin);
    await enterGame(page, async (p) => page.touchscreen.tap(p.x, p.y));
    for (const line of kScene) await run(page, line);
    await waitFrames(page, 30);
    await new Promise((r) => setTimeout(r, settleSeconds * 1000));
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
