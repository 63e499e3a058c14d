// A small PNG reader for the page test's pictures: 8-bit RGB or RGBA, not interlaced (what
// Chromium's screenshots and the game's own --screenshot write).
import { inflateSync } from 'node:zlib';

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Returns { width, height, rgba } with 4 bytes a pixel.
export function decodePng(buffer) {
  let pos = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos), kind = buffer.toString('latin1', pos + 4, pos + 8);
    const body = buffer.subarray(pos + 8, pos + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4); type = body[9];
      if (body[8] !== 8 || (type !== 2 && type !== 6) || body[12] !== 0)
        throw new Error(`PNG: only 8-bit RGB or RGBA without interlace is read (depth ${body[8]}, type ${type})`);
    } else if (kind === 'IDAT') idat.push(body);
    pos += 12 + length;
  }
  const channels = type === 6 ? 4 : 3, stride = width * channels;
  const raw = inflateSync(Buffer.concat(idat));
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      rows[y * stride + x] = (line[x] + predictor) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    for (let k = 0; k < 3; ++k) rgba[i * 4 + k] = rows[i * channels + k];
    rgba[i * 4 + 3] = channels === 4 ? rows[i * channels + 3] : 255;
  }
  return { width, height, rgba };
}

// The share of pixels whose every colour channel is within `tolerance` in both pictures.
export function shareAlike(a, b, tolerance) {
  if (a.width !== b.width || a.height !== b.height)
    throw new Error(`pictures of different sizes: ${a.width}x${a.height} and ${b.width}x${b.height}`);
  let alike = 0;
  for (let i = 0; i < a.width * a.height; ++i) {
    let close = true;
    for (let k = 0; k < 3 && close; ++k) close = Math.abs(a.rgba[i * 4 + k] - b.rgba[i * 4 + k]) <= tolerance;
    if (close) ++alike;
  }
  return alike / (a.width * a.height);
}

// How many distinct colours (to 4 bits a channel) a picture has: 1 for a blank one.
export function colourCount(picture) {
  const seen = new Set();
  for (let i = 0; i < picture.width * picture.height; ++i)
    seen.add(((picture.rgba[i * 4] >> 4) << 8) | ((picture.rgba[i * 4 + 1] >> 4) << 4) | (picture.rgba[i * 4 + 2] >> 4));
  return seen.size;
}
