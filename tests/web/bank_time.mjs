// How long the page takes to train the whole bank in a headless browser (Chromium, or Firefox
// with --browser firefox): the synthetic set of `cnn-data synth` (10,000 records, seed 1) made
// in the page, every network in its own worker, as many at once as the browser reports cores. A
// figure, not a test; it also says whether the page's bank is the file `cnn-data train` writes
// for that set. With --screenshot, the page after Tab and Enter is saved as a PNG.
//   node bank_time.mjs --data CNN_DATA --web WEB_DIR [--records N] [--jobs N] [--screenshot FILE]
//     [--browser chromium|firefox]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { engineOption, launch, serve } from './browser.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

const dataProgram = path.resolve(option('--data'));
const webDir = path.resolve(option('--web'));
const records = option('--records', '10000');
const jobs = option('--jobs', '');
const screenshot = option('--screenshot', '');

const server = await serve(webDir);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'cnn-bank-time-'));
const browser = await launch(engineOption(), path.join(work, 'profile'));
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.cnnDemo && typeof createCnnSynth === 'function');
  await page.$eval('#synth-records', (input, value) => { input.value = value; }, records);
  if (jobs) await page.$eval('#jobs', (input, value) => { input.value = value; }, jobs);
  const cores = await page.evaluate(() => navigator.hardwareConcurrency);
  const started = Date.now();
  await page.click('#synth-train');
  await page.waitForFunction(() => window.cnnDemo.phase() === 'trained', { timeout: 3600000, polling: 500 });
  const seconds = (Date.now() - started) / 1000;
  console.log(`trained the bank on ${records} synthetic records in ${seconds.toFixed(1)} s ` +
              `(${jobs || cores} workers; the browser reports ${cores} cores)`);
  console.log(await page.$eval('#progress', (element) => element.textContent));
  if (screenshot) {
    await page.keyboard.press('Enter');  // on the focused screen: the demo's keys on
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await page.screenshot({ path: path.resolve(screenshot), fullPage: true });
  }

  const file = path.join(work, 'train.bin');
  const bank = path.join(work, 'bank.bin');
  spawnSync(dataProgram, ['synth', file, '--records', records, '--seed', '1']);
  spawnSync(dataProgram, ['train', file, bank, '--jobs', '0'], { stdio: 'ignore' });
  const pageBank = Buffer.from(await page.evaluate(() => window.cnnDemo.bankFile()));
  console.log(`the page's bank is cnn-data train's: ${pageBank.equals(fs.readFileSync(bank)) ? 'yes' : 'NO'}`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
