// The page as a phone app: the loading screen and its failures, installable, offline after one
// visit, a new build taken up at the next start, one tab at a time, and nothing lost when the tab
// closes right after a purchase.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { pack } from '../../src/web/pack_page.mjs';
import {
  Touch,
  center,
  enterGame,
  frames,
  get,
  getNumber,
  kLoadTimeout,
  launch,
  locate,
  openGame,
  pageState,
  run,
  servePage,
  startGameServer,
  waitFor,
  waitFrames,
  waitReady,
} from './harness.mjs';

const kTestTimeout = 4 * kLoadTimeout;
const kUpgrade = 'UI/Mine/Hud/Upgrades/Upgrade0';

async function withBrowser(options, body) {
  const b = await launch(options);
  try {
    await body(b);
  } catch (e) {
    if (b.log.length) e.message += `\n  page console:\n    ${b.log.slice(-40).join('\n    ')}`;
    throw e;
  } finally {
    await b.close();
  }
}

// Buys the first upgrade through the console's click (the tap is the game tests' business).
async function buyUpgrade(page) {
  await run(page, 'give gold 1000');
  const level = await getNumber(page, 'upgrade.0');
  await run(page, `click ${kUpgrade}`);
  assert.equal(await getNumber(page, 'upgrade.0'), level + 1, 'the upgrade was not bought');
  return level + 1;
}

async function visible(page, selector) {
  return page.evaluate((s) => {
    const e = document.querySelector(s);
    return !!e && !e.hidden && getComputedStyle(e).display !== 'none' && e.getClientRects().length > 0;
  }, selector);
}

export function defineAppTests(config) {
  test('a failed download and a browser without WebGL 2 get a Korean message and a retry', { timeout: kTestTimeout }, async () => {
    const site = await servePage(config.page);
    try {
      await withBrowser({}, async (b) => {
        // No WebGL 2: the page says so at once.
        const noGl = await b.newPage();
        await noGl.addInitScript(() => {
          const real = HTMLCanvasElement.prototype.getContext;
          HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
            return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
          };
        });
        await noGl.goto(`${site.origin}/index.html`);
        const s = await waitFor('the WebGL message', async () => {
          const st = await pageState(noGl);
          return st?.state === 'failed' ? st : null;
        });
        assert.match(s.problem, /WebGL 2/);
        assert.match(s.problem, /[가-힣]/, 'the message is not in Korean');
        assert.equal(await noGl.textContent('#action'), '다시 시도');
        await noGl.close();

        // The wasm fails once: the message, then the retry fetches it and the game starts. The
        // bold face fails too: the fallback face draws the letters the data's faces lack.
        const { page } = b;
        let refused = 0;
        await page.route(/\.wasm$/, (route) => (refused++ ? route.continue() : route.abort('failed')));
        await page.route(/veinstrike-bold\./, (route) => route.abort('failed'));
        await page.goto(`${site.origin}/index.html?seed=5`);
        await waitFor('the download message', async () => (await pageState(page))?.state === 'failed');
        assert.match((await pageState(page)).problem, /내려받지 못했습니다/);
        assert.ok(await visible(page, '#action'), 'no retry button');
        await page.click('#action');
        await waitReady(page);
        assert.equal(refused, 2, 'the retry did not fetch the wasm again');
        const letters = await waitFor('the fallback face', async () => {
          const l = await page.evaluate(() => window.veinstrike.letters());
          return l.fallback ? l : null;
        });
        assert.equal(letters.faces, false);
        assert.ok(!(await visible(page, '#cover')) || (await pageState(page)).state === 'running');
      });
    } finally {
      await site.close();
    }
  });

  // One origin through three visits: installable and cached; offline, with a new build deployed
  // meanwhile; the new build.
  test('installable, offline after one visit, a new build taken up at the next start', { timeout: 2 * kTestTimeout }, async () => {
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'vs-deploy-'));
    const builds = path.join(tmp, 'a');
    fs.cpSync(config.page, builds, { recursive: true });
    const current = path.join(tmp, 'current');
    fs.symlinkSync(builds, current);
    let site = await servePage(current);
    const port = site.port;
    try {
      await withBrowser({ phone: true }, async (b) => {
        const { page } = b;
        // First visit: the loading screen before the game's files, which are held back a moment.
        let release;
        const held = new Promise((r) => (release = r));
        await page.route(/\.wasm$/, async (route) => {
          await held;
          await route.continue();
        });
        await page.goto(`${site.origin}/index.html?seed=5`);
        await waitFor('the loading screen', () => visible(page, '#bar'));
        assert.equal(await page.textContent('#cover h1'), 'VEINSTRIKE');
        assert.equal((await pageState(page)).frames, 0);
        release();
        await waitReady(page);
        await page.unroute(/\.wasm$/);
        const firstBuild = (await pageState(page)).build;

        const cdp = await page.context().newCDPSession(page);
        const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, [], 'chromium would not install the page');
        const manifest = await page.evaluate(async () => {
          const m = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
          return { name: m.short_name, orientation: m.orientation, purposes: m.icons.map((i) => `${i.sizes} ${i.purpose}`) };
        });
        assert.deepEqual(manifest, {
          name: '광맥 사냥꾼',
          orientation: 'portrait',
          purposes: ['192x192 any', '512x512 any', '512x512 maskable'],
        });
        await waitFor('the offline copy', () =>
          page.evaluate(() => navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)));

        // Second visit with no page server at all: the cached build starts and plays.
        await site.close();
        await page.reload({ timeout: kLoadTimeout });
        await waitReady(page);
        const touch = await Touch.of(page);
        await enterGame(page, (p) => touch.tap(p));
        const level = await buyUpgrade(page);
        await waitFrames(page, 5);
        assert.equal((await pageState(page)).build, firstBuild);

        // A rebuild deployed to the same address while this build plays.
        const rebuilt = path.join(tmp, 'b');
        fs.cpSync(builds, rebuilt, { recursive: true });
        const { build: newBuild } = pack({ inDir: config.pageSrc, outDir: rebuilt, variant: 'rebuilt by the test' });
        assert.notEqual(newBuild, firstBuild);
        fs.symlinkSync(rebuilt, path.join(tmp, 'next'));
        fs.renameSync(path.join(tmp, 'next'), current);
        site = await servePage(current, { port });
        await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
        await waitFor('the new version notice', async () => (await pageState(page)).updateReady);
        assert.match(await page.textContent('#notice'), /새 버전/);
        // It waits for the next start: this run goes on with the build it started with.
        const playing = await frames(page);
        await waitFrames(page, 10);
        assert.equal((await pageState(page)).build, firstBuild, 'the new build came in mid-run');
        assert.ok((await frames(page)) > playing);
        const loaded = await page.evaluate(() =>
          performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname.slice(1)));
        const ours = loaded.filter((n) => n.startsWith('veinstrike'));
        const fromOld = fs.readdirSync(builds);
        assert.ok(ours.length >= 3 && ours.every((n) => fromOld.includes(n)), `files of two builds: ${ours}`);

        // The next start is the new build, and the progress made offline is still there.
        await page.reload({ timeout: kLoadTimeout });
        await waitFor('the new build', async () => (await pageState(page).catch(() => null))?.build === newBuild);
        await waitReady(page);
        const t2 = await Touch.of(page);
        await enterGame(page, (p) => t2.tap(p));
        assert.equal(await getNumber(page, 'upgrade.0'), level, 'the offline purchase is lost');
      });
    } finally {
      await site.close();
      fs.rmSync(tmp, { recursive: true, force: true });
    }
  });

  test('two tabs: one holds the game, the other takes it over and goes on from its save; a hung one is taken from', { timeout: 2 * kTestTimeout }, async () => {
    const site = await servePage(config.page);
    const server = await startGameServer(config.serverBinary, site.origin);
    try {
      await withBrowser({}, async (b) => {
        const url = `${site.origin}/index.html?seed=5&server=${encodeURIComponent(server.url)}`;
        const tabs = [b.page, await b.newPage()];
        // A first visit in both at once.
        await Promise.all(tabs.map((t) => t.goto(url, { timeout: kLoadTimeout })));
        const [first, second] = await waitFor('one tab playing, one waiting', async () => {
          const s = await Promise.all(tabs.map(pageState));
          if (s[0]?.state === 'running' && s[1]?.state === 'waiting') return tabs;
          if (s[1]?.state === 'running' && s[0]?.state === 'waiting') return [tabs[1], tabs[0]];
          return null;
        });
        assert.match((await pageState(second)).problem, /다른 탭에서 열려 있습니다/);
        assert.equal(await second.textContent('#action'), '이 탭에서 하기');
        assert.equal((await pageState(second)).frames, 0, 'the waiting tab plays too');

        const name = await waitFor('signing in', async () =>
          (await get(first, 'login.online')) === 'yes' && (await get(first, 'login.name')));
        await enterGame(first, async (p) => first.mouse.click(p.x, p.y));
        const level = await buyUpgrade(first);

        await second.click('#action');
        await waitFor('the first tab to stop', async () => (await pageState(first)).state === 'moved');
        assert.match((await pageState(first)).problem, /다른 탭/);
        const stoppedAt = await frames(first);
        await waitReady(second);
        await waitFrames(second, 10);
        assert.equal(await frames(first), stoppedAt, 'the first tab plays on');

        await waitFor('signing in again', async () => (await get(second, 'login.online')) === 'yes');
        assert.equal(await get(second, 'login.name'), name, 'the second tab has another account');
        await enterGame(second, async (p) => second.mouse.click(p.x, p.y));
        assert.equal(await getNumber(second, 'upgrade.0'), level, 'the purchase made in the first tab is lost');
        const registrations = server.requests().filter((l) => /POST \/v1\/guests/.test(l));
        assert.equal(registrations.length, 1, `guest accounts made: ${registrations.length}`);

        // A third tab whose word never reaches the holder (as if that tab hung) takes the game
        // after a wait; the tab it was taken from stops without writing.
        const third = await b.newPage();
        await third.addInitScript(() => {
          BroadcastChannel.prototype.postMessage = () => {};
        });
        await third.goto(url, { timeout: kLoadTimeout });
        await waitFor('the third tab to wait', async () => (await pageState(third))?.state === 'waiting');
        await third.click('#action');
        await waitReady(third);
        await waitFor('the second tab to stop', async () => (await pageState(second)).state === 'moved');
        await enterGame(third, async (p) => third.mouse.click(p.x, p.y));
        assert.equal(await getNumber(third, 'upgrade.0'), level);
      });
    } finally {
      await server.stop();
      await site.close();
    }
  });

  test('a purchase survives the tab closed 0.1 s after it; a phone on its side is asked to turn; quitting says so', { timeout: kTestTimeout }, async () => {
    const site = await servePage(config.page);
    try {
      await withBrowser({ phone: true }, async (b) => {
        let page = b.page;
        await openGame(page, site.origin);
        assert.ok(!(await visible(page, '#turn')), 'the turn hint shows on an upright phone');
        await page.setViewportSize({ width: 844, height: 390 });
        assert.ok(await visible(page, '#turn'), 'no hint on a phone held sideways');
        assert.match(await page.textContent('#turn'), /세로로/);
        await page.setViewportSize({ width: 390, height: 844 });
        assert.ok(!(await visible(page, '#turn')));

        const touch = await Touch.of(page);
        await enterGame(page, (p) => touch.tap(p));
        await run(page, 'give gold 1000');
        const gold = await getNumber(page, 'gold');
        const level = await getNumber(page, 'upgrade.0');
        const rect = await locate(page, kUpgrade);
        await touch.tap(center(rect));
        await new Promise((r) => setTimeout(r, 100));
        await page.close();

        page = await b.newPage();
        await openGame(page, site.origin);
        const t2 = await Touch.of(page);
        await enterGame(page, (p) => t2.tap(p));
        assert.equal(await getNumber(page, 'upgrade.0'), level + 1, 'the purchase is lost');
        assert.ok((await getNumber(page, 'gold')) < gold, 'the gold spent came back');

        // Quitting (the exit panel's 종료) ends the game in the page, which says so.
        await run(page, 'quit');
        await waitFor('the game to stop', async () => (await pageState(page)).state === 'quit');
        assert.match((await pageState(page)).problem, /종료했습니다/);
        assert.equal(await page.textContent('#action'), '다시 시작');
      });
    } finally {
      await site.close();
    }
  });
}
