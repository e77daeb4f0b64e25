// Trains one network in a web worker. The page sends the compiled module, the training file
// (a blob) and the network's index; the worker sends back each progress line as it comes and, at the
// end, a bank file in which that network is trained.
'use strict';

importScripts('cnn-demo.js');

onmessage = async (event) => {
  const { module, file, index } = event.data;
  const demo = await createCnnDemo({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
    progressLine(text) {
      postMessage({ kind: 'line', text });
    },
  });
  // Read through the blob where the program reads, not copied into the module's memory first.
  demo.FS.mkdir('/data');
  demo.FS.mount(demo.FS.filesystems.WORKERFS, { blobs: [{ name: 'train.bin', data: file }] }, '/data');
  const pointer = demo._web_train_network(index);
  const bank = demo.HEAPU8.slice(pointer, pointer + demo._web_bank_size());
  postMessage({ kind: 'done', bank }, [bank.buffer]);
};
