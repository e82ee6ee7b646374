// Runs fetch_client_check (the browser's HttpClient against the real server) in headless
// chromium: serves the page on a free loopback port, starts two veinstrike-servers (one allowing
// the page's origin, one allowing another origin only) and waits for the page to post its report.
//
//   node fetch_client_check.mjs --server-binary PATH --page-dir DIR [--chromium PATH]
//
// DIR holds fetch_client_check.html, .js and .wasm. Exits 0 only when every check passed.
import {spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

function argument(name, fallback) {
  const i = process.argv.indexOf(name);
  if (i >= 0 && i + 1 < process.argv.length) return process.argv[i + 1];
  if (fallback !== undefined) return fallback;
  console.error(`fetch_client_check: ${name} is required`);
  process.exit(2);
}

const serverBinary = argument('--server-binary');
const pageDir = argument('--page-dir');
const chromium = argument('--chromium', '/usr/bin/chromium');
const work = mkdtempSync(join(tmpdir(), 'vs_fetch_check_'));
const children = [];

async function fail(message) {
  console.error(`fetch_client_check: ${message}`);
  await cleanUp();
  process.exit(1);
}

// Stops what this script started and waits for it, so the browser's profile is no longer being
// written when it is removed.
async function cleanUp() {
  const exits = [];
  for (const child of children) {
    if (child.exitCode !== null || child.signalCode !== null) continue;
    child.removeAllListeners('exit');
    exits.push(new Promise((resolve) => {
      child.on('exit', resolve);
      setTimeout(resolve, 5000);
    }));
    // Chromium runs as a process group of its own: stop all of it.
    try {
      child.detachedGroup ? process.kill(-child.pid, 'SIGTERM') : child.kill('SIGTERM');
    } catch {}
  }
  await Promise.all(exits);
  rmSync(work, {recursive: true, force: true, maxRetries: 5, retryDelay: 100});
}

// A veinstrike-server on a free port; resolves with its address once it says where it listens.
function startServer(name, allowOrigin, registrations) {
  const dataDir = join(work, name);
  const log = join(work, `${name}.log`);
  const child = spawn(serverBinary, [
    '--data-dir', dataDir, '--port', '0', '--log', log, '--allow-origin', allowOrigin,
    '--rate-ip', '0', '--rate-register', registrations, '--rate-account', '0',
    // The client's transport is checked here, not how fast a score may rise.
    '--score-ceiling', 'off'
  ], {stdio: ['ignore', 'pipe', 'inherit']});
  children.push(child);
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/listening on ([^\s]+):(\d+)/);
      if (m) resolve({url: `http://127.0.0.1:${m[2]}`, log, child});
    });
    child.on('exit', (code) => reject(new Error(`${name} server exited with ${code}`)));
  });
}

// Serves the page and takes its report; resolves with the origin once it listens.
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};
let gotReport;
const report = new Promise((resolve) => gotReport = resolve);
const page = createServer((req, res) => {
  const path = new URL(req.url, 'http://x').pathname;
  if (req.method === 'POST' && path === '/report') {
    let body = '';
    req.on('data', (chunk) => body += chunk);
    req.on('end', () => {
      res.end();
      gotReport(body);
    });
    return;
  }
  // For the client's deadline: a byte every 100 ms, never finished.
  if (path === '/drip') {
    res.writeHead(200, {'Content-Type': 'text/plain'});
    const drip = setInterval(() => res.write('x'), 100);
    res.on('close', () => clearInterval(drip));
    return;
  }
  const file = path === '/' ? 'fetch_client_check.html' : path.slice(1);
  const type = types[file.slice(file.lastIndexOf('.'))];
  if (!type || file.includes('/')) {
    res.writeHead(404).end();
    return;
  }
  try {
    const data = readFileSync(join(pageDir, file));
    res.writeHead(200, {'Content-Type': type}).end(data);
  } catch {
    res.writeHead(404).end();
  }
});

async function stopServers(...servers) {
  for (const s of servers) {
    s.child.removeAllListeners('exit');
    const exited = new Promise((resolve) => s.child.on('exit', resolve));
    s.child.kill('SIGTERM');
    await exited;
  }
}

// A loopback port that was free a moment ago: nothing listens there.
function closedPort() {
  return new Promise((resolve) => {
    const probe = createServer();
    probe.listen(0, '127.0.0.1', () => {
      const port = probe.address().port;
      probe.close(() => resolve(port));
    });
  });
}

const timeout = setTimeout(() => fail('no report from the page within 60 s'), 60000);
try {
  await new Promise((resolve) => page.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${page.address().port}`;
  // One registration a minute: the page's second one meets the rate limit.
  const allowing = await startServer('allowing', origin, '1');
  // Allows an origin that is not this page's: the browser must refuse its answers.
  const other = await startServer('other', 'http://127.0.0.1:1', '0');
  const closed = await closedPort();
  const url = `${origin}/?server=${encodeURIComponent(allowing.url)}` +
      `&other=${encodeURIComponent(other.url)}&closed=${encodeURIComponent(`http://127.0.0.1:${closed}`)}`;
  const flags = [
    '--headless=new', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
    `--user-data-dir=${join(work, 'profile')}`
  ];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = spawn(chromium, [...flags, url], {stdio: 'ignore', detached: true});
  browser.detachedGroup = true;
  children.push(browser);
  browser.on('exit', (code) => fail(`chromium exited with ${code} before the page reported`));

  const text = await report;
  clearTimeout(timeout);
  process.stdout.write(text);
  // The servers' logs are complete once they have stopped.
  await stopServers(allowing, other);

  // The refused origin's requests reached the other server: the browser, not the network,
  // refused the answer; the preflighted POST never went out after its preflight.
  const otherLog = readFileSync(other.log, 'utf8');
  const extra = [
    [otherLog.includes('GET /v1/health 200'), 'the refused simple request reached the server'],
    [otherLog.includes('OPTIONS /v1/guests 204'), 'the refused POST was preflighted'],
    [!otherLog.includes('POST /v1/guests'), 'the refused POST itself was never sent'],
  ];
  const closing = /^(\d+) passed, (\d+) failed$/m.exec(text);
  let passed = closing ? Number(closing[1]) : 0;
  let failed = closing ? Number(closing[2]) : 1;
  for (const [ok, what] of extra) {
    console.log(`${ok ? 'ok' : 'FAIL'} - ${what}`);
    ok ? ++passed : ++failed;
  }
  if (extra.some(([ok]) => !ok)) console.log(otherLog);
  console.log(`browser and server: ${passed} passed, ${failed} failed`);
  await cleanUp();
  process.exit(failed === 0 ? 0 : 1);
} catch (e) {
  await fail(e.message);
}
