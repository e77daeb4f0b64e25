// The page's side of cnn-demo: draws what the window's handler paints, turns keys on the
// screen and its buttons into key-downs, has the 21 networks trained (web/training.js) while
// showing their progress and errors, keeps the log of what the native program prints on
// standard output with --headless, and says at every moment what the visitor can do.
'use strict';

const KEY_CODES = { Tab: 0, Enter: 1, ' ': 2 };  // anything else is another key (3)

const screen = document.getElementById('screen');
const context = screen.getContext('2d');
const picture = document.createElement('canvas');  // the 32 × 32 canvas before stretching
const logElement = document.getElementById('log');
const progressElement = document.getElementById('progress');
const problemElement = document.getElementById('problem');
const notesElement = document.getElementById('notes');
const byId = (id) => document.getElementById(id);
const keyButtons = ['key-tab', 'key-enter', 'key-space'].map(byId);

let demo = null;          // the module running the handler
let compiled = null;      // the compiled WebAssembly, handed to the training's workers
let phase = 'waiting';    // waiting for data, then training, then trained, or failed
let trainedHere = false;  // trained in the page, not loaded from a bank file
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
    byId('status-text').textContent = statusText;
  },
  // What the native program says on standard error about training and the keys. Tab's and
  // Enter's lines also go beside the screen; the key hint speaks of the native window, so the
  // page's own help beside the screen stands for it.
  tell(line) {
    notes.push(line);
    if (line.startsWith('Tab: ')) setBreakableText(byId('shown-text'), line.slice(5));
    if (line.startsWith('Enter: ')) setBreakableText(byId('named-text'), line.slice(7));
    notesElement.textContent = notes.filter((note) => !note.startsWith('keys: ')).slice(-3).join('\n');
  },
};

// What the visitor can do now, beside the screen, and which controls can act.
function setPhase(next) {
  phase = next;
  const texts = {
    waiting: 'To start, choose a training file or make the synthetic set above: the page ' +
             'then trains the 21 networks, which takes a while.',
    training: 'Training. Keys pressed on the screen now are kept and handled, in order, ' +
              'once it is done.',
    trained: 'Trained. Put a training picture on the screen with Tab and name it with ' +
             'Enter, name your own picture, or see how good the networks are on a test file.',
    failed: 'Nothing more can happen with this training file: start again.',
  };
  byId('phase-text').textContent = texts[next];
  for (const button of keyButtons) button.disabled = next !== 'training' && next !== 'trained';
  byId('start-again').disabled = next === 'waiting';
  byId('progress-box').hidden = next === 'waiting' || (next === 'trained' && !trainedHere);
}

// A warning about the files stays until the visitor dismisses it.
function showWarning(text) {
  const box = document.createElement('div');
  box.className = 'warning';
  box.setAttribute('role', 'alert');
  const words = document.createElement('p');
  words.textContent = text;
  const dismiss = document.createElement('button');
  dismiss.type = 'button';
  dismiss.textContent = 'Dismiss';
  dismiss.setAttribute('aria-label', `Dismiss the warning: ${text}`);
  dismiss.addEventListener('click', () => box.remove());
  box.append(words, dismiss);
  byId('warnings').append(box);
}

// How many keys wait, and of which kind (web/keys_text.js).
function showKeysWaiting() {
  byId('keys-waiting').textContent = keysWaitingText(keysDuringTraining);
}

// Keys reach the handler once trained; pressed during training they wait, in order, as in
// the window, and the page says how many wait; before any data is chosen they do nothing.
function pressKey(code) {
  if (phase === 'training') {
    keysDuringTraining.push(code);
    showKeysWaiting();
  } else if (phase === 'trained') {
    sendKey(code);
  }
}

// Space clears the canvas without a repaint, as in the window, so nothing reaches the log;
// the page then paints the screen at once as the next paint would (the same status text),
// with no status line in the log. After every key the look inside follows the screen.
function sendKey(code) {
  demo._web_key(code);
  if (code === KEY_CODES.Tab || code === KEY_CODES[' ']) ownOnScreen = false;
  if (code === KEY_CODES[' ']) {
    figures.paintWords(statusText);
    byId('shown-text').textContent = 'nothing: Space cleared the screen';
    byId('named-text').textContent = '';
  }
  const look = refreshInside();
  if (code === KEY_CODES.Tab) showAnswer(null, 'not named yet: Enter names it');
  else if (code === KEY_CODES.Enter) showAnswer(look, '');
  else if (code === KEY_CODES[' ']) showAnswer(null, '');
}

let lastLook = null;    // what the look inside shows
let lastAnswer = null;  // the marks of the last answer shown beside the screen

// The look inside for what the screen holds now; none for a clear screen.
function refreshInside() {
  const look = phase === 'trained' ? inside.look() : null;
  const clear = look && look.record < 0 && !ownOnScreen;
  lastLook = clear ? null : look;
  showInside(byId('inside-look'), lastLook, className,
             phase !== 'trained' ? 'Once the networks are trained.'
                                 : 'The screen is clear: put a training picture on it with Tab, or name your own picture.');
  byId('inside-answer').textContent = lastLook ? answerMarks(lastLook, className).text : '';
  return look;
}

// The answer's marks beside the screen: right or wrong at each stage, unsure when weak.
function showAnswer(look, words) {
  lastAnswer = look ? answerMarks(look, className) : null;
  const element = byId('answer-text');
  element.textContent = lastAnswer ? lastAnswer.text || 'no true class to check it against' : words;
  element.dataset.coarse = lastAnswer?.coarse || '';
  element.dataset.fine = lastAnswer?.fine || '';
  element.classList.toggle('unsure', Boolean(lastAnswer?.unsure));
}

// The screen takes keys for the demo only once the visitor asks for it (Enter or Space on
// the focused screen, or a click on it) and until Escape, Shift+Tab or leaving it: before,
// Tab moves on through the page as anywhere else, so the keyboard is never trapped there.
// Modifier keys alone are not keys of the demo.
let demoKeys = false;
function setDemoKeys(on) {
  demoKeys = on;
  screen.classList.toggle('keys-on', on);
  byId('screen-keys').textContent = on
    ? 'Demo keys on: Tab, Enter and Space go to the demo. Escape gives them back to the page.'
    : 'Demo keys off: Tab moves on. Enter on the screen, or a click on it, turns them on.';
}
screen.addEventListener('keydown', (event) => {
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  if (event.key === 'Tab' && event.shiftKey) return;
  if (['Shift', 'Control', 'Alt', 'Meta', 'CapsLock'].includes(event.key)) return;
  if (!demoKeys) {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    setDemoKeys(true);
    return;
  }
  if (event.key === 'Escape') {
    event.preventDefault();
    setDemoKeys(false);
    return;
  }
  const code = event.key in KEY_CODES ? KEY_CODES[event.key] : 3;
  if (code !== 3) event.preventDefault();  // no focus move, no scrolling
  pressKey(code);
});
screen.addEventListener('mousedown', () => {
  screen.focus();
  setDemoKeys(true);
});
screen.addEventListener('blur', () => setDemoKeys(false));
// Chromium opens a file input's picker on Space only; Enter opens it too, as in Firefox, on
// its release as Space does (a picker opened on the key-down does not open).
for (const input of document.querySelectorAll('input[type=file]')) {
  let enterDown = false;
  input.addEventListener('keydown', (event) => {
    enterDown = event.key === 'Enter' && !event.ctrlKey && !event.altKey && !event.metaKey;
    if (enterDown) event.preventDefault();
  });
  input.addEventListener('keyup', (event) => {
    if (event.key !== 'Enter' || !enterDown) return;
    enterDown = false;
    input.click();
  });
}
keyButtons.forEach((button, code) => {
  button.addEventListener('mousedown', (event) => event.preventDefault());  // focus stays put
  button.addEventListener('click', () => pressKey(code));
});
byId('start-again').addEventListener('click', () => location.reload());

// With a bank file chosen, as cnn-demo --bank: it is installed instead of training, when it
// was trained on this training file; otherwise the networks are trained (web/training.js).
// A bank of another training file is refused, and training on this one is offered.
async function begin(bytes, name) {
  const bankFile = document.getElementById('bank-file').files[0];
  document.getElementById('start').disabled = true;
  screen.focus();  // the controls are disabled now; keys go to the demo
  demo.FS.mkdir('/data');
  demo.FS.writeFile('/data/train.bin', bytes, { canOwn: true });  // the file system keeps these very bytes
  figures.fileWarnings(null, name).forEach((warning) => showWarning(`The training file: ${warning}.`));
  if (!bankFile) {
    train(bytes);
    return;
  }
  const bank = new Uint8Array(await bankFile.arrayBuffer());
  const pointer = demo._web_loaded_bank(bank.length);  // memory may grow here
  demo.HEAPU8.set(bank, pointer);
  const problem = demo.UTF8ToString(demo._web_start_from_bank());
  if (problem === '') {
    trained('');
    return;
  }
  showProblem(`${problem}.`);
  const offer = byId('train-instead');
  offer.textContent = `Train the networks on ${name} instead`;
  offer.hidden = false;
  offer.onclick = () => {
    offer.hidden = true;
    showProblem('');
    train(bytes);
  };
  byId('start-again').disabled = false;
}

function train(bytes) {
  trainedHere = true;
  setPhase('training');
  const training = createTraining(demo, compiled);
  const showProgress = ({ tally }) => {
    progressElement.textContent = tally.text;
    const bar = byId('progress-bar');
    bar.max = Math.max(1, tally.stepsTotal);
    bar.value = tally.stepsDone;
    byId('progress-figures').textContent = `${tally.networksDone} of ${figures.facts.networks} networks trained`;
  };
  training.on('progress', showProgress);
  training.on('progress', ({ network, steps, error }) => { if (network >= 0) chart.add(network, steps, error); });
  training.on('network', showProgress);
  training.on('network', ({ tally }) => showWords(`Training: ${tally.networksDone} of ${figures.facts.networks} networks done`));
  training.on('log', appendLog);
  training.on('progress', ({ network, steps, error, recentError, recentRight }) => {
    if (network < 0) return;
    progressFigures.push({ network, steps, error, recentError, recentRight });
    learningView.add({ network, steps, error, recentError, recentRight });
  });
  training.on('network', ({ network, bank }) => {
    returnedBanks[network] = bank;
    if (heldOutRecords > 0) scoreHeldOut([network], bank);
  });
  training.on('done', ({ problem }) => trained(problem));
  showWords(`Training: 0 of ${figures.facts.networks} networks done`);
  training.start(bytes, Number(document.getElementById('jobs').value));
  learningView.setSamples(learning.samples());
}

const returnedBanks = [];  // during training, each network's bank from its worker
let heldOutRecords = 0;    // records of the test file the networks are scored on
let heldOutTest = null;    // a test file ({ bytes, name }) given before training ended, evaluated once it has
const heldOutScores = [];

// Each of `networks`, trained in `bank` (a bank file), scored on the test file.
function scoreHeldOut(networks, bank) {
  for (const network of networks)
    learning.score(network, bank).then((score) => {
      if (!score) return;  // another test file was chosen meanwhile
      heldOutScores.push(score);
      learningView.setHeldOut(score);
    }, (error) => showProblem(`No accuracy on the test file: ${error.message}.`));
}

// Training is over (or was not needed): keys pressed meanwhile are handled in order, and the
// bank can be downloaded.
function trained(problem) {
  if (problem !== '') {
    showProblem(`${problem}. "Start again" reloads the page.`);
    setPhase('failed');
    return;
  }
  setPhase('trained');
  for (const code of keysDuringTraining.splice(0)) sendKey(code);
  showKeysWaiting();
  offerDownload(bankFile(), 'bank.bin', 'Download the trained bank');
  enableAfterTraining();
  refreshInside();
  returnedBanks.length = 0;
  if (heldOutTest) {
    // Networks trained in the page were scored as each came back; from a bank, all now.
    if (!trainedHere && heldOutRecords > 0) scoreHeldOut(networkIndexes(), bankFile());
    evaluateBytes(heldOutTest.bytes, heldOutTest.name, heldOutTest.note);
    heldOutTest = null;
  }
}

const networkIndexes = () => Array.from({ length: figures.facts.networks }, (_, index) => index);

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

let reading = false;     // a training file is being read

// The training file as chosen or dropped: the CIFAR-100 archive, a .bin of the published
// layout (both converted in the module) or a converted file (web/training_file.js). What
// cannot be used is said with what to choose instead, and another file can be chosen.
async function chooseTrainingFile(file) {
  if (phase !== 'waiting' || reading || !figures) return;
  reading = true;
  showProblem('');
  const state = byId('training-state');
  let choice;
  try {
    choice = await readTrainingChoice(file, figures, (text) => { state.textContent = text; });
  } catch (error) {
    state.textContent = '';
    showProblem(`${file.name} ${error.message}.`);
    return;
  } finally {
    reading = false;
  }
  state.textContent = choice.notes.join(' ');
  begin(choice.train.bytes, choice.train.name);
  if (choice.test) useTestFile(choice.test.bytes, choice.test.name);
}

document.getElementById('training-file').addEventListener('change', (event) => {
  const file = event.target.files[0];
  if (file) chooseTrainingFile(file);
});
// Before training, a file dropped anywhere on the page is the training file.
document.addEventListener('dragover', (event) => {
  if (phase === 'waiting' && event.dataTransfer.types.includes('Files')) event.preventDefault();
});
document.addEventListener('drop', (event) => {
  if (phase !== 'waiting') return;
  event.preventDefault();
  const file = event.dataTransfer.files[0];
  if (file) chooseTrainingFile(file);
});
// A bank alone waits for its training file; the page says so.
byId('bank-file').addEventListener('change', (event) => {
  const file = event.target.files[0];
  byId('bank-state').textContent = file
    ? `${file.name} chosen: it is loaded instead of training once you choose the training file it was trained on.`
    : '';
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
  begin(bytes, 'train.bin');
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
  figures = pageModule(demo);
  showWords('Choose a training file above');
  chart = createErrorChart(byId('chart-coarse'), byId('chart-fine'), byId('chart-legend'), coarseName,
                           figures.facts.coarseNetwork);
  inside = insideModule(demo, figures.facts);
  byId('unsure-threshold').textContent = String(inside.threshold);
  learning = learningModule(demo, figures.facts);
  const coarse = figures.facts.coarseNetwork;
  learningView = createLearningView(
    { table: byId('recent-table'), coarseCanvas: byId('recent-coarse'), fineCanvas: byId('recent-fine') },
    (index) => (index === coarse ? 'coarse network' : coarseName(index)),
    Array.from({ length: coarse }, (_, index) => FINE_COLOURS[index % FINE_COLOURS.length]), coarse);
}

let figures = null;  // the module's figures for the page (web/page-module.js)
let inside = null;    // its look inside the networks (web/inside-module.js)
let learning = null;  // its figures of learning (web/learning-module.js)
let learningView = null;
let ownOnScreen = false;  // the screen holds the visitor's own picture
const className = (coarse, fine) => demo.UTF8ToString(demo._web_class_name(coarse, fine));

// The page's words on the screen and beside it, with no status line in the log: before a
// file, and while training, when the handler paints nothing until every network is back.
function showWords(words) {
  figures.paintWords(words);
  byId('status-text').textContent = words;
}
const coarseName = (index) => demo.UTF8ToString(demo._web_class_name(index, -1));
let chart = null;
let ownResult = null;
let evaluation = null;

// A visitor's picture, decoded by the browser, goes onto the screen's canvas through the
// project's scaling and is named as Enter names it; the bars show both networks' top five.
async function nameOwnPicture(blob, name) {
  const state = byId('own-state');
  state.textContent = `Reading ${name}…`;
  // The last picture's answer goes with the picture that failed, so it is never taken for this one's.
  const refuse = (text) => {
    state.textContent = text;
    byId('own-result').hidden = true;
    ownResult = null;
  };
  // Refused from its size and header alone, as cnn-data classify refuses it, before the
  // browser decodes anything.
  const problem = await figures.pictureProblem(blob);
  if (problem !== '') {
    refuse(`${name} ${problem}: cnn-data classify refuses it too, and so does this page.`);
    return;
  }
  let decoded;
  try {
    decoded = await decodePicture(blob);
  } catch (error) {
    refuse(`${name}: this browser cannot read it as a picture (${error.message}).`);
    return;
  }
  const result = figures.namePicture(decoded.rgba, decoded.width, decoded.height);
  byId('shown-text').textContent = `your picture ${name} (${decoded.width} × ${decoded.height}), no true class`;
  ownOnScreen = true;
  const look = refreshInside();
  showAnswer(look, '');
  state.textContent = `${name}, ${decoded.width} × ${decoded.height} pixels` +
    (decoded.exact ? '.' : ': without WebGL, partly transparent pixels were put over white by the browser.');
  const own = byId('own-canvas');
  own.getContext('2d').imageSmoothingEnabled = false;
  own.getContext('2d').drawImage(picture, 0, 0, own.width, own.height);
  byId('own-name').textContent = result.name === null
    ? 'The networks chose no class.'
    : `${look.unsure ? 'Unsure: perhaps' : 'Named'} ${result.name}, of ${coarseName(result.coarseClass)} ` +
      `(CIFAR-100 fine label ${result.fineLabel}, coarse label ${result.coarseLabel}).` +
      (look.unsure ? ` A class chosen is under ${look.threshold} %: the networks are unsure.` : '');
  byId('own-name').classList.toggle('unsure', look.unsure);
  showBars(byId('coarse-bars'), result.coarse);
  byId('fine-title').textContent = result.coarseClass >= 0
    ? `Fine network of ${coarseName(result.coarseClass)}: its five classes`
    : 'Fine network: none, as no coarse class was chosen';
  showBars(byId('fine-bars'), result.fine);
  byId('own-result').hidden = false;
  ownResult = { file: name, ...result };
}

// A test file (converted) evaluated as cnn-data evaluate does: the accuracies beside
// chance, and the coarse confusion matrix; `note` follows what is said of it.
function evaluateBytes(bytes, name, note) {
  const state = byId('evaluation-state');
  figures.fileWarnings(bytes, name).forEach((warning) => showWarning(`The test file: ${warning}.`));
  const result = figures.evaluate(bytes);
  if (result.problem) {
    refuseEvaluation(`${name} is not evaluated: ${result.problem}.`);
    return;
  }
  state.textContent = `${name}: ${result.pictures} pictures, each named as Tab and Enter would name it.${note}`;
  showAccuracies(byId('accuracy').tBodies[0], [
    ['coarse class (20 classes)', result.coarseRight, result.pictures, result.accuracy.coarse, result.chance.coarse],
    ['fine class, given the right coarse class (5 classes)', result.fineRight, result.coarseRight,
     result.accuracy.fineGivenCoarse, result.chance.fineGivenCoarse],
    ['fine class, end to end (100 classes)', result.fineRight, result.pictures, result.accuracy.endToEnd,
     result.chance.endToEnd],
  ].map(([question, right, of, accuracy, chance]) =>
    [question, String(right), String(of), percentText(accuracy), percentText(chance)]));
  byId('evaluation-result').hidden = false;
  drawHeatMap(byId('confusion'), result.confusion, result.coarseNames);
  evaluation = { file: name, confusion: result.confusion, names: result.coarseNames };
}

// The last file's evaluation goes with a file that fails, so it is never taken for this one's.
function refuseEvaluation(text) {
  byId('evaluation-state').textContent = text;
  byId('evaluation-result').hidden = true;
  evaluation = null;
}

acceptPictures(byId('drop-zone'), byId('picture-file'), () => phase === 'trained', nameOwnPicture);
byId('test-file').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  if (file) useTestFile(new Uint8Array(await file.arrayBuffer()), file.name);
});

// A test file's bytes and its name (the test input's, or the archive's test.bin). One of the
// published layout is converted first, as a training file is. Given during training (or
// before) it scores each network as it comes back and is evaluated whole once all are;
// afterwards, it is evaluated and every network scored at once.
function useTestFile(bytes, name) {
  const { converted, problem } = figures.takeRecords(bytes, name);
  if (problem !== '') {
    refuseEvaluation(`${name} is not evaluated: it looks like the published CIFAR-100 layout but cannot be ` +
                     `converted (${problem}). Choose cifar-100-binary.tar.gz as downloaded, its test.bin, or a converted test file.`);
    return;
  }
  const note = converted ? ' It was converted from the published layout as cnn-data convert does.' : '';
  heldOutRecords = learning.useTestFile(bytes);
  heldOutScores.length = 0;
  learningView.clearHeldOut();
  if (phase === 'trained') {
    if (heldOutRecords > 0) scoreHeldOut(networkIndexes(), bankFile());
    evaluateBytes(bytes, name, note);
    return;
  }
  heldOutTest = { bytes, name, note };
  byId('evaluation-state').textContent = (heldOutRecords < 0
    ? `${name} has warnings: it is evaluated once the networks are trained, and says then what is wrong.`
    : `${name}: ${heldOutRecords} pictures. Each network's accuracy on them appears beside its ` +
      'figures under "Watch it learn" as it finishes; the whole evaluation follows.') + note;
  for (const [network, bank] of returnedBanks.entries())
    if (bank && heldOutRecords > 0) scoreHeldOut([network], bank);
}

// The 8 first-layer kernels of each network side by side, in kernels.png's colours.
function kernelPictures() {
  const GAP = 1, SIDE = 5;
  return figures.kernels().map(({ network, largest, kernels }) => {
    const width = kernels.length * (SIDE + GAP) - GAP;
    const rgba = new Uint8ClampedArray(width * SIDE * 4).fill(255);
    kernels.forEach((pixels, k) => {
      for (let y = 0; y < SIDE; ++y)
        rgba.set(pixels.subarray(y * SIDE * 4, (y + 1) * SIDE * 4), (y * width + k * (SIDE + GAP)) * 4);
    });
    const name = network === figures.facts.coarseNetwork ? 'coarse network' : coarseName(network);
    return { name: `${name} (full colour ±${largest.toPrecision(2)})`, width, height: SIDE, rgba };
  });
}

// Once trained the own picture and the test file can be given, and the kernels are shown.
function enableAfterTraining() {
  byId('picture-file').disabled = false;
  byId('own-state').textContent = 'Any picture: it is scaled to 32 × 32 as the training pictures are.';
  byId('evaluation-state').textContent = 'Choose a test file to see how often the networks are right.';
  byId('kernels-note').textContent = "Each network's 8 first-layer kernels, 5 × 5 each: red, green " +
    'and blue show the weights on the red, green and blue input, mid grey is 0, full colour the ' +
    'largest weight of that network.';
  showKernels(byId('kernels'), kernelPictures(), 6);
}

// For tests and curious users: the log, as the native program prints it.
window.cnnDemo = {
  logText: () => logText,
  notes: () => notes.slice(),
  phase: () => phase,
  chartPoints: () => chart.points(),
  ownResult: () => ownResult,
  evaluation: () => evaluation,
  problem: () => problemElement.textContent,
  bankFile: () => Array.from(bankFile()),
  makeSynthetic,
  figures: () => figures,  // web/page-module.js
  progressFigures: () => progressFigures.slice(),
  moduleBytes: () => demo.HEAPU8.length,  // the module's memory, which never shrinks
  learningRows: () => learningView.rows(),
  heldOut: () => heldOutScores.slice(),
  look: () => lastLook,      // web/inside-module.js's look for the screen, null for none
  answer: () => lastAnswer,  // web/inside_view.js's marks of the answer beside the screen
  useTestFile,
};

const synthScript = document.createElement('script');
synthScript.src = 'cnn-synth.js';
document.head.append(synthScript);
setPhase('waiting');
setDemoKeys(false);
start().catch((error) => showProblem(`The page could not start: ${error}`));
