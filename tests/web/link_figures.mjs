// The page over a phone's link, measured through chromium's own throttling (CDP): bytes over the
// wire before the first frame, the first thing drawn, the first frame and the fallback face, on a
// fresh profile each time. Two pages can be measured side by side, their runs alternating.
import { launch, servePage, waitFor } from './harness.mjs';

export const kLinks = [
  { name: 'slow phone link', mbps: 1.6, rttMs: 150 },
  { name: 'fast 4G', mbps: 9, rttMs: 60 },
];

// Marks in ms since navigation, taken inside the page: the first frame and the fallback face.
function marks() {
  const hook = () => {
    const v = window.veinstrike;
    if (!v || !v.ready) {
      setTimeout(hook, 1);
      return;
    }
    v.ready.then(() => (window.__vsFirstFrame = performance.now()));
    const face = setInterval(() => {
      if (v.fallbackFont) {
        window.__vsFace = performance.now();
        clearInterval(face);
      }
    }, 10);
  };
  hook();
}

// One visit on a fresh profile over `link`.
export async function measureLoad(origin, link) {
  const b = await launch({ width: 390, height: 844, dpr: 3, phone: true });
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
    const paint = await page.evaluate(() => {
      const p = performance.getEntriesByName('first-contentful-paint')[0];
      return p ? p.startTime : null;
    });
    const before = navStart + first / 1000;
    let bytes = 0, faceBytes = 0;
    for (const [t, n, url] of chunks) {
      if (t > before) continue;
      if (/fallback/.test(url ?? '')) faceBytes += n;
      else bytes += n;
    }
    return { first, face, paint, bytes, faceBytes };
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
        const m = (key) => median(got[k].map((r) => r[key]));
        rows.push({
          link: `${link.name} (${link.mbps} Mbps, ${link.rttMs} ms)`,
          page: pages[k].label,
          bytes: m('bytes'),
          faceBytes: m('faceBytes'),
          paint: m('paint'),
          first: m('first'),
          face: m('face'),
          each: got[k].map((r) => r.first.toFixed(0)).join(', '),
        });
      }
    }
    return rows;
  } finally {
    for (const s of sites) await s.close();
  }
}

export function linkTable(rows) {
  const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
  const s = (ms) => (ms === null ? '-' : `${(ms / 1000).toFixed(2)} s`);
  return [
    '| link | page | over the wire before the first frame (the game; the fallback face) | first drawn | first frame (each) | fallback face ready (after the first frame) |',
    '| --- | --- | ---: | ---: | ---: | ---: |',
    ...rows.map((r) =>
      `| ${r.link} | ${r.page} | ${kib(r.bytes)}; ${kib(r.faceBytes)} | ${s(r.paint)} | ${s(r.first)} (${r.each} ms) | ${s(r.face)} (${s(r.face - r.first)}) |`),
  ].join('\n');
}
