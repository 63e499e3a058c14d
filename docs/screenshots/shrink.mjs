// Halves a screenshot (each pixel the mean of four) and rounds its colours to `bits` a channel,
// so the film grain of the richer looks does not make the repository's pictures large.
//   node shrink.mjs IN.png OUT.png [BITS]
import fs from 'node:fs';
import { deflateSync } from 'node:zlib';
import { decodePng } from '../../tests/web/png.mjs';

const [input, output, bitsArg] = process.argv.slice(2);
const bits = Number(bitsArg ?? 6), step = 1 << (8 - bits);
const src = decodePng(fs.readFileSync(input));
const width = src.width >> 1, height = src.height >> 1, stride = width * 3;
const rows = Buffer.alloc((stride + 1) * height);
for (let y = 0; y < height; ++y) {
  rows[y * (stride + 1)] = 2;  // "up" filter: dark, still pictures repeat from row to row
  for (let x = 0; x < width; ++x)
    for (let k = 0; k < 3; ++k) {
      let sum = 0;
      for (const [dx, dy] of [[0, 0], [1, 0], [0, 1], [1, 1]])
        sum += src.rgba[((2 * y + dy) * src.width + 2 * x + dx) * 4 + k];
      const value = Math.min(255, Math.round(sum / 4 / step) * step);
      rows[y * (stride + 1) + 1 + x * 3 + k] = value;
    }
}
for (let y = height - 1; y > 0; --y)
  for (let i = 1; i <= stride; ++i)
    rows[y * (stride + 1) + i] = (rows[y * (stride + 1) + i] - rows[(y - 1) * (stride + 1) + i]) & 0xff;

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function chunk(kind, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(kind, 4, 'latin1');
  let crc = 0xffffffff;
  for (const byte of Buffer.concat([head.subarray(4), body])) crc = crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE((crc ^ 0xffffffff) >>> 0, 0);
  return Buffer.concat([head, body, tail]);
}
const header = Buffer.alloc(13);
header.writeUInt32BE(width, 0);
header.writeUInt32BE(height, 4);
header[8] = 8;  // bits a channel
header[9] = 2;  // RGB
fs.writeFileSync(output, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
  chunk('IDAT', deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]));
