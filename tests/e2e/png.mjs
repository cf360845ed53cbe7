// Small PNG files made on the spot, so the journeys need no sample images.
import { crc32, deflateSync } from 'node:zlib';

function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const out = Buffer.alloc(8 + data.length + 4);
  out.writeUInt32BE(data.length, 0);
  body.copy(out, 4);
  out.writeUInt32BE(crc32(body), 8 + data.length);
  return out;
}

// An 8-bit RGB picture, width × height pixels, `colourAt(x, y)` giving [red, green, blue]. `padding`
// bytes after the image end make the file larger without changing the picture (decoders stop at the
// end chunk).
export function rgbPng(width, height, colourAt, padding = 0) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  const rows = Array.from({ length: height }, (_, y) => {
    const row = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; x += 1) row.set(colourAt(x, y), 1 + x * 3);
    return row;
  });
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
    Buffer.alloc(padding),
  ]);
}

// One colour.
export function solidPng(width, height, colour = [40, 120, 200], padding = 0) {
  return rgbPng(width, height, () => colour, padding);
}

const BLOCK_COLOURS = [
  [56, 189, 248],
  [250, 204, 21],
  [244, 114, 182],
  [74, 222, 128],
];

// Four coloured blocks with dark edges, so occlusion masks have something to cover.
export function blocksPng(width, height) {
  return rgbPng(width, height, (x, y) => {
    const edge = x % (width / 2) < 6 || y % (height / 2) < 6;
    return edge ? [30, 30, 40] : BLOCK_COLOURS[(x < width / 2 ? 0 : 1) + (y < height / 2 ? 0 : 2)];
  });
}
