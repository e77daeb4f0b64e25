// The live chart of training: every network's running mean error against its steps, from the
// training's 'progress' figures (web/training.js). The coarse network has a chart of its own;
// the 20 fine networks share one, each in its own colour, named by a legend.
'use strict';

// Ten colours of distinct hue, each dark enough to read on white, drawn solid for the fine
// networks 0 to 9 and dashed for 10 to 19: twenty hues are too many to tell apart, ten hues
// in two line styles are not.
const HUES = ['#1f77b4', '#d62728', '#2ca02c', '#ff7f0e', '#9467bd', '#8c564b', '#e377c2',
              '#17becf', '#555555', '#9a9a00'];
const FINE_COLOURS = [...HUES, ...HUES];
// The line style of fine network `index`, as a canvas line dash: solid, or dashed.
const fineDash = (index) => (index % FINE_COLOURS.length >= HUES.length ? [6, 4] : []);
const COARSE_COLOUR = '#1a1a1a';

// A round number of about a fifth of `range` (1, 2 or 5 times a power of ten).
function tickStep(range) {
  const raw = range / 5;
  const power = Math.pow(10, Math.floor(Math.log10(raw)));
  for (const m of [1, 2, 5]) if (raw <= m * power) return m * power;
  return 10 * power;
}

function tickText(value) {
  if (value >= 1e6) return `${value / 1e6}M`;
  if (value >= 1e3) return `${value / 1e3}k`;
  return String(Math.round(value * 1e6) / 1e6);
}

// Lines of `series` (each { colour, dash, points: [[steps, error], ...] }, dash a canvas line
// dash, solid when missing) on `canvas`, with axes from 0 to the largest figures seen, the
// vertical one named `yLabel`; a dashed vertical line with its words at each of `marks`
// ({ steps, text }) within the steps drawn.
function drawSeries(canvas, series, yLabel = 'mean error', marks = []) {
  const context = canvas.getContext('2d');
  const { width, height } = canvas;
  const left = 48, right = 18, top = 10, bottom = 28;
  context.clearRect(0, 0, width, height);
  context.setLineDash([]);
  context.fillStyle = '#fff';
  context.fillRect(0, 0, width, height);
  let maxSteps = 0, maxError = 0;
  for (const s of series)
    for (const [steps, error] of s.points) {
      maxSteps = Math.max(maxSteps, steps);
      maxError = Math.max(maxError, error);
    }
  context.font = '11px sans-serif';
  context.fillStyle = '#555';
  if (maxSteps === 0) {
    context.fillText('no steps yet', left, top + 20);
    return;
  }
  const xStep = tickStep(maxSteps), yStep = tickStep(maxError || 1);
  const xMax = Math.ceil(maxSteps / xStep) * xStep, yMax = Math.ceil((maxError || 1) / yStep) * yStep;
  const x = (steps) => left + ((width - left - right) * steps) / xMax;
  const y = (error) => height - bottom - ((height - top - bottom) * error) / yMax;
  context.strokeStyle = '#ddd';
  context.lineWidth = 1;
  context.textAlign = 'right';
  context.textBaseline = 'middle';
  for (let v = 0; v <= yMax + yStep / 2; v += yStep) {
    context.beginPath();
    context.moveTo(left, y(v));
    context.lineTo(width - right, y(v));
    context.stroke();
    context.fillText(tickText(v), left - 4, y(v));
  }
  context.textAlign = 'center';
  context.textBaseline = 'top';
  for (let v = 0; v <= xMax + xStep / 2; v += xStep) context.fillText(tickText(v), x(v), height - bottom + 4);
  context.fillText('steps', width - right - 20, height - 12);
  context.save();
  context.translate(10, top + (height - top - bottom) / 2);
  context.rotate(-Math.PI / 2);
  context.fillText(yLabel, 0, -6);
  context.restore();
  context.strokeStyle = '#888';
  context.setLineDash([4, 3]);
  context.textAlign = 'left';
  for (const mark of marks) {
    if (!(mark.steps > 0 && mark.steps <= maxSteps)) continue;
    context.beginPath();
    context.moveTo(x(mark.steps), top);
    context.lineTo(x(mark.steps), height - bottom);
    context.stroke();
    context.fillText(mark.text, x(mark.steps) + 3, top + 2);
  }
  context.setLineDash([]);
  context.lineWidth = 1.5;
  for (const s of series) {
    if (s.points.length === 0) continue;
    context.strokeStyle = s.colour;
    context.setLineDash(s.dash || []);
    context.beginPath();
    context.moveTo(x(0), y(s.points[0][1]));
    for (const [steps, error] of s.points) context.lineTo(x(steps), y(error));
    context.stroke();
  }
}

// A function that has `draw` run at the next frame, once however often it is called before.
function drawingAtNextFrame(draw) {
  let pending = false;
  return () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      draw();
    });
  };
}

// The chart of the fine networks 0 to coarse − 1 and the coarse network `coarse` on two
// canvases, with the legend's list element; add() takes a 'progress' figure and redraws at
// the next frame.
function createErrorChart(coarseCanvas, fineCanvas, legend, fineName, coarse) {
  const COARSE = coarse;
  const points = Array.from({ length: COARSE + 1 }, () => []);
  const fineColours = points.slice(0, COARSE).map((_, index) => FINE_COLOURS[index % FINE_COLOURS.length]);
  legend.replaceChildren(...fineColours.map((colour, index) => {
    const item = document.createElement('li');
    const swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.borderTopColor = colour;
    swatch.style.borderTopStyle = fineDash(index).length ? 'dashed' : 'solid';
    item.append(swatch, ...breakableNodes(fineName(index)));
    return item;
  }));

  function draw() {
    drawSeries(coarseCanvas, [{ colour: COARSE_COLOUR, points: points[COARSE] }]);
    drawSeries(fineCanvas, fineColours.map((colour, index) => ({ colour, dash: fineDash(index), points: points[index] })));
  }

  const redrawSoon = drawingAtNextFrame(draw);

  draw();
  return {
    add(network, steps, error) {
      points[network].push([steps, error]);
      redrawSoon();
    },
    // Every network's points, [steps, error] in the order they came.
    points: () => points.map((list) => list.map((point) => point.slice())),
    draw,
  };
}
