import zlib from 'node:zlib';

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const typeAndData = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(zlib.crc32(typeAndData) >>> 0);
  return Buffer.concat([length, typeAndData, crc]);
}

// An RGB picture of an artboard: a coloured title bar over a lighter body with
// stripes, so screenshots show where it sits and how it is scaled.
export function artboardPng(width, height, [r, g, b]) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // colour type: RGB
  const rowLength = 1 + width * 3;
  const pixels = Buffer.alloc(rowLength * height);
  const bar = Math.max(1, Math.round(height / 8));
  for (let y = 0; y < height; y++) {
    const stripe = Math.floor((y - bar) / 40) % 2 === 0;
    for (let x = 0; x < width; x++) {
      const at = y * rowLength + 1 + x * 3;
      const inBar = y < bar;
      const tint = inBar ? 1 : stripe ? 0.35 : 0.2;
      pixels[at] = Math.round(255 - (255 - r) * tint);
      pixels[at + 1] = Math.round(255 - (255 - g) * tint);
      pixels[at + 2] = Math.round(255 - (255 - b) * tint);
    }
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(pixels)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
