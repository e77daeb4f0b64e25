// The page's side of cnn-demo: draws what the window's handler paints, turns keys and buttons
// into key-downs, has the 21 networks trained (web/training.js) and keeps the log of what the
// native program prints on standard output with --headless.
'use strict';

const KEY_CODES = { Tab: 0, Enter: 1, ' ': 2 };  // anything else is another key (3)

const screen = document.getElementById('screen');
const context = screen.getContext('2d');
const picture = document.createElement('canvas');  // the 32 × 32 canvas before stretching
const logElement = document.getElementById('log');
const progressElement = document.getElementById('progress');
const problemElement = document.getElementById('problem');
const notesElement = document.getElementById('notes');

let demo = null;          // the module running the handler
let compiled = null;      // the compiled WebAssembly, handed to the training's workers
let phase = 'waiting';    // waiting for data, then training, then trained
let logText = '';
let statusText = '';
const notes = [];
const keysDuringTraining = [];
const progressFigures = [];  // every training report's figures, as they came

function appendLog(text) {
  if (text === '') return;
  logText += text;
  logElement.textContent += text;
}

function showProblem(text) {
  problemElement.textContent = text;
}

// The window services the handler calls while painting (app/window_web.cpp).
const painter = {
  // Blue, green, red and a fourth byte per pixel, stretched nearest-neighbour as StretchBlt.
  drawCanvas(pointer, width, height, destWidth, destHeight) {
    const bytes = demo.HEAPU8.subarray(pointer, pointer + width * height * 4);
    const image = new ImageData(width, height);
    for (let p = 0; p < width * height; ++p) {
      image.data[4 * p] = bytes[4 * p + 2];
      image.data[4 * p + 1] = bytes[4 * p + 1];
      image.data[4 * p + 2] = bytes[4 * p];
      image.data[4 * p + 3] = 255;
    }
    picture.width = width;
    picture.height = height;
    picture.getContext('2d').putImageData(image, 0, 0);
    context.imageSmoothingEnabled = false;
    context.drawImage(picture, 0, 0, width, height, 0, 0, destWidth, destHeight);
  },
  // Black on white at the top left of the rectangle, clipped to it, as an opaque DrawTextA.
  drawText(text, left, top, right, bottom) {
    statusText = text;
    context.save();
    context.beginPath();
    context.rect(left, top, right - left, bottom - top);
    context.clip();
    context.font = '12px sans-serif';
    context.textBaseline = 'top';
    context.fillStyle = '#fff';
    context.fillRect(left, top, context.measureText(text).width, 16);
    context.fillStyle = '#000';
    context.fillText(text, left, top + 1);
    context.restore();
  },
  endPaint() {
    appendLog('status: ' + statusText + '\n');
  },
  // What the native program says on standard error about training and the keys.
  tell(line) {
    notes.push(line);
    notesElement.textContent = notes.slice(-3).join('\n');
  },
};

// Keys reach the handler once trained; pressed during training they wait, in order, as in
// the window; before any data is chosen they do nothing.
function pressKey(code) {
  if (phase === 'training') keysDuringTraining.push(code);
  else if (phase === 'trained') demo._web_key(code);
}

document.addEventListener('keydown', (event) => {
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  if (event.target instanceof HTMLInputElement && event.target.type !== 'file') return;
  const code = event.key in KEY_CODES ? KEY_CODES[event.key] : 3;
  if (code !== 3) event.preventDefault();  // no focus moves, no scrolling
  pressKey(code);
});
for (const [id, code] of [['key-tab', 0], ['key-enter', 1], ['key-space', 2]]) {
  const button = document.getElementById(id);
  button.addEventListener('mousedown', (event) => event.preventDefault());  // keeps no focus
  button.addEventListener('click', () => pressKey(code));
}

// With a bank file chosen, as cnn-demo --bank: it is installed instead of training, when it
// was trained on this training file; otherwise the networks are trained (web/training.js).
async function begin(bytes) {
  const bankFile = document.getElementById('bank-file').files[0];
  document.getElementById('start').disabled = true;
  document.activeElement.blur();  // keys go to the page, not to the disabled controls
  demo.FS.mkdir('/data');
  demo.FS.writeFile('/data/train.bin', bytes, { canOwn: true });  // the file system keeps these very bytes
  if (!bankFile) {
    train(bytes);
    return;
  }
  const bank = new Uint8Array(await bankFile.arrayBuffer());
  const pointer = demo._web_loaded_bank(bank.length);  // memory may grow here
  demo.HEAPU8.set(bank, pointer);
  trained(demo.UTF8ToString(demo._web_start_from_bank()));
}

function train(bytes) {
  phase = 'training';
  const training = createTraining(demo, compiled);
  const showProgress = ({ tally }) => { progressElement.textContent = tally.text; };
  training.on('progress', showProgress);
  training.on('network', showProgress);
  training.on('log', appendLog);
  training.on('progress', ({ network, steps, error }) => {
    if (network >= 0) progressFigures.push({ network, steps, error });
  });
  training.on('done', ({ problem }) => trained(problem));
  training.start(bytes, Number(document.getElementById('jobs').value));
}

// Training is over (or was not needed): keys pressed meanwhile are handled in order, and the
// bank can be downloaded.
function trained(problem) {
  if (problem !== '') {
    showProblem(`${problem}. Reload the page to start again.`);
    return;
  }
  phase = 'trained';
  for (const code of keysDuringTraining.splice(0)) demo._web_key(code);
  offerDownload(bankFile(), 'bank.bin', 'Download the trained bank');
}

function bankFile() {
  const pointer = demo._web_bank_file();
  return demo.HEAPU8.slice(pointer, pointer + demo._web_bank_size());
}

function offerDownload(bytes, name, label) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes]));
  link.download = name;
  link.textContent = label;
  document.getElementById('downloads').append(link, ' ');
}

document.getElementById('training-file').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  if (file) begin(new Uint8Array(await file.arrayBuffer()));
});

// The bytes `cnn-data synth --records N --seed S` writes, made by the same generator.
async function makeSynthetic(records, seedText) {
  const seed = BigInt(seedText || '0');
  if (seed < 0n || seed >= 1n << 64n) throw new Error('the seed must be 0 to 18446744073709551615');
  const synth = await createCnnSynth();
  const error = synth.ccall('web_synth', 'string', ['string', 'number', 'number', 'number'],
                            ['/train.bin', records, Number(seed >> 32n), Number(seed & 0xFFFFFFFFn)]);
  if (error !== '') throw new Error(error);
  return synth.FS.readFile('/train.bin');
}

document.getElementById('synth-train').addEventListener('click', async () => {
  let bytes;
  try {
    bytes = await makeSynthetic(Number(document.getElementById('synth-records').value),
                                document.getElementById('synth-seed').value);
  } catch (error) {
    showProblem(`No synthetic set: ${error.message}.`);
    return;
  }
  showProblem('');
  offerDownload(bytes, 'train.bin', 'Download this training file');
  begin(bytes);
});

async function start() {
  const response = await fetch('cnn-demo.wasm');
  compiled = await WebAssembly.compile(await response.arrayBuffer());
  demo = await createCnnDemo({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
      return {};
    },
    ...painter,
  });
  demo._web_start();
}

// For tests and curious users: the log, as the native program prints it.
window.cnnDemo = {
  logText: () => logText,
  notes: () => notes.slice(),
  phase: () => phase,
  problem: () => problemElement.textContent,
  bankFile: () => Array.from(bankFile()),
  makeSynthetic,
  figures: () => pageModule(demo),  // web/page-module.js
  progressFigures: () => progressFigures.slice(),
};

const synthScript = document.createElement('script');
synthScript.src = 'cnn-synth.js';
document.head.append(synthScript);
start().catch((error) => showProblem(`The page could not start: ${error}`));
