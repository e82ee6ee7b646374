// The page's icons, drawn here at build time: an ore block with a gold vein and a strike's spark
// on the game's dark panel colour. Shapes are tested per sample point (3x3 samples a pixel), so
// the edges come out smooth at every size; PNGs are written without any image library.
import zlib from 'node:zlib';

const kBackTop = [0x26, 0x2d, 0x42];
const kBackBottom = [0x10, 0x13, 0x1c];

// The block in unit coordinates (0..1 of the picture, y down): an isometric cube whose top face
// is T R F L, its sides hanging a depth d below L F and F R.
function blockShapes() {
  const T = [0.5, 0.19], R = [0.8, 0.35], F = [0.5, 0.51], L = [0.2, 0.35];
  const down = ([x, y]) => [x, y + 0.31];
  return [
    { poly: [T, R, F, L], color: [0x9a, 0xa0, 0xae] },
    { poly: [L, F, down(F), down(L)], color: [0x66, 0x6c, 0x7b] },
    { poly: [F, R, down(R), down(F)], color: [0x48, 0x4d, 0x5b] },
    // The vein: a gold seam over the top and down the left side, a fainter one on the right.
    {
      line: [[0.27, 0.63], [0.36, 0.5], [0.31, 0.4], [0.45, 0.33], [0.58, 0.36], [0.68, 0.28]],
      width: 0.04,
      color: [0xff, 0xd0, 0x3a],
    },
    { line: [[0.56, 0.74], [0.64, 0.6], [0.74, 0.58]], width: 0.03, color: [0xe0, 0xa8, 0x1c] },
    // The strike: a four-pointed spark where the seam breaks the surface.
    { star: [0.7, 0.27], r: 0.15, inner: 0.033, color: [0xff, 0xf6, 0xc8] },
    { circle: [0.7, 0.27], r: 0.032, color: [0xff, 0xff, 0xff] },
  ];
}

function insidePoly(poly, x, y) {
  let inside = false;
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const [xi, yi] = poly[i], [xj, yj] = poly[j];
    if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

function nearLine(points, width, x, y) {
  const r2 = (width / 2) ** 2;
  for (let i = 1; i < points.length; i++) {
    const [ax, ay] = points[i - 1], [bx, by] = points[i];
    const dx = bx - ax, dy = by - ay;
    const t = Math.max(0, Math.min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)));
    if ((x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= r2) return true;
  }
  return false;
}

function starPoly([cx, cy], r, inner) {
  const poly = [];
  for (let k = 0; k < 8; k++) {
    const a = (k * Math.PI) / 4 - Math.PI / 2;
    const rr = k % 2 ? inner : r;
    poly.push([cx + rr * Math.cos(a), cy + rr * Math.sin(a)]);
  }
  return poly;
}

function hit(shape, x, y) {
  if (shape.poly) return insidePoly(shape.poly, x, y);
  if (shape.line) return nearLine(shape.line, shape.width, x, y);
  if (shape.star) return insidePoly((shape.starPoly ??= starPoly(shape.star, shape.r, shape.inner)), x, y);
  return (x - shape.circle[0]) ** 2 + (y - shape.circle[1]) ** 2 <= shape.r ** 2;
}

// Inside the rounded square of an ordinary icon (a maskable one is filled to its edges).
function insideTile(x, y, radius) {
  const qx = Math.max(radius - x, 0, x - (1 - radius));
  const qy = Math.max(radius - y, 0, y - (1 - radius));
  return qx * qx + qy * qy <= radius * radius;
}

// RGBA pixels of one icon. maskable: full bleed, the block shrunk into the centre's safe circle.
export function drawIcon(size, { maskable = false } = {}) {
  const shapes = blockShapes();
  const scale = maskable ? 0.72 : 1;
  const n = size >= 256 ? 2 : 3;  // samples a side: large icons are smooth with fewer
  const rgba = Buffer.alloc(size * size * 4);
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < n; sy++) {
        for (let sx = 0; sx < n; sx++) {
          const x = (px + (sx + 0.5) / n) / size, y = (py + (sy + 0.5) / n) / size;
          if (!maskable && !insideTile(x, y, 0.2)) continue;
          const ux = 0.5 + (x - 0.5) / scale, uy = 0.5 + (y - 0.5) / scale;
          let color = kBackTop.map((t, i) => t + (kBackBottom[i] - t) * y);
          for (const s of shapes) if (hit(s, ux, uy)) color = s.color;
          r += color[0];
          g += color[1];
          b += color[2];
          a += 255;
        }
      }
      const o = (py * size + px) * 4;
      const k = n * n;
      // Colours are averaged over the covered samples only, so the edge keeps its colour.
      const covered = a / 255 || 1;
      rgba[o] = Math.round(r / covered);
      rgba[o + 1] = Math.round(g / covered);
      rgba[o + 2] = Math.round(b / covered);
      rgba[o + 3] = Math.round(a / k);
    }
  }
  return rgba;
}

const kCrc = (() => {
  const t = new Uint32Array(256);
  for (let i = 0; i < 256; i++) {
    let c = i;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[i] = c >>> 0;
  }
  return t;
})();

function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = kCrc[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(kind, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(kind, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, crc]);
}

// An 8-bit RGBA PNG of size x size pixels.
export function encodePng(size, rgba) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; // bits per channel
  ihdr[9] = 6; // RGBA
  const raw = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) rgba.copy(raw, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
