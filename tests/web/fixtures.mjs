// Files the browser tests build in code: IPS patches, pictures and patch
// programs.

// An IPS patch: "PATCH", the records, "EOF". A record is { offset, data }
// (bytes written) or { offset, run, value } (value written run times).
export function ipsPatch(records) {
  const parts = [Buffer.from('PATCH')];
  const offset = (value) => Buffer.from([value >> 16 & 255, value >> 8 & 255, value & 255]);
  const word = (value) => Buffer.from([value >> 8 & 255, value & 255]);
  for (const record of records) {
    if (record.data !== undefined) {
      parts.push(offset(record.offset), word(record.data.length), Buffer.from(record.data));
    } else {
      parts.push(offset(record.offset), word(0), word(record.run), Buffer.from([record.value]));
    }
  }
  parts.push(Buffer.from('EOF'));
  return Buffer.concat(parts);
}

// A 24-bit BMP file, rows bottom-up; colour(x, y) gives [red, green, blue]
// with y counted from the top.
export function bmpPicture(width, height, colour) {
  const rowSize = Math.ceil(width * 3 / 4) * 4;
  const bmp = Buffer.alloc(54 + rowSize * height);
  bmp.write('BM', 0, 'ascii');
  bmp.writeUInt32LE(bmp.length, 2);
  bmp.writeUInt32LE(54, 10);
  bmp.writeUInt32LE(40, 14);
  bmp.writeInt32LE(width, 18);
  bmp.writeInt32LE(height, 22);
  bmp.writeUInt16LE(1, 26);
  bmp.writeUInt16LE(24, 28);
  for (let y = 0; y < height; y++) {
    const row = 54 + (height - 1 - y) * rowSize;
    for (let x = 0; x < width; x++) {
      const [red, green, blue] = colour(x, y);
      bmp[row + 3 * x] = blue;
      bmp[row + 3 * x + 1] = green;
      bmp[row + 3 * x + 2] = red;
    }
  }
  return bmp;
}

// A stand-in for a patch program: bytes without a picture or a date, and
// an empty payload at the end, so the page runs it.
export function standInProgram(name, size = 4321) {
  const payload = Buffer.concat([Buffer.alloc(4), Buffer.from('PATCH'), Buffer.from('EOF')]);
  return { name, buffer: Buffer.concat([Buffer.alloc(size - payload.length, 0x4d), payload]) };
}
