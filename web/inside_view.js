// A look inside the networks for the picture on the screen (web/inside-module.js): for the
// coarse network and the fine network of the class it chose, each kernel beside its map
// after the rectifier and after the pooling, and every output as a labelled bar; and the
// answer's marks: right or wrong at each stage for a Tab picture, unsure when weak.
'use strict';

// The answer in words: { coarse, fine, unsure, text }, coarse and fine 'right', 'wrong' or
// null (no true class: not a Tab picture, or a stage that chose nothing is 'none').
function answerMarks(look, className) {
  const known = look.trueCoarse >= 0;
  const stageMark = (chosen, truth) => (chosen < 0 ? 'none' : chosen === truth ? 'right' : 'wrong');
  const coarse = known ? stageMark(look.coarseClass, look.trueCoarse) : null;
  const fine = known && coarse === 'right' ? stageMark(look.fineClass, look.trueFine) : null;
  const parts = [];
  if (known) {
    const truth = `${className(look.trueCoarse, look.trueFine)}, of ${className(look.trueCoarse, -1)}`;
    parts.push(`coarse stage ${coarse === 'none' ? 'chose nothing' : coarse}` +
               (coarse === 'wrong' ? ` (${className(look.coarseClass, -1)})` : ''));
    if (coarse === 'right')
      parts.push(`fine stage ${fine === 'none' ? 'chose nothing' : fine}` +
                 (fine === 'wrong' ? ` (${className(look.coarseClass, look.fineClass)})` : ''));
    parts.push(`it is ${truth}`);
  }
  if (look.unsure)
    parts.push(`the networks are unsure: a class chosen is under ${look.threshold} %, or none was chosen`);
  return { coarse, fine, unsure: look.unsure, text: parts.join('; ') };
}

// One picture of a stage, enlarged without smoothing, with its alternative text.
function insideCanvas(rgba, side, scale, label, id) {
  const canvas = document.createElement('canvas');
  canvas.width = side;
  canvas.height = side;
  canvas.id = id;
  canvas.style.width = `${side * scale}px`;
  canvas.style.height = `${side * scale}px`;
  canvas.setAttribute('role', 'img');
  canvas.setAttribute('aria-label', label);
  canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba), side, side), 0, 0);
  return canvas;
}

// A stage's part: rows of kernel, map after the rectifier, map after the pooling; then bars.
function insideStage(stage, index, title, outputs, chosen, names) {
  const part = document.createElement('div');
  part.className = 'inside-stage';
  const heading = document.createElement('h3');
  heading.textContent = title;
  part.append(heading);
  if (!stage) {
    const none = document.createElement('p');
    none.textContent = 'No fine network ran: the coarse network chose no class.';
    part.append(none);
    return part;
  }
  const grid = document.createElement('div');
  grid.className = 'inside-maps';
  for (const words of ['kernel', 'after the rectifier', 'after the pooling']) {
    const head = document.createElement('span');
    head.className = 'caption';
    head.textContent = words;
    grid.append(head);
  }
  const { side } = stage;
  stage.kernels.forEach((kernel, k) => {
    grid.append(
      insideCanvas(kernel, side.kernel, 8, `kernel ${k + 1}`, `inside-${index}-kernel-${k}`),
      insideCanvas(stage.rectified[k], side.rectified, 3, `map ${k + 1} after the rectifier`,
                   `inside-${index}-rectified-${k}`),
      insideCanvas(stage.pooled[k], side.pooled, 6, `map ${k + 1} after the pooling`,
                   `inside-${index}-pooled-${k}`));
  });
  const bars = document.createElement('ol');
  bars.className = 'bars inside-bars';
  bars.id = `inside-${index}-bars`;
  showBars(bars, outputs.map((percent, i) => ({ name: names(i), percent })));
  if (chosen >= 0) bars.children[chosen].classList.add('chosen');
  const barsTitle = document.createElement('p');
  barsTitle.className = 'caption';
  barsTitle.textContent = 'Every output, in percent (the chosen class marked)';
  part.append(grid, barsTitle, bars);
  return part;
}

// The look into `container`, or a note when there is none to show.
function showInside(container, look, className, note) {
  if (!look) {
    const words = document.createElement('p');
    words.textContent = note;
    container.replaceChildren(words);
    return;
  }
  const coarse = insideStage(look.stages[0], 0, 'The coarse network', look.coarseOutputs, look.coarseClass,
                             (i) => className(i, -1));
  const fine = insideStage(look.stages[1], 1,
                           look.coarseClass < 0 ? 'The fine network' : `The fine network of ${className(look.coarseClass, -1)}`,
                           look.fineOutputs, look.fineClass, (i) => className(look.coarseClass, i));
  container.replaceChildren(coarse, fine);
}
