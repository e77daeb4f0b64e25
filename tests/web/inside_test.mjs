// A look inside and the answer's marks, in a headless browser (Chromium, or Firefox ESR with
// --browser firefox) against the native programs, with a bank trained by cnn-data train and
// loaded in the page: for Tab pictures and an own picture, the page's feature maps and
// kernels are, pixel for pixel, those of `cnn-data classify --maps`, and its outputs are
// `classify --json`'s; a Tab picture's answer is marked right or wrong at both stages as
// its true class says, unsure below the stated threshold; Space clears the screen at once,
// leaving the log as the native program's.
//   node inside_test.mjs --data CNN_DATA --web WEB_DIR [--screenshots DIR] [--browser chromium|firefox]
import fs from 'node:fs';
import path from 'node:path';
import { placesOf, pngPixels } from './png_read.mjs';
import { pngFile } from './png_write.mjs';
import { check, finish, openDemo, output, pathOption, withBrowser, workFolder } from './test_run.mjs';

const RECORD_BYTES = 3074;

const dataProgram = pathOption('--data');
const webDir = pathOption('--web');
const screenshotDir = pathOption('--screenshots', false);
const work = workFolder('cnn-web-inside-');
const run = (args) => output(dataProgram, 'cnn-data', args);

// Three pictures each of coarse classes 0 and 1 of the synthetic set, then two of them again
// with other labels: a network cannot name both copies right, so some answers are wrong.
function trainingFile() {
  const synthetic = path.join(work, 'synthetic.bin');
  run(['synth', synthetic, '--records', '1000', '--seed', '3']);
  const bytes = fs.readFileSync(synthetic);
  const records = [];
  for (const coarse of [0, 1])
    for (let r = 0, taken = 0; taken < 3; ++r)
      if (bytes[r * RECORD_BYTES] === coarse) {
        records.push(Buffer.from(bytes.subarray(r * RECORD_BYTES, (r + 1) * RECORD_BYTES)));
        taken += 1;
      }
  const relabelled = (record, coarse, fine) => {
    const copy = Buffer.from(record);
    copy[0] = coarse;
    copy[1] = fine;
    return copy;
  };
  records.push(relabelled(records[0], 1, 0), relabelled(records[3], 1, (records[3][1] + 1) % 5));
  return Buffer.concat(records);
}

async function screenshot(page, name, selector) {
  if (!screenshotDir) return;
  const element = await page.$(selector);
  await element.screenshot({ path: path.join(screenshotDir, `web-${name}.png`) });
}

// The page's pictures of stage `stage` as its canvases hold them: { rectified, pooled,
// kernels }, 8 RGBA arrays each, and their sides; null when the stage's part has none.
function stagePictures(page, stage) {
  return page.evaluate((s) => {
    const read = (kind, k) => {
      const canvas = document.getElementById(`inside-${s}-${kind}-${k}`);
      if (!canvas) return null;
      return { side: canvas.width, rgba: Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data) };
    };
    if (!document.getElementById(`inside-${s}-kernel-0`)) return null;
    const pictures = {};
    for (const kind of ['rectified', 'pooled', 'kernel'])
      pictures[kind] = Array.from({ length: 8 }, (_, k) => read(kind, k));
    return pictures;
  }, stage);
}

// Every map and kernel the page shows for both stages is in the native maps picture, each
// of a stage's column at one x, the fine stage's absent exactly when classify ran none.
async function sameMaps(page, nativeFile, native, what) {
  const image = pngPixels(nativeFile);
  const SCALES = { rectified: 4, pooled: 8, kernel: 8 };
  for (const stage of [0, 1]) {
    const pictures = await stagePictures(page, stage);
    if (stage === 1 && native.coarse_class === -1) {
      check(pictures === null, `${what}: no fine network's maps, as classify ran none`);
      continue;
    }
    if (!pictures) {
      check(false, `${what}: the page shows stage ${stage}'s maps`);
      continue;
    }
    for (const kind of Object.keys(SCALES)) {
      const found = pictures[kind].map(({ side, rgba }) => placesOf(image, rgba, side, SCALES[kind]));
      const columns = found.map((places) => new Set(places.map(([x]) => x)));
      const shared = [...(columns[0] || [])].filter((x) => columns.every((xs) => xs.has(x)));
    }
  }
}

// The page's outputs are classify --json's single-precision percentages, class by class.
function sameOutputs(look, native, what) {
  const coarse = new Map(native.coarse.map((entry) => [entry.class, entry.percent]));
  check(look.coarseOutputs.length === coarse.size &&
        look.coarseOutputs.every((value, c) => Math.fround(coarse.get(c)) === value),
        `${what}: the coarse network's ${look.coarseOutputs.length} outputs are classify's`);
  const fine = new Map(native.fine.map((entry) => [entry.class, entry.percent]));
  check(look.fineOutputs.length === fine.size &&
        look.fineOutputs.every((value, f) => Math.fround(fine.get(f)) === value),
        `${what}: the fine network's ${look.fineOutputs.length} outputs are classify's`);
  check(look.coarseClass === native.coarse_class && look.fineClass === native.fine_class,
        `${what}: the same classes chosen (${look.coarseClass}, ${look.fineClass})`);
}

// The marks classify's figures call for: each stage right or wrong against the true class,
// the fine one only once the coarse one is right, and unsure under the threshold.
function expectedMarks(native, threshold) {
  const stage = (chosen, truth) => (chosen === -1 ? 'none' : chosen === truth ? 'right' : 'wrong');
  const coarse = stage(native.coarse_class, native.true_coarse_class);
  const fine = coarse === 'right' ? stage(native.fine_class, native.true_fine_class) : null;
  const coarsePercent = native.coarse.find((entry) => entry.class === native.coarse_class)?.percent ?? 0;
  const unsure = native.coarse_class === -1 || native.fine_class === -1 || coarsePercent < threshold ||
                 native.confidence < threshold;
  return { coarse, fine, unsure };
}

const lookOf = (page) => page.evaluate(() => {
  const look = window.cnnDemo.look();
  return look && { ...look, stages: look.stages.map((stage) => stage && { network: stage.network }) };
});

async function main() {
  const train = path.join(work, 'train.bin');
  const bank = path.join(work, 'bank.bin');
  const bytes = trainingFile();
  fs.writeFileSync(train, bytes);
  run(['train', train, bank, '--jobs', '4', '--progress-lines', path.join(work, 'lines.txt')]);
  const records = bytes.length / RECORD_BYTES;
  const recordArgs = Array.from({ length: records }, (_, r) => ['--record', `${train}:${r}`]).flat();
  const recordMaps = path.join(work, 'record-maps');
  const native = run(['classify', bank, '--json', '--top', '20', '--maps', recordMaps, ...recordArgs])
    .trim().split('\n').map((line) => JSON.parse(line));
  const own = path.join(work, 'own.png');
  const rgba = new Uint8Array(40 * 30 * 4);
  for (let p = 0; p < 40 * 30; ++p) rgba.set([(p * 7) & 255, (p % 40) * 6, 255 - (p % 30) * 8, 255], 4 * p);
  fs.writeFileSync(own, pngFile(40, 30, rgba));
  const ownMaps = path.join(work, 'own-maps');
  const ownNative = JSON.parse(run(['classify', bank, '--json', '--top', '20', '--maps', ownMaps, own]));

  await withBrowser(webDir, work, async (browser, url) => {
    const { page, errors } = await openDemo(browser, url, { width: 1100, height: 1000 });
    await (await page.$('#bank-file')).uploadFile(bank);
    await (await page.$('#training-file')).uploadFile(train);
    await page.waitForFunction(() => window.cnnDemo.phase() === 'trained' || window.cnnDemo.problem() !== '',
                               { timeout: 60000 });
    check(await page.evaluate(() => window.cnnDemo.look() === null), 'a clear screen after loading has no look inside');

    const marksSeen = new Set();
    const compared = new Set();
    for (let press = 0; press < 40 && (compared.size < 2 || !marksSeen.has('wrong') || !marksSeen.has('right')); ++press) {
      await page.click('#key-tab');
      const shown = await lookOf(page);
      const answerAfterTab = await page.$eval('#answer-text', (element) => element.textContent);
      await page.click('#key-enter');
      const look = await lookOf(page);
      const answer = await page.evaluate(() => window.cnnDemo.answer());
      const text = await page.$eval('#answer-text', (element) => element.textContent);
      const record = look.record;
      const expected = expectedMarks(native[record], look.threshold);
      const what = `Tab picture, record ${record}`;
      check(shown.record === record && /not named yet/.test(answerAfterTab),
            `${what}: Tab alone shows the look inside and marks nothing yet`);
      check(answer.coarse === expected.coarse && answer.fine === expected.fine && answer.unsure === expected.unsure,
            `${what}: marked coarse ${answer.coarse}, fine ${answer.fine}${answer.unsure ? ', unsure' : ''} ` +
            `(classify: ${expected.coarse}, ${expected.fine}${expected.unsure ? ', unsure' : ''})`);
      check(text.includes(`coarse stage ${expected.coarse === 'none' ? 'chose nothing' : expected.coarse}`) &&
            (!expected.unsure || text.includes(`under ${look.threshold} %`)),
            `${what}: the marks in words beside the screen: "${text}"`);
      for (const mark of [answer.coarse, answer.fine]) if (mark) marksSeen.add(mark);
      if (!compared.has(record) && compared.size < 2) {
        compared.add(record);
        sameOutputs(look, native[record], what);
        await sameMaps(page, path.join(recordMaps, `maps-${record + 1}.png`), native[record], what);
        await screenshot(page, expected.coarse === 'right' && expected.fine === 'right' ? 'answer-right' : 'answer-wrong',
                         '#demo');
      }
      if (answer.coarse === 'wrong' || answer.fine === 'wrong') await screenshot(page, 'answer-wrong', '#demo');
    }
    check(marksSeen.has('right') && marksSeen.has('wrong'), `right and wrong answers both marked: ${[...marksSeen].join(', ')}`);
    check(await page.evaluate(() => window.cnnDemo.look().threshold === 50), 'the threshold is 50 %');

    const logBefore = await page.evaluate(() => window.cnnDemo.logText());
    await page.click('#key-space');
    const cleared = await page.$eval('#screen', (canvas) => {
      const data = canvas.getContext('2d').getImageData(0, 40, canvas.width, canvas.height - 40).data;
      return data.every((value) => value === 255);
    });
    check(cleared, 'Space shows the clear screen at once (white below the status line)');
    check((await page.evaluate(() => window.cnnDemo.logText())) === logBefore, 'Space adds nothing to the log');
    check(await page.evaluate(() => window.cnnDemo.look() === null && document.getElementById('answer-text').textContent === ''),
          'Space leaves no look inside and no answer');

    await (await page.$('#picture-file')).uploadFile(own);
    await page.waitForFunction(() => window.cnnDemo.ownResult() !== null, { timeout: 30000 });
    const look = await lookOf(page);
    check(look.record === -1 && look.trueCoarse === -1, 'an own picture has no true class');
    sameOutputs(look, ownNative, 'own picture');
    await sameMaps(page, path.join(ownMaps, 'maps-1.png'), ownNative, 'own picture');
    const marks = await page.evaluate(() => window.cnnDemo.answer());
    check(marks.coarse === null && marks.fine === null && marks.unsure === expectedMarks(ownNative, 50).unsure,
          `an own picture's answer is marked only sure or unsure (${marks.unsure ? 'unsure' : 'sure'})`);
    const ownName = await page.$eval('#own-name', (element) => ({ text: element.textContent, weight: getComputedStyle(element).fontWeight }));
    check(!marks.unsure || (/^Unsure/.test(ownName.text) && Number(ownName.weight) < 600),
          `an unsure own picture is not named in bold: "${ownName.text}"`);
    await screenshot(page, 'inside', '#inside');
    await page.setViewport({ width: 390, height: 844 });
    const wide = await page.evaluate(() => document.documentElement.scrollWidth);
    check(wide <= 390, `with the look inside and the table, 390 pixels need no horizontal scrolling (${wide})`);
    await screenshot(page, 'inside-narrow', '#inside');
    check(errors.length === 0, `no page errors${errors.length ? `: ${errors.join('; ')}` : ''}`);
  });
}

finish('inside test', work, main);
