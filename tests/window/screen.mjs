// What the virtual display really shows: its root window read with xwd, so a web view that runs but
// paints nothing is seen as the background it leaves.
import { execFileSync } from 'node:child_process';
import { rgbPng } from '../e2e/png.mjs';

// The parts of an XWD header that locate the pixels (all 32-bit fields, in the file's byte order).
const HEADER_FIELDS = [
  'headerSize', 'fileVersion', 'pixmapFormat', 'pixmapDepth', 'width', 'height', 'xOffset', 'byteOrder',
  'bitmapUnit', 'bitmapBitOrder', 'bitmapPad', 'bitsPerPixel', 'bytesPerLine', 'visualClass', 'redMask',
  'greenMask', 'blueMask', 'bitsPerRgb', 'colormapEntries', 'colourCount',
];

const shiftOf = (mask) => (mask === 0 ? 0 : 31 - Math.clz32(mask & -mask));

// A true-colour dump of 24 or 32 bits per pixel, as Xvfb's root window gives it.
export function readXwd(bytes) {
  const header = Object.fromEntries(HEADER_FIELDS.map((name, index) => [name, bytes.readUInt32BE(index * 4)]));
  if (header.fileVersion !== 7 || (header.bitsPerPixel !== 24 && header.bitsPerPixel !== 32)) {
    throw new Error(`unexpected screen dump: version ${header.fileVersion}, ${header.bitsPerPixel} bits per pixel`);
  }
  const start = header.headerSize + header.colourCount * 12;
  const little = header.byteOrder === 0;
  const bytesPerPixel = header.bitsPerPixel / 8;
  const masks = [header.redMask, header.greenMask, header.blueMask];
  const shifts = masks.map(shiftOf);
  return {
    width: header.width,
    height: header.height,
    // [red, green, blue] of the pixel at x, y.
    at(x, y) {
      const offset = start + y * header.bytesPerLine + x * bytesPerPixel;
      const value = little ? bytes.readUIntLE(offset, bytesPerPixel) : bytes.readUIntBE(offset, bytesPerPixel);
      return masks.map((mask, index) => (value & mask) >>> shifts[index]);
    },
  };
}

export function captureScreen(display = process.env.DISPLAY) {
  return readXwd(execFileSync('xwd', ['-root', '-silent', '-display', display], { maxBuffer: 1 << 28 }));
}

// How many pixels of the rectangle differ clearly from `background` ([red, green, blue]).
export function countInk(screen, { x, y, width, height }, background) {
  let ink = 0;
  const left = Math.max(0, Math.floor(x));
  const top = Math.max(0, Math.floor(y));
  const right = Math.min(screen.width, Math.ceil(x + width));
  const bottom = Math.min(screen.height, Math.ceil(y + height));
  for (let row = top; row < bottom; row += 1) {
    for (let column = left; column < right; column += 1) {
      const pixel = screen.at(column, row);
      if (pixel.some((channel, index) => Math.abs(channel - background[index]) > 48)) ink += 1;
    }
  }
  return ink;
}

// The colour most pixels of the rectangle have: what the text stands on.
export function dominantColour(screen, { x, y, width, height }) {
  const counts = new Map();
  for (let row = Math.floor(y); row < Math.ceil(y + height); row += 2) {
    for (let column = Math.floor(x); column < Math.ceil(x + width); column += 2) {
      if (column < 0 || row < 0 || column >= screen.width || row >= screen.height) continue;
      const key = screen.at(column, row).join(',');
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
  }
  const [best] = [...counts.entries()].sort((a, b) => b[1] - a[1]);
  return best[0].split(',').map(Number);
}

// The display as a PNG file, for a person to look at.
export function screenPng(screen) {
  return rgbPng(screen.width, screen.height, (x, y) => screen.at(x, y));
}
