// The web page in the system's Chromium, headless, driven through its DevTools protocol,
// against the native program: on small training files the page's log (progress lines and
// status lines) is byte for byte what `cnn-demo --headless` prints for the same file and
// keys, keys pressed during training included; the canvas shows the record Tab chose; the
// page's synthetic set is the bytes of `cnn-data synth`.
//   node page_test.mjs --demo CNN_DEMO --data CNN_DATA --web WEB_DIR [--screenshot FILE.png]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const RECORD_BYTES = 3074;
const TRAINING_LIMIT_MS = 600000;

function option(name, required = true) {
  const at = process.argv.indexOf(name);
  if (at < 0 || at + 1 >= process.argv.length) {
    if (required) throw new Error(`missing ${name}`);
    return null;
  }
  return path.resolve(process.argv[at + 1]);
}

const demoProgram = option('--demo');
const dataProgram = option('--data');
const webDir = option('--web');
const screenshotFile = option('--screenshot', false);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'cnn-web-test-'));
let failures = 0;

function check(condition, what) {
  console.log(`${condition ? 'ok' : 'FAIL'}: ${what}`);
  if (!condition) failures += 1;
}

// The first line where two texts differ, for a readable failure.
function firstDifference(a, b) {
  const left = a.split('\n');
  const right = b.split('\n');
  for (let k = 0; k < Math.max(left.length, right.length); ++k)
    if (left[k] !== right[k]) return `line ${k + 1}: page ${JSON.stringify(left[k])}, native ${JSON.stringify(right[k])}`;
  return 'none';
}

// Files only from the page's folder, as any static host would serve them.
function serve(dir) {
  const types = { '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://localhost').pathname;
    const file = path.join(dir, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(dir + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) response.writeHead(404).end();
      else response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' }).end(bytes);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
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

// The native key names as the page's keyboard sends them.
const PAGE_KEYS = { Tab: 'Tab', Enter: 'Enter', Space: 'Space', Escape: 'Escape' };
const pageKey = (key) => PAGE_KEYS[key] || (/^[0-9]$/.test(key) ? `Digit${key}` : `Key${key.toUpperCase()}`);

// Loads the page, gives it the training file (after the bank file, when there is one),
// presses `duringTraining` keys as soon as training runs and the `afterTraining` ones once
// it is done.
async function runPage(browser, url, name, bytes, duringTraining, afterTraining, bank = null) {
  const file = path.join(work, `${name}.bin`);
  fs.writeFileSync(file, bytes);
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => window.cnnDemo && window.cnnDemo.logText() !== '');
  const started = Date.now();
  if (bank) await (await page.$('#bank-file')).uploadFile(bank);
  await (await page.$('#training-file')).uploadFile(file);
  await page.waitForFunction(() => window.cnnDemo.phase() !== 'waiting' || window.cnnDemo.problem() !== '');
  for (const key of duringTraining) await page.keyboard.press(pageKey(key));
  const progressDuring = await page.$eval('#progress', (element) => element.textContent);
  await page.waitForFunction(() => window.cnnDemo.phase() === 'trained' || window.cnnDemo.problem() !== '',
                             { timeout: TRAINING_LIMIT_MS, polling: 250 });
  const seconds = (Date.now() - started) / 1000;
  for (const key of afterTraining) await page.keyboard.press(pageKey(key));
  const log = await page.evaluate(() => window.cnnDemo.logText());
  const notes = await page.evaluate(() => window.cnnDemo.notes());
  const problem = await page.evaluate(() => window.cnnDemo.problem());
  return { page, log, notes, errors, seconds, progressDuring, problem };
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

// The page's trained bank is the file cnn-data train writes; the native bank loaded in the
// page gives what cnn-demo --bank gives, with no training; a broken bank is refused.
async function checkBank(browser, url, c, trainedPage) {
  const nativeBank = path.join(work, `${c.name}-bank.bin`);
  const train = spawnSync(dataProgram, ['train', path.join(work, `${c.name}.bin`), nativeBank, '--jobs', '2']);
  if (train.status !== 0) throw new Error(`cnn-data train failed: ${train.stderr}`);
  const pageBank = Buffer.from(await trainedPage.evaluate(() => window.cnnDemo.bankFile()));
  check(pageBank.equals(fs.readFileSync(nativeBank)),
        `${c.name}: the page's bank file is cnn-data train's (${pageBank.length} bytes)`);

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
  const server = await serve(webDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'cnn-web-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root has no sandbox
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args,
  });
  try {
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

    const twenty = ['Tab', 'Enter', 'Space', 'Enter', 'Tab', 'x', 'Tab', 'Enter', 'Space', 'Space',
                    'Tab', 'Tab', 'Enter', 'Escape', 'Enter', 'Tab', 'Space', 'Enter', '7', 'Tab'];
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
      check(/^training: \d+\/21 networks, \d+\/\d+ steps, /.test(result.progressDuring),
            `${c.name}: the progress display during training: "${result.progressDuring}"`);
      check(result.log === native.stdout,
            `${c.name}, keys ${keys.join(',')}: the log is cnn-demo --headless's output ` +
            `(${native.stdout.length} bytes; first difference: ${firstDifference(result.log, native.stdout)})`);
      const tabNative = native.stderr.split('\n').filter((line) => line.startsWith('Tab: '));
      const tabPage = result.notes.filter((line) => line.startsWith('Tab: ')).map((line) => line.trimEnd());
      check(JSON.stringify(tabPage) === JSON.stringify(tabNative),
            `${c.name}: Tab showed the records the native program showed: ${tabPage.join(' | ')}`);
      if (c.name === 'one-class') {
        const shown = Number(/^Tab: record (\d+) of/.exec(tabNative[0])[1]);
        check(await showsRecord(result.page, c.bytes, shown), `${c.name}: the canvas shows record ${shown}`);
        if (screenshotFile) await result.page.screenshot({ path: screenshotFile, fullPage: true });
        await checkBank(browser, url, c, result.page);
      }
      await result.page.close();
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(work, { recursive: true, force: true });
  }
  if (failures > 0) {
    console.log(`${failures} check(s) failed`);
    process.exit(1);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
