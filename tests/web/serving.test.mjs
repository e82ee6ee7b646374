// The page's packing and serving without a browser: what pack_page.mjs writes, and what
// scripts/serve-web answers for each Accept-Encoding (encodings, Vary, cache lifetimes, ETags).
//   node --test tests/web/serving.test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import zlib from 'node:zlib';
import { pack } from '../../src/web/pack_page.mjs';
import { servePage } from './harness.mjs';

// Stand-ins for emscripten's output: the packer only names, hashes and compresses them.
function fakeInputs(dir, seed) {
  fs.mkdirSync(dir, { recursive: true });
  const text = (n) => Buffer.from(`${seed} `.repeat(n));
  fs.writeFileSync(path.join(dir, 'veinstrike.js'), text(4000));
  fs.writeFileSync(path.join(dir, 'veinstrike.wasm'), text(9000));
  fs.writeFileSync(path.join(dir, 'veinstrike.data'), text(3000));
  fs.writeFileSync(path.join(dir, 'veinstrike-regular.ttf'), text(1500));
  fs.writeFileSync(path.join(dir, 'veinstrike-bold.ttf'), text(1600));
  fs.writeFileSync(path.join(dir, 'veinstrike-fallback.ttf'), text(2000));
}

// The page's own description of its files (index.html's PAGE) and the service worker's list.
function described(out) {
  const index = fs.readFileSync(path.join(out, 'index.html'), 'utf8');
  const page = JSON.parse(/var PAGE = (\{.*\});/.exec(index)[1]);
  const sw = fs.readFileSync(path.join(out, 'sw.js'), 'utf8');
  const files = JSON.parse(/const FILES = (\[.*\]);/.exec(sw)[1]);
  return { index, page, files, build: /const BUILD = '([0-9a-f]+)'/.exec(sw)[1] };
}

let tmp;
before(() => {
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'vs-pack-'));
});
after(() => fs.rmSync(tmp, { recursive: true, force: true }));

test('packing names each file by its content, describes them all and drops the last build', () => {
  const inDir = path.join(tmp, 'in'), out = path.join(tmp, 'page');
  fakeInputs(inDir, 'first');
  const one = pack({ inDir, outDir: out });
  const a = described(out);
  assert.equal(a.page.build, one.build);
  assert.equal(a.build, one.build);
  for (const [key, file] of [['js', a.page.js], ['wasm', a.page.wasm], ['data', a.page.data],
    ['regular', a.page.faces[0]], ['bold', a.page.faces[1]], ['font', a.page.font]]) {
    assert.equal(fs.statSync(path.join(out, file.url)).size, file.size, `${key}: the size the loader counts`);
    assert.ok(a.files.includes(file.url), `${key}: not kept for offline play`);
  }
  // Every file the worker caches and the page links is there, and every copy is the file.
  const linked = [...a.index.matchAll(/href="([^"]+)"/g)].map((m) => m[1]);
  for (const name of [...a.files, ...linked]) assert.ok(fs.existsSync(path.join(out, name)), `${name} is missing`);
  assert.ok(a.files.includes('index.html') && !a.files.includes('sw.js'));
  for (const name of fs.readdirSync(out)) {
    const file = path.join(out, name);
    if (name.endsWith('.br')) assert.deepEqual(zlib.brotliDecompressSync(fs.readFileSync(file)), fs.readFileSync(file.slice(0, -3)));
    if (name.endsWith('.gz')) assert.deepEqual(zlib.gunzipSync(fs.readFileSync(file)), fs.readFileSync(file.slice(0, -3)));
  }
  assert.ok(fs.existsSync(path.join(out, a.page.wasm.url + '.br')), 'the wasm has no brotli copy');

  // The same inputs again: the same names. Changed inputs: new names, the old files gone.
  assert.equal(pack({ inDir, outDir: out }).build, one.build);
  fakeInputs(inDir, 'second');
  const two = pack({ inDir, outDir: out });
  const b = described(out);
  assert.notEqual(two.build, one.build);
  assert.notEqual(b.page.wasm.url, a.page.wasm.url);
  const left = fs.readdirSync(out);
  assert.ok(!left.some((n) => n.startsWith(a.page.wasm.url)), 'the last build\'s wasm is still served');
  assert.ok(left.includes(b.page.wasm.url + '.gz'));
  // A variant (a rebuild the tests deploy) changes the build, the script's name with it.
  const three = pack({ inDir, outDir: path.join(tmp, 'variant'), variant: 'again' });
  assert.notEqual(three.build, two.build);
  assert.notEqual(three.names['veinstrike.js'], two.names['veinstrike.js']);
  assert.equal(three.names['veinstrike.wasm'], two.names['veinstrike.wasm']);
});

test('serve-web sends the best copy the browser accepts, with the cache lifetimes of its name', async () => {
  const out = path.join(tmp, 'page');
  const { page } = described(out);
  const site = await servePage(out);
  try {
    const wasm = fs.readFileSync(path.join(out, page.wasm.url));
    const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, none: (b) => b };
    // Accept-Encoding, the coding sent.
    const cases = [
      ['br, gzip', 'br'],
      ['gzip, deflate', 'gzip'],
      ['gzip;q=0.5, br;q=1.0', 'br'],
      ['br;q=0, gzip', 'gzip'],
      ['br;q=0, gzip;q=0', 'none'],
      ['*', 'br'],
      ['br;q=0, *', 'gzip'],
      ['identity', 'none'],
      ['', 'none'],
      ['deflate', 'none'],
    ];
    for (const [accept, coding] of cases) {
      // node's fetch decodes by itself: ask through the raw http module.
      const r = await get(`${site.origin}/${page.wasm.url}`, { 'accept-encoding': accept });
      assert.equal(r.headers['content-encoding'] ?? 'none', coding, `Accept-Encoding: ${accept}`);
      assert.equal(r.headers.vary, 'Accept-Encoding');
      assert.equal(Number(r.headers['content-length']), r.body.length);
      assert.deepEqual(decode[coding](r.body), wasm, `${accept}: not the file`);
      assert.equal(r.headers['content-type'], 'application/wasm');
      assert.equal(r.headers['cache-control'], 'public, max-age=31536000, immutable');
    }
    const index = await get(`${site.origin}/`, { 'accept-encoding': 'gzip' });
    assert.equal(index.headers['cache-control'], 'no-store');
    assert.equal(index.headers['content-encoding'], 'gzip');
    assert.match(index.headers['content-type'], /^text\/html/);
    const sw = await get(`${site.origin}/sw.js`, {});
    assert.equal(sw.headers['cache-control'], 'no-cache');
    const again = await get(`${site.origin}/sw.js`, { 'if-none-match': sw.headers.etag });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
    const head = await get(`${site.origin}/${page.js.url}`, { 'accept-encoding': 'br' }, 'HEAD');
    assert.equal(head.status, 200);
    assert.equal(head.body.length, 0);
    assert.equal(Number(head.headers['content-length']), fs.statSync(path.join(out, page.js.url + '.br')).size);
    for (const bad of ['/../serving.test.mjs', '/%2e%2e/x', '/nothing.js', '/.hidden', '/a/b']) {
      assert.equal((await get(site.origin + bad, {})).status, 404, bad);
    }
  } finally {
    await site.close();
  }
});

async function get(url, headers, method = 'GET') {
  const http = await import('node:http');
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}
