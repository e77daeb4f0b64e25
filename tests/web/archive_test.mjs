// The CIFAR-100 download as the page takes it, in a headless browser (Chromium, or Firefox with
// --browser firefox), against the native programs: a cifar-100-binary.tar.gz in the published
// layout (a synthetic one, and one of real records with --real) trains the bank `cnn-data
// convert` + `cnn-data train` make, byte for byte, and its test.bin is evaluated as `cnn-data
// evaluate` reports it; a published-layout train.bin alone trains the same bank; files the page
// cannot use are refused with what to choose instead; a bank of another training file offers
// training; a picture that declares more pixels than `cnn-data classify` takes is refused
// before it is decoded, with classify's reason, and nothing of it stays.
// With --screenshots, the page with the archive chosen and trained, and with the refused
// picture, is saved into DIR as web-archive.png and web-bomb.png.
//   node archive_test.mjs --data CNN_DATA --web WEB_DIR [--real DIR] [--screenshots DIR]
//     [--browser chromium|firefox]
//     --real: a folder of the published records cifar100-train-5000.bin and
//     cifar100-test-1000.bin, from which a small archive is made at test time
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { pngDeclaring, pngFile } from './png_write.mjs';
import { check, finish, output, pathOption, screenshotBetween, withBrowser, workFolder } from './test_run.mjs';

const RECORD_BYTES = 3074;
const TRAINING_LIMIT_MS = 300000;

const dataProgram = pathOption('--data');
const webDir = pathOption('--web');
const realDir = pathOption('--real', false);
const screenshotDir = pathOption('--screenshots', false);
const work = workFolder('cnn-web-archive-');
const run = (program, args) => output(program, program, args);

// A folder `cifar-100-binary` with train.bin and test.bin (and the label files the download
// has), packed as a tar.gz by tar in `format`.
function archive(name, train, test, format) {
  const folder = path.join(work, `${name}-tree`, 'cifar-100-binary');
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, 'coarse_label_names.txt'), 'aquatic_mammals\n');
  fs.writeFileSync(path.join(folder, 'train.bin'), train);
  if (test) fs.writeFileSync(path.join(folder, 'test.bin'), test);
  const file = path.join(work, `${name}.tar.gz`);
  run('tar', [`--format=${format}`, '-czf', file, '-C', path.dirname(folder), 'cifar-100-binary']);
  return file;
}

// What the native programs make of a published training file: its conversion, and the bank
// cnn-data train writes from it.
function nativeBank(name, published) {
  fs.writeFileSync(path.join(work, `${name}-published.bin`), published);
  run(dataProgram, ['convert', path.join(work, `${name}-published.bin`), path.join(work, `${name}.bin`)]);
  run(dataProgram, ['train', path.join(work, `${name}.bin`), path.join(work, `${name}-bank.bin`), '--jobs', '4']);
  return { converted: fs.readFileSync(path.join(work, `${name}.bin`)), bank: fs.readFileSync(path.join(work, `${name}-bank.bin`)) };
}

// The summary rows of evaluate's report, [right, of, accuracy, chance] each.
function reportRows(bank, test) {
  const report = path.join(work, 'report.md');
  run(dataProgram, ['evaluate', '--bank', bank, test, '--report', report]);
  return fs.readFileSync(report, 'utf8').split('\n').filter((l) => /^\| (coarse class|fine class)/.test(l))
    .slice(0, 3).map((l) => l.split('|').slice(2, 6).map((cell) => cell.trim().replace(/,/g, '')));
}

// The page from the top of the element `from` to the bottom of `to`, as DIR/web-NAME.png.
async function screenshot(page, name, from, to) {
  if (screenshotDir) await screenshotBetween(page, path.join(screenshotDir, `web-${name}.png`), from, to);
}

async function openPage(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(url);
  await page.waitForFunction(() => window.cnnDemo && window.cnnDemo.figures() !== null);
  await page.$eval('#jobs', (input) => { input.value = '4'; });
  page.errors = errors;
  return page;
}

// The training file chosen; resolves once trained, or once the page says what is wrong.
async function chooseTraining(page, file, bank = null) {
  if (bank) await (await page.$('#bank-file')).uploadFile(bank);
  await (await page.$('#training-file')).uploadFile(file);
  await page.waitForFunction(() => window.cnnDemo.phase() === 'trained' || window.cnnDemo.problem() !== '',
                             { timeout: TRAINING_LIMIT_MS });
  return page.evaluate(() => ({ phase: window.cnnDemo.phase(), problem: window.cnnDemo.problem(),
                                state: document.getElementById('training-state').textContent }));
}

const pageBank = async (page) => Buffer.from(await page.evaluate(() => window.cnnDemo.bankFile()));

// An archive trains cnn-data train's bank on its converted train.bin, and its test.bin is
// evaluated at once as cnn-data evaluate reports it.
async function checkArchive(browser, url, name, published, test, format, viewportWidth = 0) {
  const file = archive(name, published, test, format);
  const native = nativeBank(name, published);
  const page = await openPage(browser, url);
  const result = await chooseTraining(page, file);
  check(result.phase === 'trained', `${name} (${format} tar.gz): the page trains on it (${result.problem || result.state})`);
  check((await pageBank(page)).equals(native.bank),
        `${name}: the page's bank is cnn-data convert + cnn-data train's, byte for byte (${native.bank.length} bytes)`);
  check(result.state.includes('converted') && result.state.includes('test.bin'),
        `${name}: the page says it converted the archive's files: "${result.state}"`);
  await page.waitForFunction(() => window.cnnDemo.evaluation() !== null, { timeout: 60000 });
  fs.writeFileSync(path.join(work, `${name}-test-published.bin`), test);
  run(dataProgram, ['convert', path.join(work, `${name}-test-published.bin`), path.join(work, `${name}-test.bin`)]);
  const expected = reportRows(path.join(work, `${name}-bank.bin`), path.join(work, `${name}-test.bin`));
  const shown = await page.$$eval('#accuracy tbody tr', (rows) =>
    rows.map((row) => [...row.children].slice(1).map((cell) => cell.textContent)));
  check(JSON.stringify(shown) === JSON.stringify(expected),
        `${name}: the archive's test.bin is evaluated without another choice, as cnn-data evaluate reports it: ${JSON.stringify(shown)}`);
  if (name === 'synthetic') await screenshot(page, 'archive', '#start', '#demo');
  if (viewportWidth) {
    // The heat map is drawn at the size it is shown, so its 12-pixel labels stay 12 pixels:
    // the converted test file chosen again on a narrow screen.
    await page.setViewport({ width: viewportWidth, height: 900 });
    await page.evaluate(() => { document.getElementById('evaluation-state').textContent = ''; });
    await (await page.$('#test-file')).uploadFile(path.join(work, `${name}-test.bin`));
    await page.waitForFunction((n) => document.getElementById('evaluation-state').textContent.startsWith(n),
                               { timeout: 60000 }, `${name}-test.bin`);
    const map = await page.$eval('#confusion', (canvas) => ({
      shown: canvas.getBoundingClientRect().width, styled: parseFloat(canvas.style.width),
      scale: canvas.width / parseFloat(canvas.style.width), ratio: window.devicePixelRatio,
      page: document.documentElement.scrollWidth }));
    check(Math.abs(map.shown - map.styled) < 0.5 && Math.abs(map.scale - map.ratio) < 0.01 && map.page <= viewportWidth,
          `${name}: at ${viewportWidth} pixels the heat map is drawn at its shown size, unscaled, and the page does not scroll sideways (${JSON.stringify(map)})`);
    await page.setViewport({ width: 800, height: 600 });
  }
  return { page, native };
}

// A picture declaring 20000 × 20000 pixels: refused at once with classify's reason, the last
// picture's answer taken away, and the module's memory as it was.
async function checkBomb(page, bank) {
  const good = path.join(work, 'good.png');
  const rgba = new Uint8Array(16 * 16 * 4).map((_, k) => (k % 4 === 3 ? 255 : (k * 7) & 255));
  fs.writeFileSync(good, pngFile(16, 16, rgba));
  await (await page.$('#picture-file')).uploadFile(good);
  await page.waitForFunction(() => window.cnnDemo.ownResult()?.file === 'good.png', { timeout: 30000 });
  const bomb = path.join(work, 'bomb.png');
  fs.writeFileSync(bomb, pngDeclaring(20000, 20000));
  const refusal = spawnSync(dataProgram, ['classify', bank, bomb], { encoding: 'utf8' });
  const reason = refusal.stderr.slice(refusal.stderr.indexOf('is not a readable')).trim();
  const before = await page.evaluate(() => window.cnnDemo.moduleBytes());
  const started = Date.now();
  await (await page.$('#picture-file')).uploadFile(bomb);
  await page.waitForFunction(() => document.getElementById('own-state').textContent.startsWith('bomb.png'),
                             { timeout: 30000 });
  const took = Date.now() - started;
  const state = await page.$eval('#own-state', (element) => element.textContent);
  check(refusal.status !== 0 && reason.includes('20000 x 20000') && state.includes(reason),
        `a 20000 x 20000 PNG is refused with cnn-data classify's reason: "${state}"`);
  check(took < 1000, `the refusal comes in ${took} ms, under a second`);
  await screenshot(page, 'bomb', '#own', '#own');
  const after = await page.evaluate(() => ({ bytes: window.cnnDemo.moduleBytes(), result: window.cnnDemo.ownResult(),
                                             hidden: document.getElementById('own-result').hidden }));
  check(after.result === null && after.hidden, 'the earlier picture\'s bars are taken away');
  check(after.bytes - before <= 8 << 20, `the module's memory grew by ${after.bytes - before} bytes for the refused picture`);
}

// Files the page cannot train on are refused before training, with what to choose instead,
// and no command; another file can then be chosen.
async function checkRefusals(browser, url, published, table) {
  const notTar = path.join(work, 'notes.tar.gz');
  fs.writeFileSync(notTar, zlib.gzipSync(Buffer.from('not an archive\n'.repeat(100))));
  const noTrain = path.join(work, 'labels-only.tar.gz');
  const tree = path.join(work, 'labels-only', 'cifar-100-binary');
  fs.mkdirSync(tree, { recursive: true });
  fs.writeFileSync(path.join(tree, 'fine_label_names.txt'), 'apple\n');
  run('tar', ['-czf', noTrain, '-C', path.dirname(tree), 'cifar-100-binary']);
  const broken = Buffer.from(published);
  broken[RECORD_BYTES + 1] = table[(broken[RECORD_BYTES] + 1) % table.length][0];  // of another coarse class
  const brokenFile = path.join(work, 'broken.bin');
  fs.writeFileSync(brokenFile, broken);
  const convert = spawnSync(dataProgram, ['convert', brokenFile, path.join(work, 'broken-out.bin')], { encoding: 'utf8' });
  const convertReason = convert.stderr.slice(convert.stderr.indexOf('record ')).trim();
  const cases = [
    { file: notTar, says: 'holds no tar archive' },
    { file: noTrain, says: 'holds no train.bin' },
    { file: brokenFile, says: convertReason },
  ];
  const page = await openPage(browser, url);
  // The page's own title, not the native window's; the form fits a 320-pixel screen.
  await page.setViewport({ width: 320, height: 800 });
  const look = await page.evaluate(() => ({ title: document.title, wide: document.documentElement.scrollWidth }));
  check(look.title !== 'Neural Network CFAR100 B' && look.title.includes('CIFAR-100'), `the page's title: "${look.title}"`);
  check(look.wide <= 320, `at 320 pixels the page needs no horizontal scrolling (${look.wide} wide)`);
  for (const c of cases) {
    const result = await chooseTraining(page, c.file);
    check(result.phase === 'waiting' && result.problem.includes(c.says) &&
          result.problem.includes('cifar-100-binary.tar.gz as downloaded') && !result.problem.includes('cnn-data '),
          `${path.basename(c.file)} is refused with what to choose instead: "${result.problem}"`);
    await page.evaluate(() => { document.getElementById('problem').textContent = ''; });
  }
  check(convert.status !== 0 && convertReason.startsWith('record 1 '), `cnn-data convert refuses broken.bin too: ${convertReason}`);
  await page.close();
}

async function main() {
  await withBrowser(webDir, work, async (browser, url, server) => {
    const requested = [];
    server.on('request', (request) => requested.push(request.url));
    const page = await openPage(browser, url);
    // The published labels of every (coarse, position), the module's own table.
    const table = await page.evaluate(() => {
      const f = window.cnnDemo.figures();
      return Array.from({ length: f.facts.coarseClasses }, (_, c) => [0, 1, 2, 3, 4].map((p) => f.publishedLabel(c, p)));
    });
    await page.close();
    // The records of two coarse classes of cnn-data synth's set, their second bytes made
    // published fine labels: a network without records takes no step, so three networks train.
    const published = (records, seed) => {
      const file = path.join(work, `synth-${seed}.bin`);
      run(dataProgram, ['synth', file, '--records', String(records), '--seed', String(seed)]);
      const all = fs.readFileSync(file);
      const kept = [];
      for (let at = 0; at < all.length; at += RECORD_BYTES)
        if (all[at] === 3 || all[at] === 11) kept.push(all.subarray(at, at + RECORD_BYTES));
      const converted = Buffer.concat(kept);
      fs.writeFileSync(file, converted);
      const bytes = Buffer.from(converted);
      for (let at = 0; at < bytes.length; at += RECORD_BYTES) bytes[at + 1] = table[bytes[at]][bytes[at + 1]];
      return { bytes, converted };
    };
    const train = published(1500, 7), test = published(600, 8);
    const synthetic = await checkArchive(browser, url, 'synthetic', train.bytes, test.bytes, 'pax', 390);
    check(synthetic.native.converted.equals(train.converted),
          'cnn-data convert gives back the synthetic set from its published labels');
    await checkBomb(synthetic.page, path.join(work, 'synthetic-bank.bin'));
    await synthetic.page.close();

    if (realDir) {
      const real = fs.readFileSync(path.join(realDir, 'cifar100-train-5000.bin')).subarray(0, 400 * RECORD_BYTES);
      const realTest = fs.readFileSync(path.join(realDir, 'cifar100-test-1000.bin')).subarray(0, 150 * RECORD_BYTES);
      const result = await checkArchive(browser, url, 'real', real, realTest, 'gnu');
      await result.page.close();
    } else {
      console.log('skipped: the archive of real records (no --real folder)');
    }

    // The published train.bin alone, dropped on the page, converted the same way: the same bank.
    const alone = await openPage(browser, url);
    await alone.evaluate((bytes) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], 'train.bin'));
      document.getElementById('outputs').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, Array.from(train.bytes));
    await alone.waitForFunction(() => window.cnnDemo.phase() === 'trained' || window.cnnDemo.problem() !== '',
                                { timeout: TRAINING_LIMIT_MS });
    const result = await alone.evaluate(() => ({ phase: window.cnnDemo.phase(),
                                                 state: document.getElementById('training-state').textContent }));
    check(result.phase === 'trained' && (await pageBank(alone)).equals(synthetic.native.bank),
          `a published-layout train.bin alone, dropped on the page, trains the same bank: "${result.state}"`);
    await alone.close();

    // A bank of another training file is refused with an offer to train on this one.
    const other = await openPage(browser, url);
    await (await other.$('#bank-file')).uploadFile(path.join(work, 'synthetic-bank.bin'));
    const acknowledged = await other.$eval('#bank-state', (element) => element.textContent);
    check(acknowledged.includes('synthetic-bank.bin'), `a bank chosen alone is acknowledged: "${acknowledged}"`);
    const otherFile = path.join(work, 'other.bin');
    fs.writeFileSync(otherFile, published(1000, 9).converted);
    const refused = await chooseTraining(other, otherFile, null);
    const offer = await other.$eval('#train-instead', (button) => ({ hidden: button.hidden, text: button.textContent }));
    check(refused.problem !== '' && !offer.hidden && offer.text.includes('other.bin'),
          `a bank of another file is refused, and training offered: "${offer.text}"`);
    await other.click('#train-instead');
    await other.waitForFunction(() => window.cnnDemo.phase() === 'trained', { timeout: TRAINING_LIMIT_MS });
    run(dataProgram, ['train', otherFile, path.join(work, 'other-bank.bin'), '--jobs', '4']);
    check((await pageBank(other)).equals(fs.readFileSync(path.join(work, 'other-bank.bin'))),
          'trained instead, the bank is cnn-data train\'s on that file');
    check(other.errors.length === 0, `no page errors ${other.errors.join(' | ')}`);
    await other.close();

    await checkRefusals(browser, url, train.bytes, table);
    check(requested.length > 0 && !requested.some((name) => name.includes('favicon')),
          `no page asks for a favicon the site lacks (${requested.length} requests)`);
  });
}

finish('archive test', work, main);
