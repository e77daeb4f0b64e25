// Trains one network in a web worker. The page (web/training.js) sends the compiled module,
// the training file (a blob) and the network's index; the worker sends back the figures of
// each progress report as it comes, { kind: 'progress', step, error }, and at the end
// { kind: 'done', bank }, a bank file in which that network is trained.
'use strict';

importScripts('cnn-demo.js');

onmessage = async (event) => {
  const { module, file, index } = event.data;
  const demo = await createCnnDemo({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
    progress(step, error) {
      postMessage({ kind: 'progress', step, error });
    },
  });
  // Read through the blob where the program reads, not copied into the module's memory first.
  demo.FS.mkdir('/data');
  demo.FS.mount(demo.FS.filesystems.WORKERFS, { blobs: [{ name: 'train.bin', data: file }] }, '/data');
  const pointer = demo._web_train_network(index);
  const bank = demo.HEAPU8.slice(pointer, pointer + demo._web_bank_size());
  postMessage({ kind: 'done', bank }, [bank.buffer]);
};
