// The page's training: the 21 networks in web workers (web/train-worker.js), one network
// each, up to `jobs` at once, and their networks installed in the handler's module at the
// end, as the first timer tick. The schedule's facts (claim order, job rule, the order of
// the log's lines, the display's tally) are the module's, app/window_web.cpp's
// web_schedule_* functions over classifier/training/parallel_schedule's own: nothing here restates
// them, and no progress line is read back for its figures.
//
// Interface (kept stable for web/demo.js and the tests):
//   const training = createTraining(demo, compiled);
//     demo: the page's module (createCnnDemo) with the training file at /data/train.bin;
//     compiled: the WebAssembly.Module it was made from, handed to every worker.
//   training.on(name, handler)      handlers run in the order they were added
//     'progress' { network, steps, error, recentError, recentRight, tally }
//         network `network` (0..20) has taken `steps` steps with running mean error `error`
//         (in percent, the single-precision figure its progress line prints with six
//         decimals); reported as the worker makes it, so networks trained at once
//         interleave. tally: { networksDone, stepsDone, stepsTotal, seconds, text } for the
//         whole schedule, text being the native display's "training: 5/21 networks, ..."
//         line. recentError, recentRight: the same report's figures of its last 1,000 steps
//         alone, their mean error and how many of their pictures the step's forward pass
//         named right before the network learned from them (classifier/training/progress.h).
//         Also sent once with network -1 (steps and every figure 0) at the start.
//     'network'  { network, bank, tally }  network `network` is trained; bank: the bank file
//                                    its worker returned (a Uint8Array, not to be changed).
//     'log'      text                progress lines in the order cnn-demo prints them, whole
//                                    lines, to append to the log as they come.
//     'done'     { problem }         every network is installed (problem '') or the training
//                                    failed and why (a sentence without its full stop).
//   training.start(bytes, jobs)
//     bytes: the training file's contents (a Uint8Array, the bytes at /data/train.bin); each
//     worker is handed a copy of only the records its network trains on, a piece at a time.
//     jobs: the "networks trained at once" figure, 0 for one per core
//     (navigator.hardwareConcurrency).
//   training.plannedSteps()         after start: the steps each network takes, 21 numbers.
'use strict';

function createTraining(demo, compiled) {
  const NETWORK_COUNT = demo._web_network_count();
  const RECORD_BYTES = demo._web_record_bytes();
  // A worker's records go over in pieces of this many, each asked for once the last is in
  // its module's memory: a message's data stays resident as long as its event lives, however
  // its buffers are detached, so a whole network's records in one message stayed twice.
  const CHUNK_RECORDS = 1024;
  const handlers = { progress: [], network: [], log: [], done: [] };
  const emit = (name, value) => handlers[name].forEach((handler) => handler(value));
  let planned = [];

  function install(banks) {
    banks.forEach((bank, index) => {
      const pointer = demo._web_returned_bank(index, bank.length);  // memory may grow here
      demo.HEAPU8.set(bank, pointer);
    });
    emit('done', { problem: demo.UTF8ToString(demo._web_finish_training()) });
  }

  function start(bytes, jobs) {
    const workers = demo._web_schedule_begin(Math.max(0, Math.floor(jobs)) || 0,
                                             navigator.hardwareConcurrency || 1);
    const stepsAt = demo._web_schedule_steps() >> 3;  // memory may grow during the call
    planned = Array.from(demo.HEAPF64.subarray(stepsAt, stepsAt + NETWORK_COUNT));
    const banks = new Array(NETWORK_COUNT).fill(null);
    const started = performance.now();
    let networksDone = 0;
    let failed = false;

    function tally() {
      const seconds = (performance.now() - started) / 1000;
      const at = demo._web_schedule_figures() >> 3;
      const [done, stepsDone, stepsTotal] = demo.HEAPF64.subarray(at, at + 3);
      const text = demo.UTF8ToString(demo._web_schedule_text(seconds));
      return { networksDone: done, stepsDone, stepsTotal, seconds, text };
    }

    // The numbers of the records network `index` trains on (the module's list).
    function recordNumbers(index) {
      const at = demo._web_network_records(index) >> 3;
      return demo.HEAPF64.slice(at, at + demo._web_record_count());
    }

    // Records `first` on of `numbers`, at most CHUNK_RECORDS of them, copied out of the file.
    function recordChunk(numbers, first) {
      const chosen = numbers.subarray(first, first + CHUNK_RECORDS);
      const records = new Uint8Array(chosen.length * RECORD_BYTES);
      chosen.forEach((r, k) => records.set(bytes.subarray(r * RECORD_BYTES, (r + 1) * RECORD_BYTES), k * RECORD_BYTES));
      return records;
    }

    // The module's report: the lines it lets out now go to the log.
    function report(index, step, error, done) {
      const text = demo.UTF8ToString(demo._web_schedule_report(index, step, error, done));
      if (text !== '') emit('log', text);
    }

    function launch() {
      const index = demo._web_schedule_claim();
      if (index < 0) return;
      const numbers = recordNumbers(index);
      let sent = 0;
      const worker = new Worker('train-worker.js');
      worker.onmessage = (event) => {
        const message = event.data;
        if (failed) return;
        if (message.kind === 'records') {
          const records = recordChunk(numbers, sent);
          sent += records.length / RECORD_BYTES;
          worker.postMessage({ records }, [records.buffer]);
          return;
        }
        if (message.kind === 'progress') {
          report(index, message.step, message.error, false);
          emit('progress', { network: index, steps: message.step, error: message.error,
                             recentError: message.recentError, recentRight: message.recentRight, tally: tally() });
          return;
        }
        worker.terminate();
        banks[index] = message.bank;
        networksDone += 1;
        report(index, 0, 0, true);
        emit('network', { network: index, bank: message.bank, tally: tally() });
        if (networksDone === NETWORK_COUNT) install(banks);
        else launch();
      };
      worker.onerror = (event) => {
        if (failed) return;
        failed = true;
        emit('done', { problem: `Training network ${index} failed: ${event.message}` });
      };
      worker.postMessage({ module: compiled, index, size: numbers.length * RECORD_BYTES });
    }

    emit('progress', { network: -1, steps: 0, error: 0, recentError: 0, recentRight: 0, tally: tally() });
    for (let k = 0; k < workers; ++k) launch();
  }

  return {
    on(name, handler) {
      if (!(name in handlers)) throw new Error(`no training event "${name}"`);
      handlers[name].push(handler);
    },
    start,
    plannedSteps: () => planned.slice(),
  };
}
