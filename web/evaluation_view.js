// The evaluation of a test file on the page: the accuracies beside their chance levels, as a
// table, and the coarse confusion matrix as a heat map with its rows and columns named.
'use strict';

// rows: [question, right, of, accuracy, chance], as texts, into the table's body.
function showAccuracies(body, rows) {
  body.replaceChildren(...rows.map((cells) => {
    const row = document.createElement('tr');
    cells.forEach((text, k) => {
      const cell = document.createElement(k === 0 ? 'th' : 'td');
      if (k === 0) cell.scope = 'row';
      cell.textContent = text;
      row.append(cell);
    });
    return row;
  }));
}

// matrix[t][p]: pictures of true class t named p; names[c]: the class names. Each cell is
// shaded by its share of its row (its true class's pictures), so that small classes read as
// clearly as large ones; the count is written where the cell has room. The canvas is drawn
// at the size it is shown, its labels 12 CSS pixels high: where the column is narrower than
// the matrix needs, the matrix keeps its size and its box scrolls sideways.
function drawHeatMap(canvas, matrix, names) {
  const n = names.length;
  const MOST_WIDTH = 640;
  const ratio = window.devicePixelRatio || 1;
  const room = Math.min(MOST_WIDTH, canvas.parentElement.clientWidth || MOST_WIDTH);
  const context = canvas.getContext('2d');
  context.font = '12px sans-serif';
  const labelWidth = Math.ceil(Math.max(...names.map((name) => context.measureText(name).width))) + 8;
  const cell = Math.max(14, Math.floor((room - labelWidth - 8) / n));
  const side = labelWidth + cell * n + 8;
  canvas.width = Math.round(side * ratio);
  canvas.height = Math.round(side * ratio);
  canvas.style.width = `${side}px`;
  canvas.style.height = `${side}px`;
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  context.font = '12px sans-serif';
  context.fillStyle = '#fff';
  context.fillRect(0, 0, side, side);
  const x0 = labelWidth, y0 = labelWidth;

  context.fillStyle = '#222';
  context.textBaseline = 'middle';
  context.textAlign = 'right';
  names.forEach((name, k) => context.fillText(name, x0 - 4, y0 + cell * k + cell / 2));
  names.forEach((name, k) => {
    context.save();
    context.translate(x0 + cell * k + cell / 2, y0 - 4);
    context.rotate(-Math.PI / 2);
    context.textAlign = 'left';
    context.fillText(name, 0, 0);
    context.restore();
  });

  context.textAlign = 'center';
  context.font = `${Math.min(11, cell - 4)}px sans-serif`;
  for (let t = 0; t < n; ++t) {
    const total = matrix[t].reduce((a, b) => a + b, 0);
    for (let p = 0; p < n; ++p) {
      const share = total === 0 ? 0 : matrix[t][p] / total;
      const level = Math.round(255 - 225 * share);  // white for none, dark blue for all
      context.fillStyle = `rgb(${level}, ${level}, ${255 - Math.round(90 * share)})`;
      context.fillRect(x0 + cell * p, y0 + cell * t, cell, cell);
      if (t === p) {
        context.strokeStyle = '#d26b00';
        context.strokeRect(x0 + cell * p + 0.5, y0 + cell * t + 0.5, cell - 1, cell - 1);
      }
      if (matrix[t][p] !== 0 && cell >= 18) {
        context.fillStyle = share > 0.5 ? '#fff' : '#222';
        context.fillText(String(matrix[t][p]), x0 + cell * p + cell / 2, y0 + cell * t + cell / 2);
      }
    }
  }
  context.strokeStyle = '#888';
  context.strokeRect(x0 + 0.5, y0 + 0.5, cell * n, cell * n);
}
