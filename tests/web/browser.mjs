// The browsers the page's tests and measurements drive, headless: Debian's Chromium through
// its DevTools protocol and Debian's Firefox ESR through WebDriver BiDi, both by
// puppeteer-core, and the page's folder served to them. A browser is the one named by CHROMIUM or FIREFOX when set, else the first
// of its names found on PATH.
//   const browser = await launch(engineOption(), profileDir);
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const ENGINES = {
  chromium: { setting: 'CHROMIUM', names: ['chromium', 'chromium-browser', 'google-chrome'] },
  firefox: { setting: 'FIREFOX', names: ['firefox-esr', 'firefox'] },
};

// The engine a script's `--browser NAME` names, Chromium when it names none.
export function engineOption(argv = process.argv) {
  const at = argv.indexOf('--browser');
  const engine = at >= 0 ? argv[at + 1] : 'chromium';
  if (!(engine in ENGINES)) throw new Error(`--browser takes ${Object.keys(ENGINES).join(' or ')}, not ${engine}`);
  return engine;
}

export function executable(engine) {
  const { setting, names } = ENGINES[engine];
  if (process.env[setting]) return process.env[setting];
  for (const folder of (process.env.PATH || '').split(path.delimiter).filter(Boolean))
    for (const name of names) {
      const file = path.join(folder, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {
        // not in this folder
      }
    }
  throw new Error(`no ${engine} found: none of ${names.join(', ')} is on PATH; set ${setting} to the browser`);
}

// The browser with its profile in `profileDir` (a folder the caller removes afterwards).
export async function launch(engine, profileDir) {
  const executablePath = executable(engine);
  if (engine === 'firefox')
    return puppeteer.launch({ browser: 'firefox', executablePath, headless: true, userDataDir: profileDir });
  const args = ['--headless', '--disable-gpu', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root gets no sandbox
  return puppeteer.launch({ executablePath, headless: true, userDataDir: profileDir, args });
}

// Files only from the page's folder, as any static host would serve them, on a free port of
// the loopback address; resolves to the server.
export function serve(dir) {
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

// A key of the demo as puppeteer presses it: BiDi knows the space bar only as ' ', which the
// DevTools protocol takes too.
export const pressName = (key) => (key === 'Space' ? ' ' : key);
