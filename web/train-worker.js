// Trains one network in a web worker. The page (web/training.js) sends the compiled module,
// the records of the training file that network trains on and its index; the worker sends
// back the figures of each progress report as it comes, { kind: 'progress', step, error },
// and at the end { kind: 'done', bank }, a bank file in which that network is trained.
'use strict';

importScripts('cnn-demo.js');

onmessage = async (event) => {
  const { module, index } = event.data;
  const demo = await createCnnDemo({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
    progress(step, error) {
      postMessage({ kind: 'progress', step, error });
    },
  });
  // Into the module's memory; the message's copy is let go of before training starts, at
  // once where the browser can detach it (a collection may come much later).
  const { records } = event.data;
  const at = demo._web_worker_records(records.length);  // memory may grow here
  demo.HEAPU8.set(records, at);
  if (records.buffer.transfer) records.buffer.transfer(0);
  event.data.records = null;
  const pointer = demo._web_train_network(index);
  const bank = demo.HEAPU8.slice(pointer, pointer + demo._web_bank_size());
  postMessage({ kind: 'done', bank }, [bank.buffer]);
};
