// Trains one network in a web worker. The page (web/training.js) sends the compiled module,
// the network's index and the size of the records it trains on, then those records a piece
// at a time, each when the worker asks for it ({ kind: 'records' }); the worker sends back
// the figures of each progress report as it comes, { kind: 'progress', step, error,
// recentError, recentRight }, and
// at the end { kind: 'done', bank }, a bank file in which that network is trained.
'use strict';

importScripts('cnn-demo.js');

let demo = null;
let index = 0;
let at = 0;     // where the records go in the module's memory
let size = 0;   // their bytes
let filled = 0;

function train() {
  const pointer = demo._web_train_network(index);
  const bank = demo.HEAPU8.slice(pointer, pointer + demo._web_bank_size());
  postMessage({ kind: 'done', bank }, [bank.buffer]);
}

onmessage = async (event) => {
  if (event.data.module) {
    ({ index, size } = event.data);
    const { module } = event.data;
    demo = await createCnnDemo({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
        return {};
      },
      progress(step, error, recentError, recentRight) {
        postMessage({ kind: 'progress', step, error, recentError, recentRight });
      },
    });
    at = demo._web_worker_records(size);  // memory may grow here
  } else {
    const { records } = event.data;
    demo.HEAPU8.set(records, at + filled);
    filled += records.length;
  }
  if (filled < size) postMessage({ kind: 'records' });
  else train();
};
