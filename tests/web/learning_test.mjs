// Learning you can see, in a headless browser (Chromium, or Firefox ESR with --browser
// firefox) against the native programs: on a small training file, every training report the
// page shows (its steps, running mean error, and the figures of its last 1,000 steps alone)
// is the one `cnn-data train --report-figures` writes for the same file, and the table shows
// each network's last; a test file chosen before training gives each network's accuracy as
// it finishes, the coarse network's equal to `cnn-data evaluate`'s coarse stage, then the
// whole evaluation without another choice.
//   node learning_test.mjs --data CNN_DATA --web WEB_DIR [--screenshots DIR] [--browser chromium|firefox]
import fs from 'node:fs';
import path from 'node:path';
import { check, finish, openDemo, output, pathOption, withBrowser, workFolder } from './test_run.mjs';

const RECORD_BYTES = 3074;
const TRAINING_LIMIT_MS = 300000;

const dataProgram = pathOption('--data');
const webDir = pathOption('--web');
const screenshotDir = pathOption('--screenshots', false);
const work = workFolder('cnn-web-learning-');
const run = (args) => output(dataProgram, 'cnn-data', args);

// `perClass` records of each of `classes` coarse classes of a synthetic set: three networks train.
function smallFile(file, classes, perClass) {
  const synthetic = path.join(work, 'synthetic.bin');
  run(['synth', synthetic, '--records', '2000', '--seed', '1']);
  const bytes = fs.readFileSync(synthetic);
  const records = [];
  for (const coarse of classes)
    for (let r = 0, taken = 0; taken < perClass; ++r)
      if (bytes[r * RECORD_BYTES] === coarse) {
        records.push(bytes.subarray(r * RECORD_BYTES, (r + 1) * RECORD_BYTES));
        taken += 1;
      }
  fs.writeFileSync(file, Buffer.concat(records));
}

// train --report-figures' rows: network, step, error, recent_error, recent_right, done.
function reportFigures(file) {
  const [header, ...rows] = fs.readFileSync(file, 'utf8').trim().split('\n');
  check(header === 'network,step,error,recent_error,recent_right,done', `the figures' header: ${header}`);
  return rows.map((row) => {
    const [network, steps, error, recentError, recentRight, done] = row.split(',').map(Number);
    return { network, steps, error: Math.fround(error), recentError: Math.fround(recentError), recentRight, done };
  });
}

async function screenshot(page, name, selector) {
  if (!screenshotDir) return;
  await (await page.$(selector)).screenshot({ path: path.join(screenshotDir, `web-${name}.png`) });
}

// Pictures, not checks: the page training on a synthetic set of every class with a test
// file chosen first, part way and once trained.
async function screenshots(browser, url) {
  const train = path.join(work, 'all-classes.bin');
  const test = path.join(work, 'all-classes-test.bin');
  run(['synth', train, '--records', '5000', '--seed', '1']);
  run(['synth', test, '--records', '1000', '--seed', '2']);
  const { page } = await openDemo(browser, url, { width: 1100, height: 1000 });
  await (await page.$('#test-file')).uploadFile(test);
  await page.waitForFunction(() => /1000 pictures/.test(document.getElementById('evaluation-state').textContent));
  await (await page.$('#training-file')).uploadFile(train);
  await page.waitForFunction(() => window.cnnDemo.heldOut().length >= 8 &&
                             window.cnnDemo.progressFigures().some((f) => f.network === 20 && f.steps >= 30000),
                             { timeout: TRAINING_LIMIT_MS, polling: 250 });
  await screenshot(page, 'learning-training', '#learning');
  await page.waitForFunction(() => window.cnnDemo.heldOut().length === 21 && window.cnnDemo.evaluation() !== null,
                             { timeout: TRAINING_LIMIT_MS, polling: 250 });
  await screenshot(page, 'learning-trained', '#learning');
  await page.close();
}

async function main() {
  const train = path.join(work, 'train.bin');
  const test = path.join(work, 'test.bin');
  const bank = path.join(work, 'bank.bin');
  const figures = path.join(work, 'figures.csv');
  smallFile(train, [0, 1], 20);
  run(['synth', test, '--records', '400', '--seed', '2']);
  run(['train', train, bank, '--jobs', '2', '--progress-lines', path.join(work, 'lines.txt'),
       '--report-figures', figures]);
  const native = reportFigures(figures);
  const report = run(['evaluate', '--bank', bank, test]);
  const coarseRow = report.split('\n').find((line) => line.startsWith('| coarse class (20 classes) |'));
  const coarseRight = Number(coarseRow.split('|')[2].trim().replace(/,/g, ''));
  const testBytes = fs.readFileSync(test);
  const perClass = new Array(20).fill(0);
  for (let r = 0; r < testBytes.length / RECORD_BYTES; ++r) perClass[testBytes[r * RECORD_BYTES]] += 1;

  await withBrowser(webDir, work, async (browser, url) => {
    const { page, errors } = await openDemo(browser, url, { width: 1100, height: 1000 });
    await (await page.$('#test-file')).uploadFile(test);
    await page.waitForFunction(() => /400 pictures/.test(document.getElementById('evaluation-state').textContent),
                               { timeout: 10000 });
    await page.type('#jobs', '2');
    await (await page.$('#training-file')).uploadFile(train);
    await page.waitForFunction(() => window.cnnDemo.phase() === 'training');
    const early = await page.waitForFunction(
      () => (window.cnnDemo.phase() === 'training' && window.cnnDemo.heldOut().length > 0) || window.cnnDemo.phase() !== 'training',
      { timeout: TRAINING_LIMIT_MS, polling: 50 }).then(() => page.evaluate(() => ({
      phase: window.cnnDemo.phase(), scored: window.cnnDemo.heldOut().length })));
    check(early.phase === 'training' && early.scored > 0,
          `networks are scored on the test file as they finish, during training (${early.scored} while ${early.phase})`);
    await page.waitForFunction(() => window.cnnDemo.phase() !== 'training', { timeout: TRAINING_LIMIT_MS, polling: 250 });
    await page.waitForFunction(() => window.cnnDemo.heldOut().length === 21 && window.cnnDemo.evaluation() !== null,
                               { timeout: 60000, polling: 250 });
    check(await page.evaluate(() => window.cnnDemo.phase() === 'trained'), 'the page trained');

    const shown = await page.evaluate(() => window.cnnDemo.progressFigures());
    for (let network = 0; network <= 20; ++network) {
      const mine = shown.filter((f) => f.network === network);
      const theirs = native.filter((f) => f.network === network && f.done === 0);
      const same = mine.length === theirs.length && mine.every((f, k) =>
        f.steps === theirs[k].steps && f.error === theirs[k].error && f.recentError === theirs[k].recentError &&
        f.recentRight === theirs[k].recentRight);
      if (theirs.length > 0 || network === 20)
        check(same && mine.length > 0, `network ${network}: the page's ${mine.length} reports are train --report-figures' ${theirs.length}, ` +
              'recent figures included');
      else check(mine.length === 0, `network ${network}: no steps, no report`);
    }
    const rows = await page.evaluate(() => window.cnnDemo.learningRows());
    const last = native.filter((f) => f.network === 20 && f.done === 0).pop();
    const percent = (value) => `${value.toFixed(1)} %`;
    check(rows[0][0] === 'coarse network' && rows[0][1] === last.steps.toLocaleString('en') &&
          rows[0][4] === percent(last.recentError) && rows[0][5] === percent(last.recentRight / 10),
          `the table's first row is the coarse network's last report: ${rows[0].join(' | ')}`);

    const scores = await page.evaluate(() => window.cnnDemo.heldOut());
    const coarse = scores.find((s) => s.network === 20);
    check(coarse.pictures === 400 && coarse.right === coarseRight,
          `the coarse network alone names ${coarse.right} of ${coarse.pictures} test pictures right, as evaluate's coarse stage (${coarseRight})`);
    check(scores.filter((s) => s.network < 20).every((s) => s.pictures === perClass[s.network] && s.right <= s.pictures),
          'each fine network is scored on the test pictures of its coarse class');
    const evaluation = await page.evaluate(() => window.cnnDemo.evaluation());
    const confusionRight = evaluation.confusion.reduce((sum, row, t) => sum + row[t], 0);
    check(confusionRight === coarseRight, `then the whole evaluation, without another choice (${confusionRight} coarse right)`);
    check(rows[0][6].startsWith(`${percent((100 * coarseRight) / 400)} of 400`), `the table shows it: ${rows[0][6]}`);
    check(errors.length === 0, `no page errors${errors.length ? `: ${errors.join('; ')}` : ''}`);
    if (screenshotDir) await screenshots(browser, url);
  });
}

finish('learning test', work, main);
