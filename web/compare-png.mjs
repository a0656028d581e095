// Mean absolute difference (0..255 per channel) between two PNG screenshots of
// the same size: 8-bit RGB or RGBA, not interlaced (what Chromium and the
// game write). Prints the figure; exits 1 above the limit given.
//   node web/compare-png.mjs A.png B.png LIMIT
import { readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';

function decode(path) {
  const b = readFileSync(path);
  if (b.readUInt32BE(0) !== 0x89504e47) throw new Error(`${path}: not a PNG`);
  let w = 0, h = 0, channels = 0;
  const idat = [];
  for (let p = 8; p < b.length;) {
    const len = b.readUInt32BE(p), type = b.toString('latin1', p + 4, p + 8), data = b.subarray(p + 8, p + 8 + len);
    if (type === 'IHDR') {
      w = data.readUInt32BE(0); h = data.readUInt32BE(4);
      const depth = data[8], color = data[9], interlace = data[12];
      if (depth !== 8 || (color !== 2 && color !== 6) || interlace) throw new Error(`${path}: unsupported PNG layout`);
      channels = color === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(data);
    else if (type === 'IEND') break;
    p += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = w * channels, out = Buffer.alloc(w * h * 3);
  let prev = Buffer.alloc(stride), cur = Buffer.alloc(stride);
  for (let y = 0; y < h; ++y) {
    const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? cur[i - channels] : 0, up = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let v = line[i];
      if (f === 1) v += a;
      else if (f === 2) v += up;
      else if (f === 3) v += (a + up) >> 1;
      else if (f === 4) {
        const pa = Math.abs(up - c), pb = Math.abs(a - c), pc = Math.abs(a + up - 2 * c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
      }
      cur[i] = v & 255;
    }
    for (let x = 0; x < w; ++x) for (let k = 0; k < 3; ++k) out[(y * w + x) * 3 + k] = cur[x * channels + k];
    [prev, cur] = [cur, prev];
  }
  return { w, h, px: out };
}

const [a, b, limit] = process.argv.slice(2);
const A = decode(a), B = decode(b);
if (A.w !== B.w || A.h !== B.h) {
  console.error(`compare-png: sizes differ (${A.w}x${A.h} and ${B.w}x${B.h})`);
  process.exit(1);
}
let sum = 0;
for (let i = 0; i < A.px.length; ++i) sum += Math.abs(A.px[i] - B.px[i]);
const mean = sum / A.px.length;
console.log(mean.toFixed(2));
process.exit(limit !== undefined && mean > Number(limit) ? 1 : 0);
