// Learning you can see, beside the running mean errors of chart.js: for every network the
// figures of its last 1,000 steps alone, as its training reports them (web/training.js's
// 'progress' figures: the mean error of those steps, and how many of their pictures the
// step's own forward pass named right before the network learned from them), in a table and
// two charts, and its accuracy on a test file once it is trained (web/learning-module.js).
'use strict';

// elements: { table, coarseCanvas, fineCanvas }; name(index): a network's name; colours:
// the fine networks' colours, index by index, as the error chart draws them.
function createLearningView(elements, name, colours, coarse) {
  const WINDOW = 1000;  // the steps a report's recent figures cover
  const COARSE = coarse;
  const series = Array.from({ length: COARSE + 1 }, () => ({ error: [], right: [] }));
  const latest = Array.from({ length: COARSE + 1 }, () => null);
  const heldOut = Array.from({ length: COARSE + 1 }, () => null);
  let samples = null;

  const body = elements.table.tBodies[0];
  const rows = series.map((_, index) => {
    const row = document.createElement('tr');
    const head = document.createElement('th');
    head.scope = 'row';
    head.textContent = name(index);
    row.append(head);
    for (let k = 0; k < 6; ++k) row.append(document.createElement('td'));
    return row;
  });
  body.replaceChildren(rows[COARSE], ...rows.slice(0, COARSE));  // the coarse network first

  const percent = (value) => (value === null ? '' : percentText(value));

  function fill(index) {
    const cells = rows[index].cells;
    const report = latest[index];
    const passes = report && samples && samples[index] > 0 ? report.steps / samples[index] : null;
    const none = samples !== null && samples[index] === 0;  // a network with no picture takes no step
    cells[1].textContent = report ? report.steps.toLocaleString('en') : none ? '0' : '';
    cells[2].textContent = none ? 'no pictures' : passes === null ? '' : passes < 10 ? passes.toFixed(2) : passes.toFixed(0);
    cells[3].textContent = report ? percent(report.error) : '';
    cells[4].textContent = report ? percent(report.recentError) : '';
    cells[5].textContent = report ? percent((100 * report.recentRight) / WINDOW) : '';
    const held = heldOut[index];
    cells[6].textContent = held === null ? '' : held.pictures === 0 ? 'no test picture'
      : `${percentText((100 * held.right) / held.pictures)} of ${held.pictures.toLocaleString('en')}`;
  }

  function draw() {
    // Up to its first pass's end the coarse network has trained on none of the pictures it
    // names: there the share right is an honest accuracy.
    const firstPass = samples ? [{ steps: samples[COARSE], text: 'first pass ends' }] : [];
    drawSeries(elements.coarseCanvas, [
      { colour: '#b03030', points: series[COARSE].error },
      { colour: '#1d7a3a', points: series[COARSE].right },
    ], 'percent', firstPass);
    drawSeries(elements.fineCanvas, colours.map((colour, index) => ({ colour, dash: fineDash(index), points: series[index].right })),
               'named right, %');
  }

  const redrawSoon = drawingAtNextFrame(draw);

  draw();
  return {
    // A training report's figures ('progress' of web/training.js, network ≥ 0).
    add({ network, steps, error, recentError, recentRight }) {
      latest[network] = { steps, error, recentError, recentRight };
      series[network].error.push([steps, recentError]);
      series[network].right.push([steps, (100 * recentRight) / WINDOW]);
      fill(network);
      redrawSoon();
    },
    // Each network's samples in the training file, for its passes.
    setSamples(list) {
      samples = list;
      rows.forEach((_, index) => fill(index));
      redrawSoon();
    },
    // A network's score on the test file: { network, pictures, right }.
    setHeldOut({ network, pictures, right }) {
      heldOut[network] = { pictures, right };
      fill(network);
    },
    // Another test file: no network's score yet.
    clearHeldOut() {
      heldOut.fill(null);
      rows.forEach((_, index) => fill(index));
    },
    // What the table shows, row by row from the top, each row's cells as texts.
    rows: () => Array.from(body.rows, (row) => Array.from(row.cells, (cell) => cell.textContent)),
    draw,
  };
}
