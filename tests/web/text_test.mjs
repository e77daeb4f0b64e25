// The page's texts that need no browser, run under node in a context of their own: what it
// says of the keys that wait during the training (web/keys_text.js), and where a class name
// may break (web/name_text.js).
//   node text_test.mjs --web WEB_DIR
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';

const at = process.argv.indexOf('--web');
if (at < 0 || at + 1 >= process.argv.length) {
  console.error('usage: node text_test.mjs --web WEB_DIR');
  process.exit(2);
}
const webDir = path.resolve(process.argv[at + 1]);

// Just enough of a document for the text nodes and line-break opportunities name_text.js makes.
const document = {
  createTextNode: (text) => ({ text }),
  createElement: (tag) => ({ tag }),
};
const context = vm.createContext({ document });
for (const file of ['keys_text.js', 'name_text.js']) {
  vm.runInContext(fs.readFileSync(path.join(webDir, file), 'utf8'), context, { filename: file });
}
const { keysWaitingText, breakableNodes } = vm.runInContext('({ keysWaitingText, breakableNodes })', context);

let failures = 0;
function check(condition, what) {
  console.log(`${condition ? 'ok' : 'FAILED'}: ${what}`);
  if (!condition) failures += 1;
}

const [TAB, ENTER, SPACE, OTHER] = [0, 1, 2, 3];
const keyCases = [
  { codes: [], text: '' },
  { codes: [ENTER], text: '1 key taken (Enter), handled once the training is done.' },
  { codes: [TAB, ENTER, TAB, SPACE, OTHER],
    text: '5 keys taken (Tab, Enter, Tab, Space, another key), handled once the training is done.' },
  // Past five only counted, by kind in a fixed order, not in the order pressed.
  { codes: [ENTER, TAB, TAB, TAB, TAB, TAB, ENTER],
    text: '7 keys taken (5 Tab, 2 Enter), handled once the training is done.' },
  { codes: [...Array(10).fill(TAB), ENTER, ENTER],
    text: '12 keys taken (10 Tab, 2 Enter), handled once the training is done.' },
  { codes: [OTHER, SPACE, SPACE, OTHER, SPACE, SPACE],
    text: '6 keys taken (4 Space, 2 another key), handled once the training is done.' },
];
for (const { codes, text } of keyCases) {
  const got = keysWaitingText(codes);
  check(got === text, `${codes.length} keys waiting: "${got}"`);
}

// Text nodes, each followed by a line-break opportunity except the last; the words keep
// their underscores, a hyphen or space gets no extra break.
const nameCases = [
  { name: 'fish', nodes: ['fish'] },
  { name: 'large_man-made_outdoor_things', nodes: ['large_', 'wbr', 'man-made_', 'wbr', 'outdoor_', 'wbr', 'things'] },
  { name: 'vehicles_1', nodes: ['vehicles_', 'wbr', '1'] },
  { name: 'aquarium fish', nodes: ['aquarium fish'] },
];
for (const { name, nodes } of nameCases) {
  const got = breakableNodes(name).map((node) => node.tag ?? node.text);
  check(JSON.stringify(got) === JSON.stringify(nodes), `${name} breaks as ${JSON.stringify(got)}`);
}

console.log(failures === 0 ? 'passed: the page\'s texts, 0 failures' : `FAILED: the page's texts, ${failures} failures`);
process.exit(failures === 0 ? 0 : 1);
