// What the page says of the keys pressed during the training, which wait to be handled:
// "12 keys taken (10 Tab, 2 Enter), …"; a few are named in order, as they will be handled,
// more only counted by kind.
'use strict';

const KEY_NAMES = ['Tab', 'Enter', 'Space', 'another key'];  // by the demo's key code

function keysWaitingText(codes) {
  const count = codes.length;
  if (count === 0) return '';
  const FEW = 5;
  const kinds = KEY_NAMES.map((name, code) => [name, codes.filter((c) => c === code).length])
    .filter(([, n]) => n > 0).map(([name, n]) => `${n} ${name}`);
  const which = count <= FEW ? codes.map((code) => KEY_NAMES[code]).join(', ') : kinds.join(', ');
  return `${count} ${count === 1 ? 'key' : 'keys'} taken (${which}), handled once the training is done.`;
}
