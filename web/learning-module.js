// The module's figures of learning for the page (app/web_learning.cpp): each network's
// samples in the training file, and each network's accuracy on a test file, scored by the
// module a piece of the file at a time, so that the page stays responsive meanwhile.
//
// Interface (kept stable for web/demo.js and the tests):
//   const learning = learningModule(demo, facts);   facts: pageModule(demo).facts
//   learning.samples()            once the training file is in place: each network's samples
//                                 (facts.networks numbers); a network's first pass over
//                                 them ends at that many steps
//   learning.useTestFile(bytes)   the test file (Uint8Array) to score networks on; returns
//                                 its records, or −1 when it has warnings (not scored)
//   learning.score(index, bank)   bank: a bank file (Uint8Array) in which network `index` is
//                                 trained. A promise of { network, pictures, right }: the
//                                 test pictures that network tells apart (the coarse network
//                                 all, a fine network its coarse class's) and how many of
//                                 them it named right; scorings run one after another.
//                                 Null when another test file was chosen meanwhile.
'use strict';

function learningModule(demo, facts) {
  const PIECE = 500;  // records scored between two turns of the page's event loop
  let records = -1;
  let chosen = 0;  // counts the test files chosen, so a scoring knows when its file is gone
  let queue = Promise.resolve();

  function samples() {
    const at = demo._web_network_samples() >> 3;
    return Array.from(demo.HEAPF64.subarray(at, at + facts.networks));
  }

  function useTestFile(bytes) {
    const pointer = demo._web_held_out_file(bytes.length);  // memory may grow here
    demo.HEAPU8.set(bytes, pointer);
    records = demo._web_held_out_records();
    chosen += 1;
    return records;
  }

  async function scoreNow(index, bank) {
    const file = chosen;
    const pointer = demo._web_held_out_bank(bank.length);  // memory may grow here
    demo.HEAPU8.set(bank, pointer);
    const problem = demo.UTF8ToString(demo._web_held_out_network(index));
    if (problem !== '') throw new Error(problem);
    let pictures = 0, right = 0;
    for (let first = 0; first < records; first += PIECE) {
      if (file !== chosen) return null;
      const at = demo._web_held_out_score(first, Math.min(PIECE, records - first)) >> 3;
      pictures += demo.HEAPF64[at];
      right += demo.HEAPF64[at + 1];
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    return file === chosen ? { network: index, pictures, right } : null;
  }

  function score(index, bank) {
    const result = queue.then(() => scoreNow(index, bank));
    queue = result.catch(() => {});
    return result;
  }

  return { samples, useTestFile, score };
}
