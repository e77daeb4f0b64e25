// Text with class names such as large_man-made_outdoor_things, whose lines may break after
// an underscore as between words, and inside a name only when one part alone is too wide.
'use strict';

function breakableNodes(text) {
  const parts = text.split('_');
  return parts.flatMap((part, k) => (k < parts.length - 1
    ? [document.createTextNode(`${part}_`), document.createElement('wbr')]
    : [document.createTextNode(part)]));
}

function setBreakableText(element, text) {
  element.replaceChildren(...breakableNodes(text));
}
