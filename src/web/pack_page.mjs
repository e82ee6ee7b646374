// Packs the browser page for serving: every file but index.html and sw.js gets its content hash in
// its name (so servers may cache it for a year), the icons and the web app manifest are made, the
// service worker learns the build's files, and a brotli and a gzip copy is written beside each
// file that compresses. index.html is written last, so a page served while packing never names a
// file that is not there yet; files of earlier builds are removed at the end.
//
//   node pack_page.mjs --in DIR --out DIR [--variant TEXT]
//
// DIR holds emscripten's veinstrike.js, .wasm and .data, the game's faces veinstrike-regular.ttf
// and veinstrike-bold.ttf and the fallback face veinstrike-fallback.ttf. --variant marks a rebuild of the same inputs (the tests deploy one).
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import zlib from 'node:zlib';
import { drawIcon, encodePng } from './icons.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const kThemeColor = '#1f2433';

const hash = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 12);

function hashedName(name, bytes) {
  const dot = name.indexOf('.');
  return `${name.slice(0, dot)}.${hash(bytes)}${name.slice(dot)}`;
}

// Drawn once per version of icons.mjs: they take a few seconds and rarely change.
function icons(cacheDir) {
  const source = fs.readFileSync(path.join(here, 'icons.mjs'));
  const dir = path.join(cacheDir, `icons-${hash(source)}`);
  const sizes = [
    ['icon-32.png', 32, false],
    ['icon-180.png', 180, false],
    ['icon-192.png', 192, false],
    ['icon-512.png', 512, false],
    ['icon-maskable-512.png', 512, true],
  ];
  if (!fs.existsSync(path.join(dir, 'done'))) {
    fs.mkdirSync(dir, { recursive: true });
    for (const [name, size, maskable] of sizes) {
      fs.writeFileSync(path.join(dir, name), encodePng(size, drawIcon(size, { maskable })));
    }
    fs.writeFileSync(path.join(dir, 'done'), '');
  }
  return Object.fromEntries(sizes.map(([name]) => [name, fs.readFileSync(path.join(dir, name))]));
}

function manifest(names) {
  const icon = (name, size, purpose) => ({ src: names[name], sizes: `${size}x${size}`, type: 'image/png', purpose });
  return JSON.stringify(
    {
      id: './',
      name: '광맥 사냥꾼 VEINSTRIKE',
      short_name: '광맥 사냥꾼',
      description: '광맥을 캐고 드론과 함께 싸우는 채굴 슈팅 게임',
      lang: 'ko',
      start_url: './index.html',
      scope: './',
      display: 'fullscreen',
      orientation: 'portrait',
      background_color: '#000000',
      theme_color: kThemeColor,
      icons: [
        icon('icon-192.png', 192, 'any'),
        icon('icon-512.png', 512, 'any'),
        icon('icon-maskable-512.png', 512, 'maskable'),
      ],
    },
    null,
    1,
  );
}

function fill(template, values) {
  return template.replace(/@([A-Z_]+)@/g, (m, key) => {
    if (!(key in values)) throw new Error(`pack_page: no value for ${m}`);
    return values[key];
  });
}

// A compressed copy is kept only where it saves something worth a request header.
function writeCompressed(file, bytes) {
  const variants = [
    ['.br', () => zlib.brotliCompressSync(bytes, {
      params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
        [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    })],
    ['.gz', () => zlib.gzipSync(bytes, { level: 9 })],
  ];
  const written = [];
  for (const [ext, make] of variants) {
    const out = file + ext;
    // A hashed name is its content: a copy made by an earlier pack still holds.
    if (!/\.[0-9a-f]{12}\./.test(path.basename(file)) || !fs.existsSync(out)) {
      const packed = make();
      if (packed.length > bytes.length * 0.95) continue;
      fs.writeFileSync(out, packed);
    }
    written.push(path.basename(out));
  }
  return written;
}

export function pack({ inDir, outDir, variant = '' }) {
  const read = (name) => fs.readFileSync(path.join(inDir, name));
  let js = read('veinstrike.js');
  if (variant) js = Buffer.concat([js, Buffer.from(`\n// ${variant}\n`)]);
  const files = {
    'veinstrike.js': js,
    'veinstrike.wasm': read('veinstrike.wasm'),
    'veinstrike.data': read('veinstrike.data'),
    'veinstrike-regular.ttf': read('veinstrike-regular.ttf'),
    'veinstrike-bold.ttf': read('veinstrike-bold.ttf'),
    'veinstrike-fallback.ttf': read('veinstrike-fallback.ttf'),
    ...icons(inDir),
  };
  const names = Object.fromEntries(Object.entries(files).map(([n, b]) => [n, hashedName(n, b)]));
  const manifestText = Buffer.from(manifest(names));
  files['manifest.webmanifest'] = manifestText;
  names['manifest.webmanifest'] = hashedName('manifest.webmanifest', manifestText);

  const template = fs.readFileSync(path.join(here, 'index.html'), 'utf8');
  const workerTemplate = fs.readFileSync(path.join(here, 'sw.js'), 'utf8');
  const build = hash(Buffer.from(JSON.stringify(names) + template + workerTemplate + variant));
  const sizes = (n) => ({ url: names[n], size: files[n].length });
  const page = {
    build,
    js: sizes('veinstrike.js'),
    wasm: sizes('veinstrike.wasm'),
    data: sizes('veinstrike.data'),
    faces: [sizes('veinstrike-regular.ttf'), sizes('veinstrike-bold.ttf')],
    font: sizes('veinstrike-fallback.ttf'),
  };
  const index = Buffer.from(
    fill(template, {
      BUILD: build,
      PAGE: JSON.stringify(page),
      MANIFEST: names['manifest.webmanifest'],
      ICON: names['icon-32.png'],
      TOUCH_ICON: names['icon-180.png'],
      THEME: kThemeColor,
    }),
  );
  const cached = ['index.html', ...Object.values(names).filter((n) => n !== names['icon-32.png'])];
  const worker = Buffer.from(
    fill(workerTemplate, {
      BUILD: build,
      FILES: JSON.stringify(cached),
    }),
  );

  fs.mkdirSync(outDir, { recursive: true });
  const kept = new Set();
  const put = (name, bytes) => {
    const file = path.join(outDir, name);
    const tmp = `${file}.tmp-${process.pid}`;
    fs.writeFileSync(tmp, bytes);
    fs.renameSync(tmp, file);
    kept.add(name);
    for (const c of writeCompressed(file, bytes)) kept.add(c);
  };
  for (const [n, bytes] of Object.entries(files)) put(names[n], bytes);
  put('sw.js', worker);
  put('index.html', index);
  for (const name of fs.readdirSync(outDir)) {
    if (!kept.has(name)) fs.rmSync(path.join(outDir, name), { recursive: true, force: true });
  }
  return { build, names };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const { values } = parseArgs({
    options: { in: { type: 'string' }, out: { type: 'string' }, variant: { type: 'string', default: '' } },
  });
  if (!values.in || !values.out) {
    console.error('usage: node pack_page.mjs --in DIR --out DIR [--variant TEXT]');
    process.exit(2);
  }
  try {
    const { build } = pack({ inDir: values.in, outDir: values.out, variant: values.variant });
    console.log(`pack_page: build ${build} in ${values.out}`);
  } catch (e) {
    console.error(`pack_page: ${e.message}`);
    process.exit(1);
  }
}
