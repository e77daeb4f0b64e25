// The learned kernels of the 21 networks after training, each network's picture as the
// module draws it (the mapping of `kernels.png`), enlarged without smoothing and named.
'use strict';

// pictures: [{ name, width, height, rgba }], one per network, into `container`.
function showKernels(container, pictures, scale) {
  container.replaceChildren(...pictures.map(({ name, width, height, rgba }) => {
    const figure = document.createElement('figure');
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    canvas.style.width = `${width * scale}px`;
    canvas.style.height = `${height * scale}px`;
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', `The first layer's kernels of ${name}`);
    canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    const caption = document.createElement('figcaption');
    caption.textContent = name;
    figure.append(canvas, caption);
    return figure;
  }));
}
