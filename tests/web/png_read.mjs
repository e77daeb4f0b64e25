// The pixels of an 8-bit RGB or RGBA PNG (as cairo writes them), for comparing the native
// pictures with the page's.
import fs from 'node:fs';
import zlib from 'node:zlib';

// { width, height, channels, data, rgb(x, y) → [r, g, b] } of the file; data: the rows of
// pixels, `channels` bytes each.
export function pngPixels(file) {
  const bytes = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = new Uint8Array(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const value = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      const paeth = () => {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      };
      const predicted = [0, a, b, (a + b) >> 1, paeth()][filter];
      out[y * stride + x] = (value + predicted) & 255;
    }
  }
  return { width, height, channels, data: out, rgb: (x, y) => Array.from(out.subarray(y * stride + x * channels, y * stride + x * channels + 3)) };
}

// Where `image` holds `rgba` (side × side pixels, 4 bytes each) enlarged `scale` times, every
// pixel a sharp square, pixel for pixel: all such top left corners [x, y].
export function placesOf(image, rgba, side, scale) {
  const { width, height, channels, data } = image;
  const places = [];
  const matches = (x, y, e) => {
    const at = (y * width + x) * channels;
    return data[at] === rgba[e] && data[at + 1] === rgba[e + 1] && data[at + 2] === rgba[e + 2];
  };
  for (let y = 0; y + side * scale <= height; ++y)
    for (let x = 0; x + side * scale <= width; ++x) {
      if (!matches(x, y, 0)) continue;
      let all = true;
      for (let dy = 0; dy < side * scale && all; ++dy)
        for (let dx = 0; dx < side * scale && all; ++dx)
          all = matches(x + dx, y + dy, 4 * (Math.floor(dy / scale) * side + Math.floor(dx / scale)));
      if (all) places.push([x, y]);
    }
  return places;
}
