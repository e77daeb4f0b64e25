// The web page in a headless browser (Chromium, or Firefox ESR with --browser firefox), against
// the native program: on small training files the page's log (progress lines and status lines)
// is byte for byte what `cnn-demo --headless` prints for the same file and keys, keys pressed
// during training included and counted on the page; the chart's points are the progress lines'
// figures; the canvas shows the record Tab chose; the page's synthetic set is the bytes of
// `cnn-data synth`; Tab, Shift+Tab and Enter do what they do in any page outside the screen, and
// the page fits 390 pixels.
// With --screenshots, the page in each of its states is saved into DIR as web-*.png.
//   node page_test.mjs --demo CNN_DEMO --data CNN_DATA --web WEB_DIR [--screenshots DIR]
//     [--browser chromium|firefox]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pressName } from './browser.mjs';
import { pngFile } from './png_write.mjs';
import { check, finish, openDemo, pathOption, screenshotBetween, withBrowser, workFolder } from './test_run.mjs';

const RECORD_BYTES = 3074;
const TRAINING_LIMIT_MS = 600000;

const demoProgram = pathOption('--demo');
const dataProgram = pathOption('--data');
const webDir = pathOption('--web');
const screenshotDir = pathOption('--screenshots', false);
const work = workFolder('cnn-web-test-');
// The first line where two texts differ, for a readable failure.
function firstDifference(a, b) {
  const left = a.split('\n');
  const right = b.split('\n');
  for (let k = 0; k < Math.max(left.length, right.length); ++k)
    if (left[k] !== right[k]) return `line ${k + 1}: page ${JSON.stringify(left[k])}, native ${JSON.stringify(right[k])}`;
  return 'none';
}

// cnn-demo --headless in a folder of its own with `bytes` as data/train.bin (and --bank).
function runNative(name, bytes, keys, bank = null) {
  const folder = path.join(work, name);
  fs.mkdirSync(path.join(folder, 'data'), { recursive: true });
  fs.writeFileSync(path.join(folder, 'data', 'train.bin'), bytes);
  const args = ['--headless', '--jobs', '2', ...(keys.length ? ['--keys', keys.join(',')] : []),
                ...(bank ? ['--bank', bank] : [])];
  const run = spawnSync(demoProgram, args, { cwd: folder, encoding: 'latin1', maxBuffer: 1 << 28 });
  if (run.status !== 0) throw new Error(`cnn-demo ${args.join(' ')} exited with ${run.status}: ${run.stderr}`);
  return { stdout: run.stdout, stderr: run.stderr };
}

// The page from the top of the element `from` to the bottom of `to`, as DIR/web-NAME.png.
async function screenshot(page, name, from, to) {
  if (screenshotDir) await screenshotBetween(page, path.join(screenshotDir, `web-${name}.png`), from, to);
}

// The progress lines of `log` as each network's [steps, mean error] figures, the networks
// that printed lines in order: a network's run starts where the step count falls back.
function progressRuns(log) {
  const runs = [];
  for (const line of log.split('\n')) {
    const match = /^case (\d+) err=(\S+)$/.exec(line);
    if (!match) continue;
    const point = [Number(match[1]), Number(match[2])];
    const run = runs[runs.length - 1];
    if (run && point[0] > run[run.length - 1][0]) run.push(point);
    else runs.push([point]);
  }
  return runs;
}

// The chart's [steps, error] runs against the lines' figures: the same steps, and errors
// that the lines' six decimals round to.
function sameFigures(charted, runs) {
  return charted.length === runs.length && charted.every((points, n) =>
    points.length === runs[n].length && points.every(([steps, error], k) =>
      steps === runs[n][k][0] && Math.abs(error - runs[n][k][1]) <= 5e-7));
}

// The native key names as the page's keyboard sends them.
const PAGE_KEYS = { Tab: 'Tab', Enter: 'Enter', Space: pressName('Space'), Escape: 'Escape' };
const pageKey = (key) => PAGE_KEYS[key] || (/^[0-9]$/.test(key) ? `Digit${key}` : `Key${key.toUpperCase()}`);

// Loads the page, gives it the training file (after the bank file, when there is one),
// presses `duringTraining` keys as soon as training runs and the `afterTraining` ones once
// it is done.
async function runPage(browser, url, name, bytes, duringTraining, afterTraining, bank = null) {
  const file = path.join(work, `${name}.bin`);
  fs.writeFileSync(file, bytes);
  const { page, errors } = await openDemo(browser, url, { width: 960, height: 900 });
  const started = Date.now();
  if (bank) await (await page.$('#bank-file')).uploadFile(bank);
  await (await page.$('#training-file')).uploadFile(file);
  await page.waitForFunction(() => window.cnnDemo.phase() !== 'waiting' || window.cnnDemo.problem() !== '');
  // The file's choice puts the focus on the screen; Enter there turns the demo's keys on.
  await page.keyboard.press('Enter');
  const keysState = await page.$eval('#screen-keys', (element) => element.textContent);
  for (const key of duringTraining) await page.keyboard.press(pageKey(key));
  const during = await page.evaluate(() => ({
    phase: window.cnnDemo.phase(),
    keysWaiting: document.getElementById('keys-waiting').textContent,
    focused: document.activeElement.id,
  }));
  const progressDuring = await page.$eval('#progress', (element) => element.textContent);
  await page.waitForFunction(() => window.cnnDemo.phase() === 'trained' || window.cnnDemo.problem() !== '',
                             { timeout: TRAINING_LIMIT_MS, polling: 250 });
  const seconds = (Date.now() - started) / 1000;
  for (const key of afterTraining) await page.keyboard.press(pageKey(key));
  const log = await page.evaluate(() => window.cnnDemo.logText());
  const notes = await page.evaluate(() => window.cnnDemo.notes());
  const problem = await page.evaluate(() => window.cnnDemo.problem());
  const chartPoints = await page.evaluate(() => window.cnnDemo.chartPoints());
  return { page, log, notes, errors, seconds, progressDuring, during, problem, chartPoints, keysState };
}

// The page training on all 100 classes, every network at once, once each has a few points
// on the chart, with Tab and Enter pressed; then trained, those keys handled, with every
// network's curve and kernels. Pictures, not checks.
async function screenshotTraining(browser, url, synthetic) {
  const file = path.join(work, 'all-classes.bin');
  fs.writeFileSync(file, synthetic);
  const { page } = await openDemo(browser, url, { width: 960, height: 900 });
  await page.$eval('#jobs', (input) => { input.value = '21'; });
  await (await page.$('#training-file')).uploadFile(file);
  await page.waitForFunction(() => window.cnnDemo.chartPoints().every((points) => points.length >= 12),
                             { timeout: TRAINING_LIMIT_MS, polling: 200 });
  for (const key of ['Enter', 'Tab', 'Enter']) await page.keyboard.press(key);  // the demo's keys on, then Tab and Enter
  await screenshot(page, 'training', '#demo', '#learning');
  await page.waitForFunction(() => window.cnnDemo.phase() === 'trained', { timeout: TRAINING_LIMIT_MS });
  await screenshot(page, 'trained', '#demo', '#learning');
  await page.close();
}

// With a bank cnn-data train made from all 100 classes loaded in the page: a test record
// enlarged to 96 × 96 as an own picture, and a test file of another seed evaluated.
// Pictures, not checks: the checks above run on a smaller bank.
async function screenshotBankStates(browser, url, synthetic) {
  const training = path.join(work, 'all-classes.bin');
  fs.writeFileSync(training, synthetic);
  const bank = path.join(work, 'all-classes-bank.bin');
  const train = spawnSync(dataProgram, ['train', training, bank, '--jobs', '6']);
  if (train.status !== 0) throw new Error(`cnn-data train failed: ${train.stderr}`);
  const test = path.join(work, 'other-seed.bin');
  const synth = spawnSync(dataProgram, ['synth', test, '--records', '100', '--seed', '2']);
  if (synth.status !== 0) throw new Error(`cnn-data synth failed: ${synth.stderr}`);
  const record = fs.readFileSync(test).subarray(7 * RECORD_BYTES, 8 * RECORD_BYTES);
  const own = path.join(work, 'own-picture.png');
  fs.writeFileSync(own, picture(96, 96, (x, y) => {
    const p = Math.floor(y / 3) * 32 + Math.floor(x / 3);
    return [record[2 + p], record[1026 + p], record[2050 + p], 255];
  }));
  const { page } = await openDemo(browser, url, { width: 960, height: 900 });
  await (await page.$('#bank-file')).uploadFile(bank);
  await (await page.$('#training-file')).uploadFile(training);
  await page.waitForFunction(() => window.cnnDemo.phase() === 'trained', { timeout: TRAINING_LIMIT_MS });
  await (await page.$('#picture-file')).uploadFile(own);
  await page.waitForFunction(() => window.cnnDemo.ownResult() !== null);
  await screenshot(page, 'own-picture', '#own', '#own');
  await (await page.$('#test-file')).uploadFile(test);
  await page.waitForFunction(() => window.cnnDemo.evaluation() !== null, { timeout: 60000 });
  await screenshot(page, 'evaluation', '#evaluation', '#evaluation');
  await page.close();
}

// A control as the tests name it: its id, else its tag and text.
const focusedName = (page) => page.evaluate(() => {
  const element = document.activeElement;
  return !element || element === document.body ? 'body' : element.id || `${element.tagName} ${element.textContent.trim()}`;
});

// Forward Tab from the top of the page, as many times as there are controls: where it stops,
// in order, beside every control that can take the focus in the document's order (enabled,
// shown, not taken out of the order). One Tab more would leave the page for the browser's own
// controls, from where headless Firefox sends no more focus events to the page.
async function walkForward(page) {
  const expected = await page.evaluate(() => {
    const top = document.querySelector('h1');
    top.tabIndex = -1;  // a starting point above every control
    top.focus();
    return [...document.querySelectorAll('a[href], button, input, select, textarea, summary, [tabindex]')]
      .filter((element) => element.tabIndex >= 0 && !element.matches(':disabled') &&
                           element.getClientRects().length > 0 && !element.closest('details:not([open]) > :not(summary)'))
      .map((element) => element.id || `${element.tagName} ${element.textContent.trim()}`);
  });
  const walked = [];
  for (let k = 0; k < expected.length; ++k) {
    await page.keyboard.press('Tab');
    walked.push(await focusedName(page));
  }
  return { walked, expected };
}

// Outside the screen the keyboard does what it does in any page: forward Tab reaches every
// control in order, the screen included, and goes past it; on the screen Tab, Enter and Space
// are the demo's keys only once Enter (or a click) turns them on, and Escape or Shift+Tab
// gives them back; Enter on a file input opens the picker. Before a file the key buttons are
// disabled and the keys change nothing; the page has no horizontal scrolling at 390 pixels.
async function checkKeyboard(browser, url) {
  const { page } = await openDemo(browser, url, { width: 960, height: 900 });
  await screenshot(page, 'before', 'header', '#demo');
  const logBefore = await page.evaluate(() => window.cnnDemo.logText());
  const focused = () => focusedName(page);
  const keysState = () => page.$eval('#screen-keys', (element) => element.textContent);
  const { walked, expected } = await walkForward(page);
  const atScreen = walked.indexOf('screen');
  check(JSON.stringify(walked) === JSON.stringify(expected) && walked.includes('bank-file') &&
        atScreen > 0 && atScreen < walked.length - 1,
        `before a file forward Tab reaches every control in order and goes past the screen: ${walked.join(', ')}`);
  await page.focus('#screen');
  check((await keysState()).startsWith('Demo keys off'), `the focused screen says its keys are off: "${await keysState()}"`);
  await page.keyboard.press('Enter');
  check((await keysState()).startsWith('Demo keys on'), `Enter on the screen turns the demo's keys on: "${await keysState()}"`);
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  await page.keyboard.press(pressName('Space'));
  check((await focused()) === 'screen', 'with the demo\'s keys on, Tab, Enter and Space leave the focus on the screen');
  await page.keyboard.press('Escape');
  check((await keysState()).startsWith('Demo keys off'), `Escape turns them off: "${await keysState()}"`);
  await page.keyboard.press('Tab');
  check((await focused()) === walked[atScreen + 1], `then Tab leaves the screen for ${await focused()}`);
  await page.click('#screen');
  check((await focused()) === 'screen' && (await keysState()).startsWith('Demo keys on'),
        'a click on the screen focuses it with the demo\'s keys on');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  check((await focused()) === walked[atScreen - 1] && (await keysState()).startsWith('Demo keys off'),
        `Shift+Tab leaves the screen for the control before it, ${await focused()}, and turns the keys off`);
  const ringWidth = await page.$eval('#screen', (canvas) => {
    canvas.focus();
    return getComputedStyle(canvas).outlineWidth;
  });
  check(parseFloat(ringWidth) >= 2, `the focused screen shows a focus ring (${ringWidth})`);
  // Headless Chromium misses about one picker in ten, Space's as Enter's, so a key has two tries.
  for (const key of ['Enter', 'Space']) {
    let chooser = null;
    for (let attempt = 0; attempt < 2 && chooser === null; ++attempt) {
      await page.focus('#training-file');
      chooser = await Promise.all([page.waitForFileChooser({ timeout: 5000 }), page.keyboard.press(pressName(key))])
        .then(([opened]) => opened, () => null);
    }
    check(chooser !== null, `${key} on the training file input opens the file picker`);
    if (chooser) await chooser.cancel();
  }
  const disabled = await page.$$eval('.keys button', (buttons) => buttons.map((b) => b.disabled));
  check(disabled.length === 3 && disabled.every(Boolean), 'before a file the key buttons are disabled');
  check((await page.evaluate(() => window.cnnDemo.logText())) === logBefore,
        'before a file the keys change nothing in the log');
  await page.setViewport({ width: 390, height: 844 });
  const wide = await page.evaluate(() => document.documentElement.scrollWidth);
  check(wide <= 390, `at 390 pixels the page needs no horizontal scrolling (it is ${wide} wide)`);
  await screenshot(page, 'narrow', '#demo', '#demo');
  await page.close();
}

// Once trained, forward Tab still reaches every control in order and goes past the screen;
// there Enter turns the demo's keys on, Tab, Enter and Space then go to the demo, Escape turns
// them off, and the key buttons under the screen work with the keys off. The log is
// cnn-demo --headless's for all the keys the demo got, and the named class is in a live region.
async function checkKeysTrained(page, c) {
  const { walked, expected } = await walkForward(page);
  const atScreen = walked.indexOf('screen');
  check(JSON.stringify(walked) === JSON.stringify(expected) && atScreen >= 0 && walked[atScreen + 1] === 'key-tab' &&
        walked.includes('test-file') && walked.includes('picture-file'),
        `${c.name}: trained, forward Tab reaches every control in order and goes past the screen: ${walked.join(', ')}`);
  const keysState = () => page.$eval('#screen-keys', (element) => element.textContent);
  await page.focus('#screen');
  const off = await keysState();
  await page.keyboard.press('Enter');
  const on = await keysState();
  for (const key of ['Tab', 'Enter', 'Space']) await page.keyboard.press(pressName(key));
  await page.keyboard.press('Escape');
  const after = await keysState();
  await page.keyboard.press('Tab');
  const next = await focusedName(page);
  await page.keyboard.press('Enter');                  // the Tab button, by the keyboard
  await page.keyboard.press('Tab');
  await page.keyboard.press(pressName('Space'));       // the Enter button
  check(off.startsWith('Demo keys off') && on.startsWith('Demo keys on') && after.startsWith('Demo keys off') &&
        next === 'key-tab', `${c.name}: Enter on the screen turns the demo's keys on, Escape off, then Tab goes on to ${next}`);
  const keys = [...c.after, 'Tab', 'Enter', 'Space', 'Tab', 'Enter'];
  const native = runNative(`${c.name}-keys`, c.bytes, keys);
  const log = await page.evaluate(() => window.cnnDemo.logText());
  check(log === native.stdout,
        `${c.name}, keys ${keys.join(',')} (the last two by the buttons): the log is cnn-demo --headless's ` +
        `(first difference: ${firstDifference(log, native.stdout)})`);
  const named = await page.$eval('#named-text', (element) => [element.closest('[aria-live]')?.getAttribute('aria-live'),
                                                              element.textContent]);
  const enterLine = native.stderr.split('\n').filter((line) => line.startsWith('Enter: ')).pop();
  check(named[0] === 'polite' && enterLine !== undefined && named[1] === enterLine.slice(7),
        `${c.name}: the named class is in a live region: "${named[1]}"`);
}

// The synthetic set of 100 records, one of every class, cut into files whose records come
// from `classes` coarse classes, `perClass` records of each: few networks train.
function smallFile(synthetic, classes, perClass) {
  const records = [];
  for (const coarse of classes) {
    let taken = 0;
    for (let r = 0; r * RECORD_BYTES < synthetic.length && taken < perClass; ++r)
      if (synthetic[r * RECORD_BYTES] === coarse) {
        records.push(synthetic.subarray(r * RECORD_BYTES, (r + 1) * RECORD_BYTES));
        taken += 1;
      }
  }
  return Buffer.concat(records);
}

// The canvas shows record `index` of `bytes`: at the centre of every stretched pixel below
// the status line, the record's red, green and blue.
async function showsRecord(page, bytes, index) {
  const { width, height, data } = await page.$eval('#screen', (canvas) => {
    const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    return { width: image.width, height: image.height, data: Array.from(image.data) };
  });
  const record = bytes.subarray(index * RECORD_BYTES, (index + 1) * RECORD_BYTES);
  let wrong = 0;
  for (let y = 3; y < 32; ++y)
    for (let x = 0; x < 32; ++x) {
      const sx = Math.floor(((x + 0.5) * width) / 32);
      const sy = Math.floor(((y + 0.5) * height) / 32);
      const at = 4 * (sy * width + sx);
      const p = y * 32 + x;
      if (data[at] !== record[2 + p] || data[at + 1] !== record[1026 + p] || data[at + 2] !== record[2050 + p])
        wrong += 1;
    }
  return wrong === 0;
}

// Pictures of width × height whose pixel (x, y) has the colour `pixel(x, y)` ([r, g, b, a]).
function picture(width, height, pixel) {
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) rgba.set(pixel(x, y), 4 * (y * width + x));
  return pngFile(width, height, rgba);
}

// A visitor's own pictures, given to the page's picture input, are named as `cnn-data classify
// --json --top 5` names them with the same bank: the same classes in the same order with the
// same single-precision percentages, and the bars show those to one decimal. One picture is
// enlarged, one partly transparent (every alpha value), one large and shrunk.
async function checkOwnPictures(page, bank) {
  if (await page.$eval('#picture-file', (input) => input.disabled)) {
    console.log('skipped: own pictures; the page names none (its module has no export for them)');
    return;
  }
  const files = {
    'small.png': picture(20, 14, (x, y) => [x * 12, y * 18, (x * y * 5) & 255, 255]),
    'transparent.png': picture(64, 48, (x, y) => [(x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255, (x * 4 + y * 64) & 255]),
    'large.png': picture(1500, 1000, (x, y) => [(x >> 3) & 255, (y >> 2) & 255, ((x ^ y) >> 4) & 255, 255]),
  };
  for (const [name, bytes] of Object.entries(files)) {
    const file = path.join(work, name);
    fs.writeFileSync(file, bytes);
    const run = spawnSync(dataProgram, ['classify', bank, file, '--json', '--top', '5'], { encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`cnn-data classify failed: ${run.stderr}`);
    const native = JSON.parse(run.stdout);
    await (await page.$('#picture-file')).uploadFile(file);
    await page.waitForFunction((n) => window.cnnDemo.ownResult()?.file === n, { timeout: 30000 }, name);
    const shown = await page.evaluate(() => window.cnnDemo.ownResult());
    const same = (a, b) => a.length === b.length && a.every((entry, k) =>
      entry.class === b[k].class && entry.name === b[k].name && entry.percent === Math.fround(b[k].percent));
    // Headless Firefox has no WebGL: a 2D canvas then puts partly transparent pixels over
    // white, a value off by one here and there, and the page says so; the classes stay.
    const state = await page.$eval('#own-state', (element) => element.textContent);
    const near = (a, b) => a.length === b.length && a.every((entry, k) =>
      entry.class === b[k].class && Math.abs(entry.percent - b[k].percent) < 1);
    if (name === 'transparent.png' && state.includes('without WebGL'))
      check(near(shown.coarse, native.coarse) && near(shown.fine, native.fine),
            `${name}: without WebGL the page names it with cnn-data classify --json's classes, within 1 %, and says "${state}"`);
    else
      check(same(shown.coarse, native.coarse) && same(shown.fine, native.fine),
            `${name}: the page names it as cnn-data classify --json does (${native.status})`);
    const named = await page.$eval('#own-name', (element) => element.textContent);
    check(native.fine_label < 0 ||
          named.includes(`fine label ${native.fine_label}, coarse label ${native.coarse_label})`),
          `${name}: the published labels are shown beside the names: "${named}"`);
    const bars = await page.$$eval('#coarse-bars .value, #fine-bars .value', (values) => values.map((v) => v.textContent));
    const expected = [...native.coarse, ...native.fine].map((entry) => `${Math.fround(entry.percent).toFixed(1)} %`);
    check(JSON.stringify(bars) === JSON.stringify(expected), `${name}: the bars show ${bars.join(', ')}`);
  }
}

// `jpeg` with an EXIF segment after its start marker whose orientation tag says `orientation`.
function withExifOrientation(jpeg, orientation) {
  const tiff = [0x4D, 0x4D, 0, 0x2A, 0, 0, 0, 8,        // big-endian, first directory at 8
                0, 1,                                    // one entry
                0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0,
                0, 0, 0, 0];                             // no next directory
  const payload = [...Buffer.from('Exif\0\0', 'latin1'), ...tiff];
  const segment = [0xFF, 0xE1, (payload.length + 2) >> 8, (payload.length + 2) & 255, ...payload];
  return Buffer.concat([jpeg.subarray(0, 2), Buffer.from(segment), jpeg.subarray(2)]);
}

// cnn-data classify takes a JPEG's pixels as stored, whatever its EXIF orientation says; so
// does the page: a wide JPEG named with orientation 6 ("turn right") gives the figures of the
// same JPEG without it, and cnn-data classify's.
async function checkJpegOrientation(page, bank) {
  const jpeg = Buffer.from(await page.evaluate(async () => {
    const canvas = new OffscreenCanvas(48, 20);
    const context = canvas.getContext('2d');
    for (let x = 0; x < 48; ++x) {
      context.fillStyle = `rgb(${x * 5}, ${255 - x * 5}, ${(x * 40) & 255})`;
      context.fillRect(x, 0, 1, 20);
    }
    const blob = await canvas.convertToBlob({ type: 'image/jpeg', quality: 1 });
    return [...new Uint8Array(await blob.arrayBuffer())];
  }));
  const results = {};
  for (const [name, bytes] of [['stored.jpg', jpeg], ['turned.jpg', withExifOrientation(jpeg, 6)]]) {
    const file = path.join(work, name);
    fs.writeFileSync(file, bytes);
    await (await page.$('#picture-file')).uploadFile(file);
    await page.waitForFunction((n) => window.cnnDemo.ownResult()?.file === n, { timeout: 30000 }, name);
    results[name] = await page.evaluate(() => window.cnnDemo.ownResult());
  }
  const run = spawnSync(dataProgram, ['classify', bank, path.join(work, 'turned.jpg'), '--json', '--top', '5'],
                        { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`cnn-data classify failed: ${run.stderr}`);
  const native = JSON.parse(run.stdout);
  const figures = (result) => JSON.stringify([...result.coarse, ...result.fine].map((entry) => Math.fround(entry.percent)));
  check(figures(results['turned.jpg']) === figures(results['stored.jpg']),
        'a JPEG turned by its EXIF orientation is named as stored: ' + figures(results['turned.jpg']));
  check(figures(results['turned.jpg']) === figures(native),
        'a JPEG with an EXIF orientation is named as cnn-data classify --json names it: ' + figures(native));
}

// The rows of the Markdown table under the line `heading` of `report`, as arrays of cells.
function markdownTable(report, heading) {
  const lines = report.split('\n');
  let at = lines.findIndex((line) => line.startsWith(heading));
  while (at < lines.length && !lines[at].startsWith('|')) at += 1;
  const rows = [];
  for (at += 2; at < lines.length && lines[at].startsWith('|'); ++at)
    rows.push(lines[at].slice(1, -1).split('|').map((cell) => cell.trim()));
  return rows;
}

// A test file given to the page's test-file input is evaluated as `cnn-data evaluate --bank`
// evaluates it: the accuracy table's rows are the report's, and the confusion matrix the page
// draws gives the report's per-class pictures and right answers (its row sums and diagonal)
// and its most frequent confusions.
async function checkEvaluation(page, bank) {
  if (await page.$eval('#test-file', (input) => input.disabled)) {
    console.log('skipped: the evaluation; the page evaluates no test file (its module has no export for it)');
    return;
  }
  const test = path.join(work, 'test.bin');  // pictures the networks never trained on
  const synth = spawnSync(dataProgram, ['synth', test, '--records', '60', '--seed', '2']);
  if (synth.status !== 0) throw new Error(`cnn-data synth failed: ${synth.stderr}`);
  const reportFile = path.join(work, 'report.md');
  const run = spawnSync(dataProgram, ['evaluate', '--bank', bank, test, '--report', reportFile]);
  if (run.status !== 0) throw new Error(`cnn-data evaluate failed: ${run.stderr}`);
  const report = fs.readFileSync(reportFile, 'utf8');
  await (await page.$('#test-file')).uploadFile(test);
  await page.waitForFunction(() => window.cnnDemo.evaluation() !== null, { timeout: 60000 });
  const shown = await page.$$eval('#accuracy tbody tr', (rows) =>
    rows.map((row) => [...row.children].map((cell) => cell.textContent)));
  const summary = markdownTable(report, '| question');
  check(shown.length === 3 && summary.length === 3 &&
        shown.every((row, k) => JSON.stringify(row.slice(1)) === JSON.stringify(summary[k].slice(1))),
        `the evaluation's accuracies and chances are cnn-data evaluate's: ${shown.map((row) => row.slice(1).join(' ')).join('; ')}`);
  const { confusion, names } = await page.evaluate(() => window.cnnDemo.evaluation());
  const perClass = markdownTable(report, '## Per coarse class').filter((row) => row[0] !== '');
  check(perClass.length === 20 && perClass.every((row, c) =>
          row[1] === names[c] && Number(row[2]) === confusion[c].reduce((a, b) => a + b, 0) &&
          Number(row[3]) === confusion[c][c]),
        'the confusion matrix\'s rows give the report\'s pictures and right answers per coarse class');
  const confusions = markdownTable(report, '## Most frequent confusions');
  check(confusions.every((row) => confusion[Number(row[0].split(' ')[0])][Number(row[1].split(' ')[0])] === Number(row[2])),
        `the confusion matrix holds the report's ${confusions.length} most frequent confusions`);
}

// The page's trained bank is the file cnn-data train writes; the native bank loaded in the
// page gives what cnn-demo --bank gives, with no training; a broken bank is refused.
async function checkBank(browser, url, c, trainedPage) {
  const nativeBank = path.join(work, `${c.name}-bank.bin`);
  const train = spawnSync(dataProgram, ['train', path.join(work, `${c.name}.bin`), nativeBank, '--jobs', '2']);
  if (train.status !== 0) throw new Error(`cnn-data train failed: ${train.stderr}`);
  const pageBank = Buffer.from(await trainedPage.evaluate(() => window.cnnDemo.bankFile()));
  check(pageBank.equals(fs.readFileSync(nativeBank)),
        `${c.name}: the page's bank file is cnn-data train's (${pageBank.length} bytes)`);
  await checkOwnPictures(trainedPage, nativeBank);
  await checkJpegOrientation(trainedPage, nativeBank);
  await checkEvaluation(trainedPage, nativeBank);

  const keys = ['Tab', 'Enter', 'Space', 'Tab', 'Enter'];
  const native = runNative(`${c.name}-with-bank`, c.bytes, keys, nativeBank);
  const loaded = await runPage(browser, url, `${c.name}-with-bank`, c.bytes, [], keys, nativeBank);
  check(loaded.problem === '' && !loaded.log.includes('case '), `${c.name}: the bank loads, nothing is trained`);
  check(loaded.log === native.stdout,
        `${c.name}, bank loaded, keys ${keys.join(',')}: the log is cnn-demo --headless --bank's ` +
        `(first difference: ${firstDifference(loaded.log, native.stdout)})`);
  await loaded.page.close();

  const broken = path.join(work, 'broken-bank.bin');
  fs.writeFileSync(broken, fs.readFileSync(nativeBank).subarray(0, 1000));
  const refused = await runPage(browser, url, `${c.name}-broken-bank`, c.bytes, [], [], broken);
  check(refused.problem !== '' && (await refused.page.evaluate(() => window.cnnDemo.phase())) !== 'trained',
        `a truncated bank is refused: "${refused.problem}"`);
  await refused.page.close();
}

async function main() {
  await withBrowser(webDir, work, async (browser, url) => {
    const syntheticFile = path.join(work, 'synthetic.bin');
    const synth = spawnSync(dataProgram, ['synth', syntheticFile, '--records', '100', '--seed', '1']);
    if (synth.status !== 0) throw new Error(`cnn-data synth failed: ${synth.stderr}`);
    const synthetic = fs.readFileSync(syntheticFile);

    // The page's generator gives the native bytes, here for another count and seed too.
    const probe = await browser.newPage();
    await probe.goto(url);
    await probe.waitForFunction(() => window.cnnDemo && typeof createCnnSynth === 'function');
    for (const [records, seed] of [[100, '1'], [257, '18446744073709551615']]) {
      const native = path.join(work, `synth-${records}.bin`);
      spawnSync(dataProgram, ['synth', native, '--records', String(records), '--seed', seed]);
      const made = await probe.evaluate(async (r, s) => Array.from(await window.cnnDemo.makeSynthetic(r, s)),
                                        records, seed);
      check(Buffer.from(made).equals(fs.readFileSync(native)),
            `the page's synthetic set of ${records} records, seed ${seed}, is cnn-data synth's`);
    }
    const refusal = await probe.evaluate(() => window.cnnDemo.makeSynthetic(0, '1').then(() => '', (e) => e.message));
    check(refusal.includes('1 to 1000000'), `a record count of 0 is refused: "${refusal}"`);
    await probe.close();
    await checkKeyboard(browser, url);
    if (screenshotDir) await screenshotTraining(browser, url, synthetic);
    if (screenshotDir) await screenshotBankStates(browser, url, synthetic);

    const twenty = ['Tab', 'Enter', 'Space', 'Enter', 'Tab', 'x', 'Tab', 'Enter', 'Space', 'Space',
                    'Tab', 'Tab', 'Enter', 'q', 'Enter', 'Tab', 'Space', 'Enter', '7', 'Tab'];
    const cases = [
      // Two records of one coarse class: its fine network and the coarse network train.
      { name: 'one-class', bytes: smallFile(synthetic, [3], 2), during: [], after: ['Tab', 'Enter'] },
      // No record at all: nothing trains, Tab shows nothing, Enter names the white canvas
      // with the initial weights, which only the same draws make the same.
      { name: 'empty', bytes: Buffer.alloc(0), during: [], after: ['Tab', 'Enter', 'Space', 'Enter'] },
      // Two coarse classes, one record each; twenty keys, the first four during training.
      { name: 'two-classes', bytes: smallFile(synthetic, [0, 17], 1), during: twenty.slice(0, 4), after: twenty.slice(4) },
    ];
    for (const c of cases) {
      const keys = [...c.during, ...c.after];
      const native = runNative(c.name, c.bytes, keys);
      const result = await runPage(browser, url, c.name, c.bytes, c.during, c.after);
      console.log(`${c.name}: trained in ${result.seconds.toFixed(1)} s in the page`);
      check(result.errors.length === 0, `${c.name}: no page errors ${result.errors.join('; ')}`);
      check(result.keysState.startsWith('Demo keys on'), `${c.name}: Enter on the screen turned the demo's keys on`);
      check(/^training: \d+\/21 networks, \d+\/\d+ steps, /.test(result.progressDuring),
            `${c.name}: the progress display during training: "${result.progressDuring}"`);
      check(result.log === native.stdout,
            `${c.name}, keys ${keys.join(',')}: the log is cnn-demo --headless's output ` +
            `(${native.stdout.length} bytes; first difference: ${firstDifference(result.log, native.stdout)})`);
      const runs = progressRuns(native.stdout);
      const charted = result.chartPoints.filter((points) => points.length > 0);
      check(sameFigures(charted, runs),
            `${c.name}: the chart's points are the progress lines' figures (${runs.map((r) => r.length).join(', ')} points)`);
      if (c.during.length > 0 && result.during.phase === 'training') {
        const names = c.during.join(', ');
        check(result.during.keysWaiting.startsWith(`${c.during.length} keys taken (${names})`) &&
              result.during.focused === 'screen',
              `${c.name}: keys pressed during training are counted beside the screen: "${result.during.keysWaiting}"`);
      }
      const tabNative = native.stderr.split('\n').filter((line) => line.startsWith('Tab: '));
      const tabPage = result.notes.filter((line) => line.startsWith('Tab: ')).map((line) => line.trimEnd());
      check(JSON.stringify(tabPage) === JSON.stringify(tabNative),
            `${c.name}: Tab showed the records the native program showed: ${tabPage.join(' | ')}`);
      // The training's figures, network by network, are the figures of the log's lines.
      const figures = await result.page.evaluate(() => window.cnnDemo.progressFigures());
      const fromFigures = [];
      for (let network = 0; network < 21; ++network)
        for (const f of figures.filter((g) => g.network === network))
          fromFigures.push(`case ${f.steps} err=${f.error.toFixed(6)}`);
      const printed = native.stdout.split('\n').filter((line) => line.startsWith('case '));
      check(fromFigures.length > 0 || printed.length === 0, `${c.name}: the page reports progress figures`);
      check(JSON.stringify(fromFigures) === JSON.stringify(printed),
            `${c.name}: the ${fromFigures.length} progress figures are the ${printed.length} progress lines'`);
      if (c.name === 'empty') {
        // The file's warning stays through the keys until dismissed.
        const warnings = await result.page.$$eval('#warnings .warning p', (ps) => ps.map((p) => p.textContent));
        check(warnings.length > 0 && warnings[0].startsWith('The training file: '),
              `${c.name}: the file's warning stays in view after training and the keys: ${warnings.join(' | ')}`);
        await result.page.click('#warnings .warning button');
        check((await result.page.$$('#warnings .warning')).length === warnings.length - 1,
              `${c.name}: the warning goes when dismissed`);
      }
      if (c.name === 'one-class') {
        const shown = Number(/^Tab: record (\d+) of/.exec(tabNative[0])[1]);
        check(await showsRecord(result.page, c.bytes, shown), `${c.name}: the canvas shows record ${shown}`);
        await checkKeysTrained(result.page, c);
        await checkBank(browser, url, c, result.page);
      }
      await result.page.close();
    }
  });
}

finish('page test', work, main);
