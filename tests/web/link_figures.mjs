// The page over a phone's link, measured through chromium's own throttling (CDP): bytes over the
// wire before the first frame (the game's files, and apart the faces fetched while it starts),
// the first thing drawn, the first frame, the game's faces and the fallback face, on a fresh
// profile each time. Two pages can be measured side by side, their runs alternating.
import { launch, servePage, waitFor } from './harness.mjs';

export const kLinks = [
  { name: 'slow phone link', mbps: 1.6, rttMs: 150 },
  { name: 'fast 4G', mbps: 9, rttMs: 60 },
];

// Marks in ms since navigation, taken inside the page: the first frame, the game's faces (a page
// that has them) and the fallback face.
function marks() {
  const hook = () => {
    const v = window.veinstrike;
    if (!v || !v.ready) {
      setTimeout(hook, 1);
      return;
    }
    v.ready.then(() => (window.__vsFirstFrame = performance.now()));
    const face = setInterval(() => {
      if (v.gameFaces && !window.__vsFaces) window.__vsFaces = performance.now();
      if (v.fallbackFont) {
        window.__vsFace = performance.now();
        clearInterval(face);
      }
    }, 10);
  };
  hook();
}

// One visit on a fresh profile over `link`. The throttling holds for the page's own requests
// only, not for a service worker's (another target): a worker installed meanwhile would fetch
// the faces unthrottled and hand them to the page from the HTTP cache. Workers are kept out.
export async function measureLoad(origin, link) {
  const b = await launch({ width: 390, height: 844, dpr: 3, phone: true, serviceWorkers: 'block' });
  try {
    const { page } = b;
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false,
      latency: link.rttMs,
      downloadThroughput: (link.mbps * 1e6) / 8,
      uploadThroughput: (link.mbps * 1e6) / 8,
    });
    const urls = new Map();
    const chunks = []; // [cdp time, bytes, url]
    let navStart = null;
    cdp.on('Network.requestWillBeSent', (e) => {
      urls.set(e.requestId, e.request.url);
      if (navStart === null && e.type === 'Document') navStart = e.timestamp;
    });
    // Headers and body as sent (compressed), counted when they arrive.
    cdp.on('Network.responseReceived', (e) => {
      const headerBytes = e.response.encodedDataLength ?? 0;
      if (headerBytes > 0) chunks.push([e.timestamp, headerBytes, urls.get(e.requestId)]);
    });
    cdp.on('Network.dataReceived', (e) => chunks.push([e.timestamp, e.encodedDataLength, urls.get(e.requestId)]));
    await page.addInitScript(marks);
    await page.goto(`${origin}/index.html?seed=5`, { timeout: 300_000 });
    const first = await waitFor('the first frame', () => page.evaluate(() => window.__vsFirstFrame), 300_000);
    const face = await waitFor('the fallback face', () => page.evaluate(() => window.__vsFace), 300_000);
    const faces = await page.evaluate(() => window.__vsFaces ?? null);
    const paint = await page.evaluate(() => {
      const p = performance.getEntriesByName('first-contentful-paint')[0];
      return p ? p.startTime : null;
    });
    // Where the time went: the game's three files asked for and in, and the page's own account
    // of its start (a page that prints one).
    const files = await page.evaluate(() => {
      const got = performance.getEntriesByType('resource').filter((e) => /\/veinstrike\.([0-9a-f]{12}\.)?(js|wasm|data)$/.test(e.name));
      return got.length === 3 ? { asked: Math.min(...got.map((e) => e.startTime)), in: Math.max(...got.map((e) => e.responseEnd)) } : null;
    });
    const told = b.log.map((l) => /game made in (\d+) ms, the window and fonts in (\d+) ms, the first frame and its art in (\d+) ms/.exec(l)).find(Boolean);
    const before = navStart + first / 1000;
    let bytes = 0, faceBytes = 0;
    for (const [t, n, url] of chunks) {
      if (t > before) continue;
      if (/veinstrike-(fallback|regular|bold)\./.test(url ?? '')) faceBytes += n;
      else bytes += n;
    }
    return { first, faces, face, paint, bytes, faceBytes, asked: files?.asked ?? null, in: files?.in ?? null,
      made: told ? Number(told[1]) : null, window: told ? Number(told[2]) : null, art: told ? Number(told[3]) : null };
  } finally {
    await b.close();
  }
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// pages: [{ label, dir, serveScript }]; each link, `runs` visits of each page in turn.
export async function linkFigures(pages, runs) {
  const sites = [];
  try {
    for (const p of pages) sites.push(await servePage(p.dir, { script: p.serveScript }));
    const rows = [];
    for (const link of kLinks) {
      const got = pages.map(() => []);
      for (let i = 0; i < runs; i++) {
        for (let k = 0; k < pages.length; k++) got[k].push(await measureLoad(sites[k].origin, link));
      }
      for (let k = 0; k < pages.length; k++) {
        const m = (key) => (got[k].some((r) => r[key] === null) ? null : median(got[k].map((r) => r[key])));
        rows.push({
          link: `${link.name} (${link.mbps} Mbps, ${link.rttMs} ms)`,
          page: pages[k].label,
          bytes: m('bytes'),
          faceBytes: m('faceBytes'),
          paint: m('paint'),
          first: m('first'),
          faces: m('faces'),
          face: m('face'),
          asked: m('asked'),
          in: m('in'),
          made: m('made'),
          window: m('window'),
          art: m('art'),
          each: got[k].map((r) => r.first.toFixed(0)).join(', '),
        });
      }
    }
    return rows;
  } finally {
    for (const s of sites) await s.close();
  }
}

// Where each page's first frame went, medians in ms since navigation (the game's files asked
// for and all in) and the game's own start after them.
export function timeTable(rows) {
  const t = (ms) => (ms === null ? '-' : `${(ms / 1000).toFixed(2)} s`);
  const d = (ms) => (ms === null ? '-' : `${ms.toFixed(0)} ms`);
  return [
    '| link | page | files asked for | files in | first frame | after the files: the game made | the window and fonts | the first frame and its art |',
    '| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: |',
    ...rows.map((r) => `| ${r.link} | ${r.page} | ${t(r.asked)} | ${t(r.in)} | ${t(r.first)} | ${d(r.made)} | ${d(r.window)} | ${d(r.art)} |`),
  ].join('\n');
}

export function linkTable(rows) {
  const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
  const s = (ms) => (ms === null ? '-' : `${(ms / 1000).toFixed(2)} s`);
  const after = (ms, first) => (ms === null ? '-' : `${s(ms)} (${s(ms - first)})`);
  return [
    '| link | page | over the wire before the first frame (the game; faces fetched meanwhile) | first drawn | first frame (each) | the game\'s faces ready (after the first frame) | fallback face ready (after the first frame) |',
    '| --- | --- | ---: | ---: | ---: | ---: | ---: |',
    ...rows.map((r) =>
      `| ${r.link} | ${r.page} | ${kib(r.bytes)}; ${kib(r.faceBytes)} | ${s(r.paint)} | ${s(r.first)} (${r.each} ms) | ${after(r.faces, r.first)} | ${after(r.face, r.first)} |`),
  ].join('\n');
}
