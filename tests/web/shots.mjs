// The page's screenshots on a phone (390x844 at 3x): the mine after some upgrades, and the same
// with both sticks held by two fingers.
import fs from 'node:fs';
import path from 'node:path';
import {
  Touch,
  enterGame,
  launch,
  openGame,
  run,
  servePage,
  stickPoint,
  waitFrames,
} from './harness.mjs';

const kSetup = [
  'give gold 1e9',
  'give ruby 25000',
  'give dia 1200',
  ...Array.from({ length: 12 }, (_, i) => `click UI/Mine/Hud/Upgrades/Upgrade${i % 2}`),
];

async function shoot(page, file) {
  await page.screenshot({ path: file });
  console.log(file);
}

export async function makeShots(config, dir) {
  fs.mkdirSync(dir, { recursive: true });
  const site = await servePage(config.page);
  const b = await launch({ width: 390, height: 844, dpr: 3, phone: true });
  try {
    const { page } = b;
    await openGame(page, site.origin);
    const touch = await Touch.of(page);
    await enterGame(page, (p) => touch.tap(p));
    for (const line of kSetup) await run(page, line);
    await waitFrames(page, 60);
    await shoot(page, path.join(dir, 'web_phone.png'));

    const left = await stickPoint(page, 'left');
    const right = await stickPoint(page, 'right');
    await touch.start([
      { ...left, id: 1 },
      { ...right, id: 2 },
    ]);
    for (let i = 1; i <= 6; i++) {
      await touch.move([
        { x: left.x + 6 * i, y: left.y - 10 * i, id: 1 },
        { x: right.x - 4 * i, y: right.y - 12 * i, id: 2 },
      ]);
    }
    await waitFrames(page, 15);
    await shoot(page, path.join(dir, 'web_touch.png'));
    await touch.end();
  } finally {
    await b.close();
    await site.close();
  }
}
