// What the browser tests share: the page served from a directory, a game server of our own on a
// free port, Debian's chromium through playwright-core, and the page's window.veinstrike calls.
import { spawn, execFileSync } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

// SwiftShader on two cores compiles the module and draws the first frames slowly.
export const kLoadTimeout = 120_000;
export const kWaitTimeout = 60_000;

const kServeWeb = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../scripts/serve-web');

// The page's directory served by scripts/serve-web (what ./play --web and a deployment use: the
// compressed copies, the cache headers) on a loopback port: a free one, or `port` to come back
// on the same origin (its storage and service worker) after close(). script: another serve-web
// (an older build's, for figures side by side).
export async function servePage(root, { port = 0, script = kServeWeb } = {}) {
  const dir = path.resolve(root);
  const child = spawn('python3', [script ?? kServeWeb, dir, '--port', String(port)], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const origin = await new Promise((resolve, reject) => {
    let stdout = '';
    const timer = setTimeout(() => reject(new Error('serve-web did not start in 20 s')), 20_000);
    child.stdout.on('data', (d) => {
      stdout += d;
      const m = /^serving (http:\/\/\S+?)\/?$/m.exec(stdout);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`serve-web stopped (${code}): ${stderr.trim()}`));
    });
  });
  return {
    origin,
    port: Number(new URL(origin).port),
    async close() {
      if (child.exitCode === null && child.signalCode === null) {
        process.kill(child.pid, 'SIGTERM');
        await once(child, 'exit');
      }
    },
  };
}

function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// A veinstrike-server with its own data directory, answering the page's origin; stop() ends it
// by its pid and removes the directory.
export async function startGameServer(binary, origin) {
  if (!binary || !fs.existsSync(binary)) {
    throw new Error(`no game server at ${binary}: build it first (build/release)`);
  }
  const data = tempDir('vs-server-');
  const child = spawn(
    binary,
    ['--data-dir', data, '--port', '0', '--allow-origin', origin, '--log', path.join(data, 'log')],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const url = await new Promise((resolve, reject) => {
    let stdout = '';
    const timer = setTimeout(() => reject(new Error('the game server did not start in 20 s')), 20_000);
    child.stdout.on('data', (d) => {
      stdout += d;
      const m = /^listening on (\S+):(\d+)$/m.exec(stdout);
      if (m) {
        clearTimeout(timer);
        resolve(`http://${m[1]}:${m[2]}`);
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the game server stopped (${code}): ${stderr.trim()}`));
    });
  });
  return {
    url,
    // The lines of its request log so far.
    requests: () => fs.readFileSync(path.join(data, 'log'), 'utf8').split('\n').filter(Boolean),
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        process.kill(child.pid, 'SIGTERM');
        await once(child, 'exit');
      }
      fs.rmSync(data, { recursive: true, force: true });
    },
  };
}

export function chromiumPath() {
  if (process.env.VS_CHROMIUM) return process.env.VS_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on PATH; install it (scripts/install-deps) or set VS_CHROMIUM');
}

export function chromiumArgs() {
  const args = [
    '--headless=new',
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    '--disable-quic',
    // A page in a background tab of a headless browser must still draw every frame.
    '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return args;
}

// A browser of its own with a fresh profile: nothing saved by another test is seen.
// phone: a touch screen that reports itself as a phone's. serviceWorkers: 'block' keeps pages
// from registering theirs.
export async function launch({ width = 390, height = 844, dpr = 1, phone = false, serviceWorkers = 'allow' } = {}) {
  const profile = tempDir('vs-chromium-');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args: chromiumArgs(),
    viewport: { width, height },
    deviceScaleFactor: dpr,
    hasTouch: phone,
    isMobile: phone,
    serviceWorkers,
    timeout: kLoadTimeout,
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const log = [];
  const watch = (p, tag = '') => {
    p.on('console', (m) => log.push(`${tag}${m.type()}: ${m.text()}`));
    p.on('pageerror', (e) => log.push(`${tag}page error: ${e.message}`));
    return p;
  };
  watch(page);
  let tabs = 1;
  return {
    context,
    page,
    log,
    profile,
    // Another tab of the same browser (same storage), its console in the log too.
    newPage: async () => watch(await context.newPage(), `[tab ${++tabs}] `),
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Goes to the page and waits for its first frame.
export async function openGame(page, origin, params = {}) {
  const query = new URLSearchParams({ seed: '5', ...params });
  await page.goto(`${origin}/index.html?${query}`, { timeout: kLoadTimeout });
  await waitReady(page);
}

export async function waitReady(page) {
  await waitFor(
    'the first frame',
    async () => {
      try {
        return await page.evaluate(() => !!window.veinstrike && window.veinstrike.frames >= 1);
      } catch {
        return false; // the page reloads itself to take up a new build
      }
    },
    kLoadTimeout,
  );
}

// What the page's script says of itself (window.veinstrike): state, build, frames...
export function pageState(page) {
  return page.evaluate(() => {
    const v = window.veinstrike;
    return v ? { state: v.state, build: v.build, frames: v.frames, problem: v.problem,
                 updateReady: v.updateReady, fallbackFont: v.fallbackFont } : null;
  });
}

// One console line; its output as the headless runner prints it.
export function run(page, line) {
  return page.evaluate((l) => window.veinstrike.console(l), line);
}

// The value of `get NAME` (the first line after "NAME = "; lists give their count).
export async function get(page, name) {
  const out = await run(page, `get ${name}`);
  const m = new RegExp(`^${name.replace(/[.]/g, '\\.')} = (.*)$`, 'm').exec(out);
  if (!m) throw new Error(`get ${name}: unexpected output ${JSON.stringify(out)}`);
  return m[1];
}

// A list value's entries ("COUNT" and one indented line each).
export async function getList(page, name) {
  const out = await run(page, `get ${name}`);
  return out
    .split('\n')
    .filter((l) => l.startsWith('  '))
    .map((l) => l.trim());
}

// The leading number of a value such as "800 (800)".
export async function getNumber(page, name) {
  const v = await get(page, name);
  const n = Number(v.split(' ')[0]);
  if (!Number.isFinite(n)) throw new Error(`get ${name}: not a number: ${v}`);
  return n;
}

export function locate(page, scenePath) {
  return page.evaluate((p) => window.veinstrike.locate(p), scenePath);
}

export async function frames(page) {
  return page.evaluate(() => window.veinstrike.frames);
}

// Polls until check() gives a truthy value, which it returns; the page keeps drawing meanwhile.
export async function waitFor(what, check, timeout = kWaitTimeout) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    last = await check();
    if (last) return last;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Waits for the page to draw n more frames, so the game has stepped past what was just done.
export async function waitFrames(page, n) {
  const start = await frames(page);
  await waitFor(`${n} frames`, async () => (await frames(page)) >= start + n);
}

export function center(rect) {
  return { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 };
}

function inside(p, r) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// A point of the stick's area that no button covers: a press there is the stick's.
export async function stickPoint(page, side) {
  const area = await locate(page, side === 'left' ? 'UI/Controls/LeftStick' : 'UI/Controls/RightStick');
  if (!area) throw new Error(`the ${side} stick is not on the page`);
  const buttons = [];
  for (const p of await getList(page, 'buttons')) {
    const r = await locate(page, p);
    if (r) buttons.push(r);
  }
  for (const fy of [0.5, 0.65, 0.35, 0.8, 0.2]) {
    for (const fx of [0.5, 0.35, 0.65, 0.2, 0.8]) {
      const p = { x: area.x + area.width * fx, y: area.y + area.height * fy };
      if (!buttons.some((b) => inside(p, b))) return p;
    }
  }
  throw new Error(`buttons cover the whole ${side} stick`);
}

// Fingers through the browser's own touch input (CDP), as a phone's screen sends them.
export class Touch {
  constructor(cdp) {
    this.cdp = cdp;
  }
  static async of(page) {
    return new Touch(await page.context().newCDPSession(page));
  }
  send(type, points) {
    return this.cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }
  start(points) {
    return this.send('touchStart', points);
  }
  move(points) {
    return this.send('touchMove', points);
  }
  end() {
    return this.send('touchEnd', []);
  }
  async tap(p) {
    await this.start([{ ...p, id: 1 }]);
    await this.end();
  }
}

// Leaves the start screen by tapping its start button, if it shows.
export async function enterGame(page, tapAt) {
  const buttons = await getList(page, 'buttons');
  const start = buttons.find((b) => b.startsWith('UI/Login/') && b.endsWith('/Start'));
  if (!start) return;
  const r = await waitFor('the start button on the page', () => locate(page, start));
  await tapAt(center(r));
  await waitFor('the start screen to close', async () => {
    const now = await getList(page, 'buttons');
    return !now.includes(start) && now.some((b) => b.startsWith('UI/Mine/'));
  });
}

// Decodes an 8-bit RGB or RGBA PNG (what the browser's screenshots are) to RGBA pixels.
export function decodePng(buf) {
  if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let off = 8;
  let width = 0, height = 0, type = 0;
  const idat = [];
  while (off < buf.length) {
    const len = buf.readUInt32BE(off);
    const kind = buf.toString('ascii', off + 4, off + 8);
    const body = buf.subarray(off + 8, off + 8 + len);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || (type !== 2 && type !== 6) || body[12] !== 0) {
        throw new Error('PNG: only 8-bit RGB or RGBA, not interlaced');
      }
    } else if (kind === 'IDAT') {
      idat.push(body);
    } else if (kind === 'IEND') {
      break;
    }
    off += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  const cur = Buffer.alloc(stride);
  const prev = Buffer.alloc(stride);
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    const row = raw.subarray(y * (stride + 1), (y + 1) * (stride + 1));
    const filter = row[0];
    for (let i = 0; i < stride; i++) {
      const x = row[i + 1];
      const a = i >= bpp ? cur[i - bpp] : 0;
      const b = prev[i];
      const c = i >= bpp ? prev[i - bpp] : 0;
      let v;
      if (filter === 0) v = x;
      else if (filter === 1) v = x + a;
      else if (filter === 2) v = x + b;
      else if (filter === 3) v = x + ((a + b) >> 1);
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v = x + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
      } else throw new Error(`PNG: bad filter ${filter}`);
      cur[i] = v & 0xff;
    }
    for (let px = 0; px < width; px++) {
      const o = (y * width + px) * 4;
      rgba[o] = cur[px * bpp];
      rgba[o + 1] = cur[px * bpp + 1];
      rgba[o + 2] = cur[px * bpp + 2];
      rgba[o + 3] = bpp === 4 ? cur[px * bpp + 3] : 255;
    }
    cur.copy(prev);
  }
  return { width, height, rgba };
}

// How much a picture shows: distinct colours (in steps of 16) and the range of brightness.
export function pictureSpread({ width, height, rgba }) {
  const colours = new Set();
  let lo = 255, hi = 0;
  for (let i = 0; i < width * height; i += 7) {
    const r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2];
    colours.add(((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
    const l = (r * 3 + g * 6 + b) / 10;
    lo = Math.min(lo, l);
    hi = Math.max(hi, l);
  }
  return { colours: colours.size, range: hi - lo };
}
