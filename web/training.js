// The page's training: the 21 networks in web workers (web/train-worker.js), one network
// each, up to `jobs` at once, their progress in the native log's order, and their networks
// installed in the handler's module at the end, as the first timer tick.
//
// Interface (kept stable for web/demo.js and the tests):
//   const training = createTraining(demo, compiled);
//     demo: the page's module (createCnnDemo) with the training file at /data/train.bin;
//     compiled: the WebAssembly.Module it was made from, handed to every worker.
//   training.on(name, handler)      handlers run in the order they were added
//     'progress' { network, steps, error, tally }
//         network `network` (0..20) has taken `steps` steps with running mean error `error`
//         (in percent, as its progress line prints it); reported as the worker makes the line,
//         so networks trained at once interleave. tally: { networksDone, stepsDone,
//         stepsTotal, seconds, text } for the whole schedule, text being the native display's
//         "training: 5/21 networks, ..." line. Also sent once with network -1 at the start.
//     'network'  { network, tally }  network `network` is trained.
//     'log'      text                progress lines in the order cnn-demo prints them, whole
//                                    lines, to append to the log as they come.
//     'done'     { problem }         every network is installed (problem '') or the training
//                                    failed and why (a sentence without its full stop).
//   training.start(file, jobs)
//     file: the training file as a Blob (the workers read it without a copy); jobs: the
//     "networks trained at once" figure, 0 or less for one per core.
'use strict';

function createTraining(demo, compiled) {
  const NETWORK_COUNT = 21;
  // The native schedule's order of taking networks: the coarse one, the longest, first.
  const CLAIM_ORDER = [20, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19];
  const handlers = { progress: [], network: [], log: [], done: [] };
  const emit = (name, value) => handlers[name].forEach((handler) => handler(value));

  function jobCount(chosen) {
    const cores = navigator.hardwareConcurrency || 1;
    return Math.min(NETWORK_COUNT, Math.max(1, chosen > 0 ? Math.floor(chosen) : cores));
  }

  // The progress lines of networks trained at once come out in network order, as natively:
  // the lowest unfinished network's lines go straight to the log, the others' wait their turn.
  function orderedLog() {
    const held = new Array(NETWORK_COUNT).fill('');
    const done = new Array(NETWORK_COUNT).fill(false);
    let streaming = 0;
    const out = (text) => { if (text !== '') emit('log', text); };
    return {
      line(index, text) {
        if (index === streaming) out(text);
        else held[index] += text;
      },
      finish(index) {
        done[index] = true;
        while (streaming < NETWORK_COUNT && done[streaming]) {
          streaming += 1;
          if (streaming < NETWORK_COUNT) {
            out(held[streaming]);
            held[streaming] = '';
          }
        }
      },
    };
  }

  function install(banks) {
    banks.forEach((bank, index) => {
      const pointer = demo._web_returned_bank(index, bank.length);  // memory may grow here
      demo.HEAPU8.set(bank, pointer);
    });
    emit('done', { problem: demo.UTF8ToString(demo._web_finish_training()) });
  }

  function start(file, jobs) {
    const stepsAt = demo._web_schedule_steps() >> 3;  // memory may grow during the call
    const planned = Array.from(demo.HEAPF64.subarray(stepsAt, stepsAt + NETWORK_COUNT));
    const stepsTotal = planned.reduce((a, b) => a + b, 0);
    const stepsDone = new Array(NETWORK_COUNT).fill(0);
    const banks = new Array(NETWORK_COUNT).fill(null);
    const output = orderedLog();
    const started = performance.now();
    const queue = CLAIM_ORDER.slice();
    let networksDone = 0;
    let failed = false;

    function tally() {
      const done = stepsDone.reduce((a, b) => a + b, 0);
      const seconds = (performance.now() - started) / 1000;
      const text = demo.UTF8ToString(demo._web_progress_text(networksDone, done, stepsTotal, seconds));
      return { networksDone, stepsDone: done, stepsTotal, seconds, text };
    }

    function launch() {
      const index = queue.shift();
      if (index === undefined) return;
      const worker = new Worker('train-worker.js');
      worker.onmessage = (event) => {
        const message = event.data;
        if (failed) return;
        if (message.kind === 'line') {
          output.line(index, message.text);
          const [, steps, error] = /^case (\d+) err=(\S+)/.exec(message.text);
          stepsDone[index] = Number(steps);
          emit('progress', { network: index, steps: Number(steps), error: Number(error), tally: tally() });
          return;
        }
        worker.terminate();
        banks[index] = message.bank;
        stepsDone[index] = planned[index];
        networksDone += 1;
        output.finish(index);
        emit('network', { network: index, tally: tally() });
        if (networksDone === NETWORK_COUNT) install(banks);
        else launch();
      };
      worker.onerror = (event) => {
        if (failed) return;
        failed = true;
        emit('done', { problem: `Training network ${index} failed: ${event.message}` });
      };
      worker.postMessage({ module: compiled, file, index });
    }

    emit('progress', { network: -1, steps: 0, error: 0, tally: tally() });
    for (let k = 0; k < jobCount(jobs); ++k) launch();
  }

  return {
    on(name, handler) {
      if (!(name in handlers)) throw new Error(`no training event "${name}"`);
      handlers[name].push(handler);
    },
    start,
  };
}
