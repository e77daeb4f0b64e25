// What every page test script shares: its command line's paths, its checks, a fresh work
// folder, the page's folder served to a launched browser, and the ending: the folder removed,
// a summary, and a status that fails on any failed check or error.
//   const work = workFolder('cnn-web-x-');
//   finish('x test', work, async () => withBrowser(webDir, work, async (browser, url) => { ... }));
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { engineOption, launch, serve } from './browser.mjs';

export const engine = engineOption();
let failures = 0;

// The absolute path after `name` on the command line; null for a missing optional one.
export function pathOption(name, required = true) {
  const at = process.argv.indexOf(name);
  if (at < 0 || at + 1 >= process.argv.length) {
    if (required) throw new Error(`missing ${name}`);
    return null;
  }
  return path.resolve(process.argv[at + 1]);
}

export const workFolder = (prefix) => fs.mkdtempSync(path.join(os.tmpdir(), prefix));

export function check(condition, what) {
  console.log(`${condition ? 'ok' : 'FAIL'}: ${what}`);
  if (!condition) failures += 1;
}

// The standard output of `program` (called `name` in its failure) with `args`; a failure throws.
export function output(program, name, args) {
  const result = spawnSync(program, args, { encoding: 'utf8', maxBuffer: 1 << 28 });
  if (result.status !== 0) throw new Error(`${name} ${args.join(' ')}: ${result.stderr}`);
  return result.stdout;
}

// Runs `body(browser, url, server)` with `webDir` served and the browser, its profile in
// `work`, launched; both are closed however it ends.
export async function withBrowser(webDir, work, body) {
  const server = await serve(webDir);
  try {
    const browser = await launch(engine, path.join(work, 'profile'));
    try {
      return await body(browser, `http://127.0.0.1:${server.address().port}/`, server);
    } finally {
      await browser.close();
    }
  } finally {
    server.close();
  }
}

// Runs `main`, removes `work` and exits: 0 when it ended and every check passed, else 1.
export function finish(what, work, main) {
  main().then(() => {
    fs.rmSync(work, { recursive: true, force: true });
    console.log(`${failures === 0 ? 'passed' : 'FAILED'}: ${what} in ${engine}, ${failures} failures`);
    process.exit(failures === 0 ? 0 : 1);
  }, (error) => {
    console.error(error);
    fs.rmSync(work, { recursive: true, force: true });
    process.exit(1);
  });
}

// A new page of the demo at `url`, in `viewport` when one is given, once its log has begun;
// `errors` gathers what the page throws.
export async function openDemo(browser, url, viewport = null) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => window.cnnDemo && window.cnnDemo.logText() !== '');
  return { page, errors };
}

// The page from the top of the element `from` to the bottom of `to`, as `file`.
export async function screenshotBetween(page, file, from, to) {
  const box = await page.evaluate((a, b) => {
    const top = document.querySelector(a).getBoundingClientRect().top + window.scrollY;
    const bottom = document.querySelector(b).getBoundingClientRect().bottom + window.scrollY;
    return { x: 0, y: Math.max(0, top - 8), width: document.documentElement.clientWidth, height: bottom - top + 16 };
  }, from, to);
  await page.screenshot({ path: file, clip: box, captureBeyondViewport: true });
}
