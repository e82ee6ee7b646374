// The page in a real browser: first frame, the sticks under a mouse and under two fingers, a
// purchase by touch that survives a reload, the online ranking, and the layout on phones.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  Touch,
  center,
  decodePng,
  enterGame,
  frames,
  get,
  getList,
  getNumber,
  kLoadTimeout,
  launch,
  locate,
  openGame,
  pictureSpread,
  run,
  servePage,
  startGameServer,
  stickPoint,
  waitFor,
  waitFrames,
  waitReady,
} from './harness.mjs';

const kTestTimeout = 4 * kLoadTimeout;

export function defineTests(config) {
  let site;
  before(async () => {
    site = await servePage(config.page);
  });
  after(async () => {
    await site?.close();
  });

  // Runs body with a browser of its own; on failure the page's console is part of the error.
  async function withBrowser(options, body) {
    const b = await launch(options);
    try {
      await body(b);
    } catch (e) {
      if (b.log.length) e.message += `\n  page console:\n    ${b.log.slice(-30).join('\n    ')}`;
      throw e;
    } finally {
      await b.close();
    }
  }

  const mouseTap = (page) => async (p) => {
    await page.mouse.click(p.x, p.y);
  };

  test('the first frame is drawn on the canvas', { timeout: kTestTimeout }, async () => {
    await withBrowser({}, async ({ page }) => {
      await openGame(page, site.origin);
      assert.ok((await frames(page)) >= 1, 'ready before any frame');
      const shot = decodePng(await page.locator('canvas#game').screenshot());
      const spread = pictureSpread(shot);
      // A cleared or single-colour canvas has one or two colours; the start screen has many.
      assert.ok(spread.colours >= 24, `only ${spread.colours} colours on the canvas`);
      assert.ok(spread.range >= 64, `brightness spans only ${spread.range}`);
      const more = await frames(page);
      await waitFor('frames after the first', async () => (await frames(page)) > more + 5);
      // The data's faces hold every letter of the start screen; the game's own faces and the
      // fallback come after.
      const letters = await waitFor('the game\'s faces and the fallback', async () => {
        const l = await page.evaluate(() => window.veinstrike.letters());
        return l.faces && l.fallback ? l : null;
      });
      assert.deepEqual(letters, { firstFrame: 0, faces: true, fallback: true });
    });
  });

  test('dragging the right stick with the mouse fires, letting go stops', { timeout: kTestTimeout }, async () => {
    await withBrowser({}, async ({ page }) => {
      await openGame(page, site.origin);
      await enterGame(page, mouseTap(page));
      const before = await getNumber(page, 'shots');
      const p = await stickPoint(page, 'right');
      await page.mouse.move(p.x, p.y);
      await page.mouse.down();
      await page.mouse.move(p.x, p.y - 90, { steps: 6 });
      await waitFor('shots while the stick is held', async () => (await getNumber(page, 'shots')) > before + 2);
      await page.mouse.up();
      await waitFrames(page, 10);
      const released = await getNumber(page, 'shots');
      await waitFrames(page, 20);
      assert.equal(await getNumber(page, 'shots'), released, 'shots go on after the mouse let go');
    });
  });

  test('two fingers walk and fire at once', { timeout: kTestTimeout }, async () => {
    await withBrowser({ phone: true }, async ({ page }) => {
      await openGame(page, site.origin);
      const touch = await Touch.of(page);
      await enterGame(page, (p) => touch.tap(p));
      const left = await stickPoint(page, 'left');
      const right = await stickPoint(page, 'right');
      const pos0 = await get(page, 'player_pos');
      const shots0 = await getNumber(page, 'shots');
      await touch.start([
        { ...left, id: 1 },
        { ...right, id: 2 },
      ]);
      for (let i = 1; i <= 6; i++) {
        await touch.move([
          { x: left.x + 8 * i, y: left.y - 12 * i, id: 1 },
          { x: right.x, y: right.y - 14 * i, id: 2 },
        ]);
      }
      // Both at once: each reading is taken while the two fingers are down.
      await waitFor('walking and firing together', async () => {
        const moved = (await get(page, 'player_pos')) !== pos0;
        const fired = (await getNumber(page, 'shots')) > shots0 + 2;
        return moved && fired;
      });
      await touch.end();
      await waitFrames(page, 10);
      const stopped = await get(page, 'player_pos');
      const shots = await getNumber(page, 'shots');
      await waitFrames(page, 20);
      assert.equal(await get(page, 'player_pos'), stopped, 'the player walks on after the fingers lifted');
      assert.equal(await getNumber(page, 'shots'), shots, 'the gun fires on after the fingers lifted');
    });
  });

  test('an upgrade bought by a tap is still there after a reload', { timeout: kTestTimeout }, async () => {
    await withBrowser({ phone: true }, async ({ page }) => {
      await openGame(page, site.origin);
      let touch = await Touch.of(page);
      await enterGame(page, (p) => touch.tap(p));
      const card = 'UI/Mine/Hud/Upgrades/Upgrade0';
      await run(page, 'give gold 1000');
      const gold = await getNumber(page, 'gold');
      const level = await getNumber(page, 'upgrade.0');
      const priceLine = (await getList(page, 'prices')).find((l) => l.startsWith(card + '/'));
      const price = Number(/>(\d+)"/.exec(priceLine ?? '')?.[1]);
      assert.ok(price > 0 && price <= gold, `no price to read on the card: ${priceLine}`);
      const writes = await getNumber(page, 'save_writes');

      const rect = await locate(page, card);
      assert.ok(rect, 'the upgrade card is not on the page');
      await touch.tap(center(rect));
      await waitFor('the level to go up', async () => (await getNumber(page, 'upgrade.0')) === level + 1);
      assert.equal(await getNumber(page, 'gold'), gold - price);
      await waitFor('the save after the purchase', async () => (await getNumber(page, 'save_writes')) > writes);
      // The copy into IndexedDB follows the write within milliseconds; a few frames cover it.
      await waitFrames(page, 5);

      await page.reload({ timeout: kLoadTimeout });
      await waitReady(page);
      touch = await Touch.of(page);
      await enterGame(page, (p) => touch.tap(p));
      assert.equal(await getNumber(page, 'upgrade.0'), level + 1, 'the level bought is lost');
      assert.equal(await getNumber(page, 'gold'), gold - price, 'the gold is not as it was');
    });
  });

  test('online: the page signs in and the ranking shows the player', { timeout: kTestTimeout }, async () => {
    const server = await startGameServer(config.serverBinary, site.origin);
    try {
      await withBrowser({}, async ({ page }) => {
        await openGame(page, site.origin, { server: server.url });
        const name = await waitFor('signing in', async () => {
          const online = (await get(page, 'login.online')) === 'yes';
          const n = await get(page, 'login.name');
          return online && n ? n : null;
        });
        await enterGame(page, mouseTap(page));
        const button = await waitFor('the ranking button', () => locate(page, 'UI/Mine/Hud/Menu/Ranking'));
        await page.mouse.click(center(button).x, center(button).y);
        // The top rows and the player's own place come in answers of their own.
        await waitFor('the ranking with the player in it', async () => {
          if ((await getNumber(page, 'rank.count')) < 1) return false;
          if (!(await getList(page, 'rank.rows')).some((row) => row.split(' ')[1] === name)) return false;
          return Number((await get(page, 'rank.mine')).split(' ')[0]) >= 1;
        });
        assert.equal(await get(page, 'login.online'), 'yes');
      });
    } finally {
      await server.stop();
    }
  });

  for (const [width, height] of [
    [390, 844],
    [360, 640],
  ]) {
    test(`a ${width}x${height} phone at 3x shows every button`, { timeout: kTestTimeout }, async () => {
      await withBrowser({ width, height, dpr: 3, phone: true }, async ({ page }) => {
        await openGame(page, site.origin);
        const canvas = await page.evaluate(() => {
          const c = document.getElementById('game');
          const r = c.getBoundingClientRect();
          return { width: c.width, height: c.height, css: { width: r.width, height: r.height } };
        });
        assert.deepEqual(canvas.css, { width, height }, 'the canvas does not fill the screen');
        // The page caps its drawing density at 2x: finer detail a phone's screen cannot show.
        assert.deepEqual([canvas.width, canvas.height], [width * 2, height * 2], 'the drawing buffer is not 2x');

        const touch = await Touch.of(page);
        const check = async (screen) => {
          const buttons = await getList(page, 'buttons');
          assert.ok(buttons.length > 0, `no buttons on the ${screen}`);
          for (const b of buttons) {
            const r = await locate(page, b);
            assert.ok(r, `${b} on the ${screen} has no place on the page`);
            const fits = r.x >= 0 && r.y >= 0 && r.x + r.width <= width + 0.5 && r.y + r.height <= height + 0.5;
            assert.ok(fits, `${b} on the ${screen} lies off the screen: ${JSON.stringify(r)}`);
          }
        };
        await check('start screen');
        await enterGame(page, (p) => touch.tap(p));
        await check('mine');
      });
    });
  }
}
