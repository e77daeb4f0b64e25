// A visitor's own picture: taken from a drop, a paste or the file picker, decoded by the
// browser into red, green, blue and alpha bytes as the file holds them (no colour conversion,
// alpha not premultiplied), for the module to put over white and scale as `cnn-data
// classify` does; and the labelled bars of what the networks answered.
'use strict';

// The picture's pixels through a WebGL texture, which keeps the file's bytes exactly: a 2D
// canvas stores colours premultiplied by alpha and loses low bits where a pixel is partly
// transparent. Null when WebGL is missing or the picture exceeds its texture size.
function pixelsThroughWebGL(bitmap) {
  const gl = new OffscreenCanvas(1, 1).getContext('webgl2');
  if (!gl) return null;
  const { width, height } = bitmap;
  const limit = gl.getParameter(gl.MAX_TEXTURE_SIZE);
  if (width > limit || height > limit) return null;
  gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
  gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
  gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
  const texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
  const framebuffer = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
  if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) !== gl.FRAMEBUFFER_COMPLETE) return null;
  const rgba = new Uint8Array(width * height * 4);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);  // row 0 is the top
  gl.deleteFramebuffer(framebuffer);
  gl.deleteTexture(texture);
  gl.getExtension('WEBGL_lose_context')?.loseContext();
  return rgba;
}

// Without WebGL: the picture drawn by a 2D canvas over white, so that it is opaque and the
// canvas's premultiplied storage changes nothing; partly transparent pixels may then differ
// by one from the project's own compositing.
function pixelsThroughCanvas(bitmap) {
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.fillStyle = '#fff';
  context.fillRect(0, 0, bitmap.width, bitmap.height);
  context.drawImage(bitmap, 0, 0);
  return new Uint8Array(context.getImageData(0, 0, bitmap.width, bitmap.height).data.buffer);
}

// The bytes of a JPEG with its EXIF orientation (tag 0x0112 of the first directory) set to 1,
// "as stored"; any other file as it is.
function withStoredOrientation(bytes) {
  if (bytes[0] !== 0xFF || bytes[1] !== 0xD8) return bytes;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let at = 2; at + 4 <= bytes.length && bytes[at] === 0xFF && bytes[at + 1] !== 0xDA;) {
    const length = view.getUint16(at + 2);
    const exif = at + 4;
    if (bytes[at + 1] === 0xE1 && String.fromCharCode(...bytes.subarray(exif, exif + 4)) === 'Exif' &&
        exif + 14 <= bytes.length) {
      const tiff = exif + 6;
      const little = bytes[tiff] === 0x49;
      const directory = tiff + view.getUint32(tiff + 4, little);
      if (directory + 2 > bytes.length) return bytes;
      const entries = view.getUint16(directory, little);
      for (let k = 0; k < entries && directory + 2 + 12 * (k + 1) <= bytes.length; ++k) {
        const entry = directory + 2 + 12 * k;
        if (view.getUint16(entry, little) !== 0x0112) continue;
        const copy = bytes.slice();
        new DataView(copy.buffer).setUint16(entry + 8, 1, little);
        return copy;
      }
      return bytes;
    }
    at += 2 + length;
  }
  return bytes;
}

// { width, height, rgba, exact } of any picture the browser decodes (a GIF's first frame);
// throws with the browser's reason when it cannot. cnn-data classify takes a JPEG's pixels
// as stored, whatever its EXIF orientation says. createImageBitmap turns them by it by
// default; 'none' asks it not to, but Chromium (156) still turns them under 'none' and has
// no value that keeps them, so the orientation is also set to "as stored" in a copy first.
async function decodePicture(blob) {
  const bytes = withStoredOrientation(new Uint8Array(await blob.arrayBuffer()));
  const bitmap = await createImageBitmap(new Blob([bytes], { type: blob.type }),
                                         { colorSpaceConversion: 'none', premultiplyAlpha: 'none', imageOrientation: 'none' });
  try {
    const exact = pixelsThroughWebGL(bitmap);
    const rgba = exact || pixelsThroughCanvas(bitmap);
    return { width: bitmap.width, height: bitmap.height, rgba, exact: exact !== null };
  } finally {
    bitmap.close();
  }
}

// Calls `take(blob, name)` for a picture dropped on `zone`, pasted anywhere in the page or
// chosen with `input`, while `accepting()` says so.
function acceptPictures(zone, input, accepting, take) {
  zone.addEventListener('dragover', (event) => {
    if (!accepting()) return;
    event.preventDefault();
    zone.classList.add('over');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('over'));
  zone.addEventListener('drop', (event) => {
    zone.classList.remove('over');
    if (!accepting()) return;
    event.preventDefault();
    const file = event.dataTransfer.files[0];
    if (file) take(file, file.name);
  });
  document.addEventListener('paste', (event) => {
    if (!accepting()) return;
    const item = [...event.clipboardData.items].find((entry) => entry.kind === 'file');
    if (!item) return;
    event.preventDefault();
    take(item.getAsFile(), 'the pasted picture');
  });
  input.addEventListener('change', () => {
    const file = input.files[0];
    if (file) take(file, file.name);
  });
}

// `entries` ({ name, percent }) as a list of labelled bars, the percentage with one decimal
// as classify prints it.
function showBars(list, entries) {
  list.replaceChildren(...entries.map(({ name, percent }) => {
    const item = document.createElement('li');
    const label = document.createElement('span');
    label.className = 'name';
    setBreakableText(label, name);
    const bar = document.createElement('span');
    bar.className = 'bar';
    bar.setAttribute('aria-hidden', 'true');
    const fill = document.createElement('span');
    fill.style.width = `${Math.max(0, Math.min(100, percent))}%`;
    bar.append(fill);
    const value = document.createElement('span');
    value.className = 'value';
    value.textContent = percentText(percent);
    item.append(label, bar, value);
    return item;
  }));
}
