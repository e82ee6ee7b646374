// The page's figures as a markdown table: download size, the page over throttled phone links,
// time to the first frame and a phone's frame time (each beside older builds' pages, each given
// by --against DIR [--against-serve SCRIPT] [--against-label TEXT], all in turns), and frame
// times in the browser (SwiftShader) beside the desktop client under Xvfb with Mesa llvmpipe.
//   node tests/web/figures.mjs --page build/web/page --desktop build/release/src/veinstrike [--out F]
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { enterGame, frames, launch, openGame, run, servePage, waitFor, waitFrames } from './harness.mjs';
import { linkFigures, linkTable, timeTable } from './link_figures.mjs';
import { kScene, phoneFrames } from './phone_frames.mjs';

const { values } = parseArgs({
  options: {
    page: { type: 'string', default: 'build/web/page' },
    desktop: { type: 'string', default: 'build/release/src/veinstrike' },
    out: { type: 'string' },
    loads: { type: 'string', default: '5' },
    against: { type: 'string', multiple: true, default: [] },
    'against-serve': { type: 'string', multiple: true, default: [] },
    'against-label': { type: 'string', multiple: true, default: [] },
    label: { type: 'string', default: 'this build' },
    'link-runs': { type: 'string', default: '3' },
    'frame-rounds': { type: 'string', default: '3' },
  },
});
const pageDir = path.resolve(values.page);
const desktop = path.resolve(values.desktop);

// Desktop and browser sizes compared: the phone in CSS pixels, and at its 3x density.
const kSizes = [
  { width: 390, height: 844, dpr: 1 },
  { width: 390, height: 844, dpr: 3 },
];

const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;
const ms = (n) => `${n.toFixed(1)} ms`;
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// What a page needs before its first frame (index.html and the three files it names), the faces
// it fetches meanwhile, then the rest, each with the size of its compressed copies (what a
// browser is sent; a page without copies is sent its files as they are).
function sizes(dir) {
  const index = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
  const described = /var PAGE = (\{.*\});/.exec(index);
  const first = ['index.html'], faces = [];
  if (described) {
    const page = JSON.parse(described[1]);
    first.push(page.js.url, page.wasm.url, page.data.url);
    for (const f of page.faces ?? []) faces.push(f.url);
  } else {
    first.push('veinstrike.js', 'veinstrike.wasm', 'veinstrike.data');
  }
  const size = (file) => (fs.existsSync(file) ? fs.statSync(file).size : null);
  const rows = [];
  const total = { first: [0, 0, 0], faces: [0, 0, 0], later: [0, 0, 0] };
  for (const name of fs.readdirSync(dir).sort()) {
    const file = path.join(dir, name);
    if (/\.(br|gz)$/.test(name) || !fs.statSync(file).isFile()) continue;
    const raw = size(file);
    const gz = size(file + '.gz') ?? raw;
    const br = size(file + '.br') ?? gz;
    const kind = first.includes(name) ? 'first' : faces.includes(name) ? 'faces' : 'later';
    const note = { first: ' (before the first frame)', faces: ' (while the game starts)', later: '' }[kind];
    rows.push(`| ${name}${note} | ${kb(raw)} | ${kb(gz)} | ${kb(br)} |`);
    total[kind].forEach((_, i) => (total[kind][i] += [raw, gz, br][i]));
  }
  const row = (label, t) => `| ${label} | ${kb(t[0])} | ${kb(t[1])} | ${kb(t[2])} |`;
  rows.push(row('**before the first frame**', total.first));
  if (faces.length) rows.push(row('the game\'s faces', total.faces));
  rows.push(row('the rest (fallback face, icons, manifest, service worker)', total.later));
  return ['| file | raw | gzip | brotli |', '| --- | ---: | ---: | ---: |', ...rows].join('\n');
}

// Milliseconds from navigation to the first frame, read inside the page as ready resolves.
async function firstFrame(origin) {
  const b = await launch({ width: 390, height: 844, dpr: 3, phone: true });
  try {
    await b.page.addInitScript(() => {
      const hook = () => {
        if (window.veinstrike && window.veinstrike.ready) {
          window.veinstrike.ready.then(() => (window.__vsReadyAt = performance.now()));
        } else {
          setTimeout(hook, 1);
        }
      };
      hook();
    });
    await openGame(b.page, origin);
    return await waitFor('the first frame time', () => b.page.evaluate(() => window.__vsReadyAt));
  } finally {
    await b.close();
  }
}

// The browser over five seconds of the scene: the game's timings and the frames drawn.
async function browserFrames(origin, size) {
  const b = await launch({ ...size, phone: true });
  try {
    const { page } = b;
    await openGame(page, origin);
    await enterGame(page, async (p) => page.touchscreen.tap(p.x, p.y));
    for (const line of kScene) await run(page, line);
    await waitFrames(page, 120);
    const f0 = await frames(page);
    const t0 = Date.now();
    await new Promise((r) => setTimeout(r, 5000));
    const period = (Date.now() - t0) / ((await frames(page)) - f0);
    const t = await page.evaluate(() => window.veinstrike.timings());
    return { period, step: t.step_ms, frame: t.frame_ms };
  } finally {
    await b.close();
  }
}

// The desktop window's time per frame: two runs of the same scene, N frames apart, so start-up
// cancels out. Frames are stepped as fast as they are drawn (no wait for the display).
function desktopFrames(size) {
  const script = path.join(os.tmpdir(), `vs-figures-${process.pid}.txt`);
  fs.writeFileSync(script, kScene.join('\n') + '\n');
  const w = size.width * size.dpr, h = size.height * size.dpr;
  const once = (n) => {
    const data = fs.mkdtempSync(path.join(os.tmpdir(), 'vs-figures-'));
    const t0 = process.hrtime.bigint();
    const r = spawnSync(
      'xvfb-run',
      ['-a', '-s', `-screen 0 ${Math.max(1280, w + 64)}x${h + 64}x24`, desktop, '--seed', '5', '--data-dir', data,
        '--script', script, '--frames', String(n), '--width', String(w), '--height', String(h)],
      { env: { ...process.env, LIBGL_ALWAYS_SOFTWARE: '1', GALLIUM_DRIVER: 'llvmpipe' }, encoding: 'utf8' },
    );
    const took = Number(process.hrtime.bigint() - t0) / 1e6;
    fs.rmSync(data, { recursive: true, force: true });
    if (r.status !== 0) throw new Error(`desktop client failed: ${r.stderr}`);
    return took;
  };
  once(10); // the art cache and the disk warmed, as the browser's runs are by their first load
  const short = once(60), long = once(660);
  fs.rmSync(script, { force: true });
  return (long - short) / 600;
}

// The desktop client's own start-up trace: process start to the first frame on the screen.
function desktopFirstFrame() {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'vs-figures-'));
  const r = spawnSync(
    'xvfb-run',
    ['-a', '-s', '-screen 0 1280x1024x24', desktop, '--seed', '5', '--data-dir', data, '--frames', '1',
      '--width', '390', '--height', '844'],
    { env: { ...process.env, LIBGL_ALWAYS_SOFTWARE: '1', VS_TRACE_START: '1' }, encoding: 'utf8' },
  );
  fs.rmSync(data, { recursive: true, force: true });
  const m = /start: first swap\s+([\d.]+) ms/.exec(r.stderr ?? '');
  return m ? Number(m[1]) : null;
}

function commit() {
  try {
    return execFileSync('git', ['rev-parse', '--short', 'HEAD'], { encoding: 'utf8' }).trim();
  } catch {
    return 'an unknown commit';
  }
}

function renderers() {
  let mesa = 'llvmpipe';
  try {
    const out = execFileSync('xvfb-run', ['-a', 'sh', '-c', 'LIBGL_ALWAYS_SOFTWARE=1 glxinfo -B 2>/dev/null | grep -i "renderer string"'], { encoding: 'utf8' });
    mesa = out.split(':').slice(1).join(':').trim() || mesa;
  } catch {
    // glxinfo (mesa-utils) is optional: the name alone will do
  }
  return mesa;
}

const loadAverages = [];
const noteLoad = (stage) => loadAverages.push(`${os.loadavg()[0].toFixed(1)} ${stage}`);
noteLoad('at the start');
// Older pages, each with its label and its own serve-web (an old one sends no compressed copies).
const olderPages = values.against.map((dir, i) => ({
  label: values['against-label'][i] ?? `before ${i + 1}`,
  dir: path.resolve(dir),
  serveScript: values['against-serve'][i] && path.resolve(values['against-serve'][i]),
}));
const against = olderPages.length > 0;
const pages = [...olderPages, { label: values.label, dir: pageDir }];
let linkRows = null;
if (against) {
  linkRows = await linkFigures(pages, Number(values['link-runs']));
  noteLoad('after the links');
}
const sites = [];
for (const p of pages) sites.push(await servePage(p.dir, { script: p.serveScript }));
const site = sites[sites.length - 1];
try {
  // Fresh loads and a phone's frame time, the pages in turns (the order swapped each round).
  const loads = pages.map(() => []);
  for (let i = 0; i < Number(values.loads); i++) {
    for (const k of i % 2 ? [...pages.keys()].reverse() : pages.keys()) loads[k].push(await firstFrame(sites[k].origin));
  }
  noteLoad('after the loads');
  const phone = pages.map(() => []);
  if (against) {
    for (let i = 0; i < Number(values['frame-rounds']); i++) {
      for (const k of i % 2 ? [...pages.keys()].reverse() : pages.keys()) phone[k].push(await phoneFrames(sites[k].origin));
    }
    noteLoad('after the phone frames');
  }
  const desktopStart = desktopFirstFrame();
  const frameRows = [];
  const mesa = renderers();
  for (const size of kSizes) {
    const br = await browserFrames(site.origin, size);
    const dt = desktopFrames(size);
    const px = `${size.width * size.dpr}x${size.height * size.dpr}`;
    frameRows.push(`| ${px} browser (SwiftShader) | ${ms(br.period)} | ${ms(br.frame)} | ${ms(br.step)} |`);
    frameRows.push(`| ${px} desktop (${mesa}) | ${ms(dt)} | | |`);
  }
  noteLoad('at the end');
  const quality = (m) => (m.msaa === undefined ? '(none)' : `msaa ${m.msaa}, scale ${m.scale.toFixed(2)}`);
  const phoneRows = pages.map((p, k) => `| ${p.label} | ${ms(median(phone[k].map((m) => m.period)))} | ${
    phone[k].map((m) => m.period.toFixed(1)).join(', ')} | ${phone[k][0]?.canvas ?? ''} | ${phone[k].map(quality).join('; ')} |`);
  const text = [
    `Measured at ${commit()} on ${os.cpus().length} cores (${os.cpus()[0]?.model ?? 'unknown CPU'}), ${new Date().toISOString().slice(0, 10)}; load average (1 minute) ${loadAverages.join(', ')}.`,
    '',
    '### Download',
    '',
    ...pages.flatMap((p) => [`${p.label}:`, '', sizes(p.dir), '']),
    ...(linkRows
      ? [
          '### Over a phone\'s link',
          '',
          `Fresh profiles, chromium's own throttling (CDP), ${values['link-runs']} visits of each page in turn, medians.`,
          '',
          linkTable(linkRows),
          '',
          'Where the time to the first frame went (medians of the same visits; the game\'s own account of its start is its console line):',
          '',
          timeTable(linkRows),
          '',
        ]
      : []),
    '### Start',
    '',
    `From navigation to the first frame, 390x844 at 3x, SwiftShader, no throttling, ${values.loads} fresh loads of each page in turn.`,
    '',
    '| page | median | each |',
    '| --- | ---: | ---: |',
    ...pages.map((p, k) => `| ${p.label} | ${ms(median(loads[k]))} | ${loads[k].map((l) => l.toFixed(0)).join(', ')} ms |`),
    `| the desktop client, process start to the first swap (390x844, llvmpipe, art made anew) | ${
      desktopStart === null ? 'not traced' : ms(desktopStart)} | |`,
    '',
    ...(against
      ? [
          '### A phone\'s frame time',
          '',
          `390x844 at density 3, SwiftShader, the game entered and firing, the quality left to settle 10 s, then 5 s counted; ${values['frame-rounds']} rounds of the pages in turn.`,
          '',
          '| page | ms a frame (median) | each | drawing buffer | quality it settled on |',
          '| --- | ---: | ---: | --- | --- |',
          ...phoneRows,
          '',
        ]
      : []),
    '### Frames (the mine, upgrades bought, the gun firing)',
    '',
    '| pixels and renderer | time per frame | frame work (CPU) | game step |',
    '| --- | ---: | ---: | ---: |',
    ...frameRows,
    '',
    'Browser: time per frame is the wall time over 5 s divided by the frames drawn (requestAnimationFrame',
    'caps it at the display rate); frame work and step are `veinstrike.timings()`. Desktop: `veinstrike',
    '--frames N` stepped without waiting for the display, (T(660) - T(60)) / 600. The page\'s own work',
    'is the small part of a browser frame: the rest is SwiftShader drawing in the GPU process.',
  ].join('\n');
  console.log(text);
  if (values.out) fs.writeFileSync(values.out, text + '\n');
} finally {
  for (const s of sites) await s.close();
}
