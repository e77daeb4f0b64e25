// The module's figures for the page, in a headless browser (Chromium, or Firefox with
// --browser), against the native programs, with a bank trained by cnn-data train and loaded in
// the page (no training in the browser): an own picture's figures are `cnn-data classify --top 5
// --json`'s for the same PNG (an opaque one, one with transparency, a large one); a test file's
// evaluation is `cnn-data evaluate --bank`'s report; every learned kernel is drawn in
// kernels.png in the page's colours; a file's warnings name what is wrong with it.
//   node exports_test.mjs --data CNN_DATA --web WEB_DIR [--browser chromium|firefox]
import fs from 'node:fs';
import path from 'node:path';
import { pngPixels } from './png_read.mjs';
import { pngFile } from './png_write.mjs';
import { check, finish, openDemo, output, pathOption, withBrowser, workFolder } from './test_run.mjs';

const RECORD_BYTES = 3074;

const dataProgram = pathOption('--data');
const webDir = pathOption('--web');
const work = workFolder('cnn-web-exports-');
const run = (args) => output(dataProgram, 'cnn-data', args);

// Whether kernels.png holds the kernel's 5 × 5 colours as a block of `scale`-pixel squares.
function holdsKernel(image, kernel, scale) {
  const first = [kernel[0], kernel[1], kernel[2]];
  for (let y = 0; y + 5 * scale <= image.height; ++y)
    for (let x = 0; x + 5 * scale <= image.width; ++x) {
      const p = image.rgb(x, y);
      if (p[0] !== first[0] || p[1] !== first[1] || p[2] !== first[2]) continue;
      let all = true;
      for (let e = 0; e < 25 && all; ++e) {
        const q = image.rgb(x + (e % 5) * scale + (scale >> 1), y + Math.floor(e / 5) * scale + (scale >> 1));
        all = q[0] === kernel[4 * e] && q[1] === kernel[4 * e + 1] && q[2] === kernel[4 * e + 2];
      }
      if (all) return true;
    }
  return false;
}

// Pixels made from a formula, so the pictures need no fixture files.
function picture(width, height, pixel) {
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) rgba.set(pixel(x, y), 4 * (y * width + x));
  return rgba;
}

const PICTURES = [
  { name: 'opaque-32', width: 32, height: 32, pixel: (x, y) => [x * 8, y * 8, (x * y) & 255, 255] },
  { name: 'transparent-50x40', width: 50, height: 40,
    pixel: (x, y) => [200, (x * 5) & 255, 40, (x + y) % 4 === 0 ? 0 : (x * 7 + y * 3) & 255] },
  { name: 'large-641x479', width: 641, height: 479,
    pixel: (x, y) => [(x ^ y) & 255, (x * 3) & 255, (y * 2) & 255, 255] },
];

// The summary rows of evaluate's report: right, of, accuracy and chance of each question.
function summaryRows(report) {
  const rows = {};
  for (const [key, label] of [['coarse', 'coarse class (20 classes)'],
                              ['fineGivenCoarse', 'fine class, given the right coarse class (5 classes)'],
                              ['endToEnd', 'fine class, end to end (100 classes)']]) {
    const line = report.split('\n').find((l) => l.startsWith(`| ${label} |`));
    const cells = line.split('|').slice(2, 6).map((cell) => cell.trim());
    rows[key] = { right: Number(cells[0].replace(/,/g, '')), of: Number(cells[1].replace(/,/g, '')),
                  accuracy: cells[2], chance: cells[3] };
  }
  return rows;
}

const percentText = (value) => (value === null ? '-' : `${value.toFixed(1)} %`);

async function main() {
  // One coarse class (two networks learn) trains quickly natively; its bank goes to the page.
  const synthetic = path.join(work, 'synthetic.bin');
  run(['synth', synthetic, '--records', '200', '--seed', '1']);
  const all = fs.readFileSync(synthetic);
  const records = [];
  for (let r = 0; r * RECORD_BYTES < all.length; ++r)
    if (all[r * RECORD_BYTES] === 3) records.push(all.subarray(r * RECORD_BYTES, (r + 1) * RECORD_BYTES));
  const train = path.join(work, 'train.bin');
  fs.writeFileSync(train, Buffer.concat(records));
  const bank = path.join(work, 'bank.bin');
  const out = path.join(work, 'out');
  run(['train', train, bank, '--jobs', '2', '--out', out]);
  const test = path.join(work, 'test.bin');
  run(['synth', test, '--records', '150', '--seed', '2']);

  await withBrowser(webDir, work, async (browser, url) => {
    const { page, errors } = await openDemo(browser, url);
    const early = await page.evaluate(() => window.cnnDemo.figures().namePicture(new Uint8Array(4), 1, 1));
    check(early === null, 'before the networks are trained an own picture is not named');
    await (await page.$('#bank-file')).uploadFile(bank);
    await (await page.$('#training-file')).uploadFile(train);
    await page.waitForFunction(() => window.cnnDemo.phase() === 'trained' || window.cnnDemo.problem() !== '');
    check(await page.evaluate(() => window.cnnDemo.problem()) === '', 'the native bank is installed');

    for (const p of PICTURES) {
      const rgba = picture(p.width, p.height, p.pixel);
      const file = path.join(work, `${p.name}.png`);
      fs.writeFileSync(file, pngFile(p.width, p.height, rgba));
      const native = JSON.parse(run(['classify', bank, file, '--top', '5', '--json']));
      const named = await page.evaluate((pixels, w, h) => window.cnnDemo.figures().namePicture(new Uint8Array(pixels), w, h),
                                        Array.from(rgba), p.width, p.height);
      // classify prints each percent as the shortest text that reads back as the same float.
      const same = (a, b) => a.length === b.length &&
        a.every((c, k) => c.class === b[k].class && c.name === b[k].name && c.percent === Math.fround(b[k].percent));
      check(named.coarseClass === native.coarse_class && named.fineClass === native.fine_class &&
            named.coarseLabel === native.coarse_label && named.fineLabel === native.fine_label &&
            named.name === native.name && same(named.coarse, native.coarse) && same(named.fine, native.fine),
            `${p.name}: the page's figures are classify --json's (${native.name}, fine label ` +
            `${native.fine_label}, coarse label ${native.coarse_label}, ` +
            `coarse ${native.coarse.map((c) => `${c.name} ${c.percent}`).join(', ')})`);
    }

    const report = path.join(work, 'report.md');
    run(['evaluate', '--bank', bank, test, '--report', report]);
    const text = fs.readFileSync(report, 'utf8');
    const rows = summaryRows(text);
    const e = await page.evaluate((bytes) => window.cnnDemo.figures().evaluate(new Uint8Array(bytes)),
                                  Array.from(fs.readFileSync(test)));
    const pairs = [['coarse', e.coarseRight, e.pictures], ['fineGivenCoarse', e.fineRight, e.coarseRight],
                   ['endToEnd', e.fineRight, e.pictures]];
    for (const [key, right, of] of pairs)
      check(rows[key].right === right && rows[key].of === of && rows[key].accuracy === percentText(e.accuracy[key]) &&
            rows[key].chance === percentText(e.chance[key]),
            `evaluation, ${key}: ${right} of ${of}, ${percentText(e.accuracy[key])}, chance ` +
            `${percentText(e.chance[key])}, as the report's row ${JSON.stringify(rows[key])}`);
    // Every class's row of the report from the confusion matrix: pictures, coarse right and
    // no coarse class chosen.
    let rowsAgree = true;
    for (let c = 0; c < 20; ++c) {
      const line = text.split('\n').find((l) => l.startsWith(`| ${c} | ${e.coarseNames[c]} |`));
      const cells = line.split('|').slice(3, 9).map((cell) => Number(cell.trim().replace(/,/g, '').replace(/ %|-/, '')));
      const pictures = e.confusion[c].reduce((a, b) => a + b, 0) + e.noCoarseAnswer[c];
      if (cells[0] !== pictures || cells[1] !== e.confusion[c][c] || cells[5] !== e.noCoarseAnswer[c]) rowsAgree = false;
    }
    check(rowsAgree, 'evaluation: every coarse class row (pictures, coarse right, none chosen) is the report\'s');
    const top = /\| (\d+) [^|]+ \| (\d+) [^|]+ \| (\d+) \|/.exec(text.slice(text.indexOf('## Most frequent confusions')));
    check(top === null ? e.confusion.every((row, t) => row.every((n, p) => p === t || n === 0))
                       : e.confusion[Number(top[1])][Number(top[2])] === Number(top[3]),
          `evaluation: the report's most frequent confusion is the matrix's cell ${top ? top.slice(1).join(', ') : 'none'}`);

    // Kernels of the coarse network and of the fine network that learnt, and of one that
    // learnt nothing (its initial weights).
    const kernels = await page.evaluate(() => window.cnnDemo.figures().kernels()
      .map((n) => ({ network: n.network, largest: n.largest, kernels: n.kernels.map((k) => Array.from(k)) })));
    const image = pngPixels(path.join(out, 'kernels.png'));
    for (const network of [20, 3, 11]) {
      const shown = kernels[network].kernels.filter((k) => holdsKernel(image, k, 8)).length;
      check(kernels[network].largest > 0 && shown === 8,
            `kernels of network ${network}: all 8 are in kernels.png in the page's colours (${shown} found)`);
    }

    // The warnings cnn-demo gives before training, and what only a file held whole can show.
    const record = Array.from(fs.readFileSync(test).subarray(0, RECORD_BYTES));
    const cases = [
      { what: 'no record', bytes: [1, 2, 3], says: ['x.bin holds no record: 3 bytes'] },
      { what: 'trailing bytes', bytes: [...record, 1, 2], says: ['x.bin: 2 bytes after the last whole record'] },
      { what: 'the published layout', bytes: record.map((b, k) => (k === 1 ? 77 : b)),
        says: ['x.bin looks unconverted: 1 of 1 records', 'Choose it again as it is, which converts it'] },
      { what: 'a coarse label out of range', bytes: [...record, ...record.map((b, k) => (k === 0 ? 20 : b))],
        says: ['x.bin: 1 of 2 records have labels out of range (1 a coarse label over 19'] },
      { what: 'a PNG picture', bytes: Array.from(fs.readFileSync(path.join(out, 'kernels.png'))),
        says: ['x.bin is a PNG picture, not a training file'], only: true },
      { what: 'a whole record', bytes: record, says: [] },
    ];
    // The page's visitor has no shell: no warning's advice is a command.
    for (const c of cases) {
      const warnings = await page.evaluate((bytes) => window.cnnDemo.figures().fileWarnings(new Uint8Array(bytes), 'x.bin'), c.bytes);
      check(c.says.every((part) => warnings.some((w) => w.includes(part))) &&
            (c.says.length > 0 || warnings.length === 0) && (!c.only || warnings.length === 1) &&
            warnings.every((w) => !w.includes('cnn-data ') && !w.includes('mv ')),
            `warnings for ${c.what}: ${JSON.stringify(warnings)}`);
    }
    const refused = await page.evaluate(() => window.cnnDemo.figures().evaluate(new Uint8Array([1, 2, 3])));
    check(typeof refused.problem === 'string' && refused.problem.includes('no record'),
          `a test file without records is refused: ${refused.problem}`);
    check(errors.length === 0, `no page errors ${errors.join('; ')}`);
  });
}

finish('exports test', work, main);
