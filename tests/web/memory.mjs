// The page's memory while it trains: loads the page in a headless browser (Chromium, or Firefox
// ESR with --browser firefox), gives it a training file with a number of networks trained at
// once, and samples the resident memory of the browser and all its processes (renderers or
// content processes, GPU, utility) every half second until training is done (with
// --evaluated, until the evaluation of a test file, such as an archive's test.bin, is shown;
// at most SECONDS), then prints the peaks (the sum of the resident sizes, and the sum of the
// proportional ones, which counts a shared page once), the same sums before the file was
// chosen, the times from the file's choice to the start of training, the trained networks and
// the evaluation, and the page's progress display.
//   node memory.mjs --web WEB_DIR --train FILE [--jobs N] [--seconds SECONDS] [--evaluated]
//     [--browser chromium|firefox]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { engineOption, launch, serve } from './browser.mjs';

function option(name, fallback = null) {
  const at = process.argv.indexOf(name);
  if (at < 0 || at + 1 >= process.argv.length) {
    if (fallback === null) throw new Error(`missing ${name}`);
    return fallback;
  }
  return process.argv[at + 1];
}

const webDir = path.resolve(option('--web'));
const trainFile = path.resolve(option('--train'));
const jobs = option('--jobs', '13');
const limit = Number(option('--seconds', '3600'));
const engine = engineOption();
const evaluated = process.argv.includes('--evaluated');  // wait for the test file's evaluation too

// Kilobytes of `root` and every process below it: resident (ps's RSS, which counts a page
// shared by several processes in each) and proportional (each shared page divided among the
// processes that share it, from /proc/PID/smaps_rollup; 0 where that cannot be read).
function treeMemoryKb(root) {
  const rows = execFileSync('ps', ['-eo', 'pid=,ppid=,rss='], { encoding: 'utf8' })
    .trim().split('\n').map((line) => line.trim().split(/\s+/).map(Number));
  const children = new Map();
  for (const [pid, ppid] of rows) children.set(ppid, [...(children.get(ppid) || []), pid]);
  const rss = new Map(rows.map(([pid, , kb]) => [pid, kb]));
  const total = { resident: 0, proportional: 0 };
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    total.resident += rss.get(pid) || 0;
    try {
      const pss = /^Pss:\s+(\d+)/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      total.proportional += pss ? Number(pss[1]) : 0;
    } catch {
      // a process that has just ended
    }
    stack.push(...(children.get(pid) || []));
  }
  return total;
}

const server = await serve(webDir);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'cnn-web-memory-'));
const browser = await launch(engine, profile);
try {
  const [page] = await browser.pages();  // the one tab a visitor has, not a second one
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.cnnDemo && window.cnnDemo.logText() !== '');
  await page.$eval('#jobs', (input, value) => { input.value = value; }, jobs);
  const root = browser.process().pid;
  const resting = treeMemoryKb(root);  // the page loaded, no file chosen yet
  const peak = { ...resting };
  const sample = () => {
    const now = treeMemoryKb(root);
    peak.resident = Math.max(peak.resident, now.resident);
    peak.proportional = Math.max(peak.proportional, now.proportional);
  };
  // Timed in the page, from the file's choice to the start of training (an archive unpacked
  // and converted), to the trained networks and, with --evaluated, to the test file's
  // evaluation: the sampling here comes every half second.
  await page.evaluate(() => {
    window.memoryTiming = {};
    document.getElementById('training-file').addEventListener('change', () => { window.memoryTiming.chosen = performance.now(); });
    const poll = setInterval(() => {
      const timing = window.memoryTiming;
      if (timing.training === undefined && window.cnnDemo.phase() === 'training') timing.training = performance.now();
      if (timing.trained === undefined && window.cnnDemo.phase() === 'trained') timing.trained = performance.now();
      if (timing.evaluated === undefined && window.cnnDemo.evaluation() !== null) timing.evaluated = performance.now();
      if (timing.trained !== undefined && timing.evaluated !== undefined) clearInterval(poll);
    }, 20);
  });
  const started = Date.now();
  await (await page.$('#training-file')).uploadFile(trainFile);
  let state = ['', ''];
  while ((Date.now() - started) / 1000 < limit) {
    sample();
    state = await page.evaluate(() => [window.cnnDemo.phase(), window.cnnDemo.problem(), window.cnnDemo.evaluation() !== null]);
    if ((state[0] === 'trained' && (state[2] || !evaluated)) || state[1] !== '') break;
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
  const timing = await page.evaluate(() => window.memoryTiming);
  const after = (mark) => (timing[mark] === undefined ? 'never' : `${((timing[mark] - timing.chosen) / 1000).toFixed(1)} s`);
  const progress = await page.$eval('#progress', (element) => element.textContent);
  const pictures = await page.evaluate(() => window.cnnDemo.evaluation()?.confusion.flat().reduce((a, b) => a + b, 0) ?? 0);
  console.log(`${path.basename(trainFile)}, ${jobs} networks at once, from the file's choice: training at ` +
              `${after('training')}, trained at ${after('trained')}${evaluated ? `, evaluated (${pictures} pictures) at ${after('evaluated')}` : ''}, ` +
              `${state[0] === 'trained' ? 'trained' : 'not finished'}${state[1] ? `, problem: ${state[1]}` : ''}; ` +
              `peak memory of all ${engine} processes ${(peak.resident / 1024).toFixed(0)} MiB resident (RSS summed), ` +
              `${(peak.proportional / 1024).toFixed(0)} MiB proportional (PSS summed); before the file was chosen ` +
              `${(resting.resident / 1024).toFixed(0)} MiB resident, ${(resting.proportional / 1024).toFixed(0)} MiB ` +
              `proportional; "${progress}"`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
