// The module's figures for the page, beside the handler's screen: an own picture named,
// a test file evaluated, a file's warnings. Every figure is made by the program's own C++
// (app/window_web.cpp), the code cnn-data classify and evaluate run.
//
// Interface (kept stable for web/demo.js and the tests):
//   const figures = pageModule(demo);      demo: the page's module (createCnnDemo)
//   figures.namePicture(rgba, width, height)
//     rgba: width × height × 4 bytes, red, green, blue, alpha, rows from the top, as the
//     browser decodes them with premultiplyAlpha 'none' and colorSpaceConversion 'none'
//     (pixels already over white, alpha 255, give the same). The module puts transparency
//     over white and scales to 32 × 32 as cnn-data classify does, shows the canvas on the
//     screen and names it as Enter does (its status line goes to the log as Enter's would).
//     Returns null before the networks are trained, else
//       { coarseClass, fineClass, name,          classes chosen (−1: none) and the name
//         coarseLabel, fineLabel,                the published CIFAR-100 labels of the
//                                                choice (0..19, 0..99; −1: none), as
//                                                classify --json's coarse_label, fine_label
//         coarse: [{ class, name, percent }],    the coarse network's top five, best first
//         fine:   [{ class, name, percent }] }   the chosen class's fine network's top five
//     percent: the network's own sigmoid output × 100 in single precision, as
//     `cnn-data classify --top 5 --json` prints it (each network's own, so they need not
//     add up to 100).
//   figures.fileWarnings(bytes, name)       bytes: a file's contents (Uint8Array), or null
//     for the training file the page has chosen; name: the file's name, as the warnings
//     name it. Returns the warnings, sentences without a full stop, as cnn-demo says them
//     before training (a picture or an archive, a file that looks unconverted, labels out
//     of range), after no whole record or trailing bytes. [] when there is none.
//   figures.evaluate(bytes)                 bytes: a test file (Uint8Array), after training.
//     Returns { problem } (not trained yet, or the file's warnings) or, with evaluate's
//     own figures,
//       { pictures, coarseRight, fineRight,
//         accuracy: { coarse, fineGivenCoarse, endToEnd },   percent, null for 0 of 0
//         chance:   { coarse, fineGivenCoarse, endToEnd },   percent
//         confusion,          20 rows (true coarse class) of 20 counts (predicted)
//         noCoarseAnswer,     20 counts: pictures of each class with no coarse class chosen
//         coarseNames }       the 20 coarse class names, the rows' and columns' names
//   figures.paintWords(text)
//     Paints the screen as the handler does with `text` in its status text's place, without
//     a status line in the log: the page's words before a file is chosen (call it after the
//     module has started). The handler's next paint, when training starts, replaces them.
//   figures.takeRecords(bytes, name)        bytes: a training or test file (Uint8Array);
//     name: the file's name, as messages name it. When the file looks unconverted (by the
//     rule of the warnings), converts it in place as cnn-data convert converts it, a piece
//     at a time. Returns { converted, problem }: converted, whether it was; problem, "" or
//     cnn-data convert's reason for refusing it (bytes are then partly converted).
//   await figures.pictureProblem(blob)      blob: a picture file (a File or Blob). What
//     cnn-data classify says of it from its size and first bytes alone ("" when it may be
//     decoded): neither PNG nor JPEG, too many bytes, or too many pixels declared.
//   figures.publishedLabel(coarse, position)  the published CIFAR-100 fine label (0..99) of
//     fine class `position` (0..4) of coarse class `coarse`, as cnn-data convert maps them.
//   figures.facts    { networks, coarseNetwork, coarseClasses, recordBytes }: the bank's
//     networks, the coarse network's index (the fine networks are 0 to coarseNetwork − 1,
//     each of the coarse class of its index), the coarse classes and a record's bytes, as the
//     module has them.
//   figures.kernels()                       after training (grey before)
//     Returns one entry a network, network 0 to facts.networks − 1, each
//       { network, largest, kernels }   largest: the M that full colour stands for;
//       kernels: ImageData-ready Uint8ClampedArrays of the network's first-layer kernels
//       (8 of 5 × 5 RGBA pixels), in kernels.png's
//       colours (red, green, blue: the weights on the red, green and blue input planes,
//       128 + 127.5 × weight / M).
'use strict';

function pageModule(demo) {
  const COARSE_CLASSES = demo._web_coarse_classes();
  const NETWORK_COUNT = demo._web_network_count();
  const className = (coarse, fine) => demo.UTF8ToString(demo._web_class_name(coarse, fine));

  // The file's bytes into the module's memory, where its checks and evaluation read them.
  function choose(bytes) {
    const pointer = demo._web_chosen_file(bytes.length);  // memory may grow here
    demo.HEAPU8.set(bytes, pointer);
  }

  // Doubles written by the module: the count first, then class and percent pairs; `coarse`
  // the coarse class whose fine classes they are, −1 for the coarse classes themselves.
  function ranked(figures, at, coarse) {
    const count = figures[at];
    const classes = [];
    for (let k = 0; k < count; ++k) {
      const index = figures[at + 1 + 2 * k];
      classes.push({ class: index, name: coarse < 0 ? className(index, -1) : className(coarse, index),
                     percent: figures[at + 2 + 2 * k] });
    }
    return { classes, next: at + 1 + 2 * count };
  }

  function namePicture(rgba, width, height) {
    const pointer = demo._web_picture_pixels(width, height);  // memory may grow here
    demo.HEAPU8.set(rgba.subarray(0, width * height * 4), pointer);
    const at = demo._web_name_picture() >> 3;
    const figures = demo.HEAPF64.subarray(at, at + 4 + 2 * 2 * 5);
    const [coarseClass, fineClass] = figures;
    if (figures[2] === 0) return null;
    const coarse = ranked(figures, 2, -1);
    const fine = ranked(figures, coarse.next, coarseClass);
    return {
      coarseClass, fineClass,
      coarseLabel: coarseClass, fineLabel: demo._web_published_label(coarseClass, fineClass),
      name: coarseClass >= 0 && fineClass >= 0 ? className(coarseClass, fineClass) : null,
      coarse: coarse.classes, fine: fine.classes,
    };
  }

  function fileWarnings(bytes, name) {
    if (bytes) choose(bytes);
    const text = demo.ccall('web_file_warnings', 'string', ['boolean', 'string'], [!bytes, name]);
    return text === '' ? [] : text.trimEnd().split('\n');
  }

  function evaluate(bytes) {
    choose(bytes);
    const pointer = demo._web_evaluate();
    if (pointer === 0) {
      const warnings = fileWarnings(bytes, 'the test file');
      return { problem: warnings.length ? warnings.join('; ') : 'the networks are not trained yet' };
    }
    const count = 6 + COARSE_CLASSES * COARSE_CLASSES + COARSE_CLASSES;
    const figures = Array.from(demo.HEAPF64.subarray(pointer >> 3, (pointer >> 3) + count));
    const [pictures, coarseRight, fineRight, chanceCoarse, chanceFine, chanceEnd] = figures;
    const share = (right, total) => (total === 0 ? null : (100 * right) / total);
    const confusion = [];
    for (let row = 0; row < COARSE_CLASSES; ++row)
      confusion.push(figures.slice(6 + row * COARSE_CLASSES, 6 + (row + 1) * COARSE_CLASSES));
    const names = [];
    for (let c = 0; c < COARSE_CLASSES; ++c) names.push(className(c, -1));
    return {
      pictures, coarseRight, fineRight,
      accuracy: { coarse: share(coarseRight, pictures), fineGivenCoarse: share(fineRight, coarseRight),
                  endToEnd: share(fineRight, pictures) },
      chance: { coarse: chanceCoarse, fineGivenCoarse: chanceFine, endToEnd: chanceEnd },
      confusion,
      noCoarseAnswer: figures.slice(6 + COARSE_CLASSES * COARSE_CLASSES),
      coarseNames: names,
    };
  }

  function kernels() {
    const KERNELS = demo._web_kernel_count(), PIXELS = demo._web_kernel_side() ** 2;
    const at = demo._web_kernels();
    const all = demo.HEAPU8.slice(at, at + NETWORK_COUNT * KERNELS * PIXELS * 4);
    const networks = [];
    for (let network = 0; network < NETWORK_COUNT; ++network) {
      const list = [];
      for (let k = 0; k < KERNELS; ++k) {
        const start = ((network * KERNELS + k) * PIXELS) * 4;
        list.push(new Uint8ClampedArray(all.buffer, start, PIXELS * 4));
      }
      networks.push({ network, largest: demo._web_kernel_largest(network), kernels: list });
    }
    return networks;
  }

  // A file's records through the module's memory a piece at a time, in place: the page
  // holds the file, the module never a second whole copy of it.
  const PIECE_RECORDS = 1024;
  const RECORD_BYTES = demo._web_record_bytes();

  function eachPiece(bytes, visit) {
    const step = PIECE_RECORDS * RECORD_BYTES;
    for (let at = 0; at < bytes.length; at += step) {
      const piece = bytes.subarray(at, Math.min(bytes.length, at + step));
      const pointer = demo._web_conversion_piece(piece.length);  // memory may grow here
      demo.HEAPU8.set(piece, pointer);
      if (visit(piece, pointer, at / RECORD_BYTES) === false) return false;
    }
    return true;
  }

  function takeRecords(bytes, name) {
    demo.ccall('web_conversion_begin', null, ['string'], [name]);
    try {
      eachPiece(bytes, () => demo._web_count_piece());
      if (!demo._web_looks_unconverted()) return { converted: false, problem: '' };
      let problem = demo.UTF8ToString(demo._web_conversion_check(bytes.length));
      if (problem === '')
        eachPiece(bytes, (piece, pointer, first) => {
          problem = demo.UTF8ToString(demo._web_convert_piece(first));
          if (problem !== '') return false;
          piece.set(demo.HEAPU8.subarray(pointer, pointer + piece.length));
          return true;
        });
      return { converted: problem === '', problem };
    } finally {
      demo._web_conversion_end();
    }
  }

  async function pictureProblem(blob) {
    const HEAD_BYTES = 4 << 20;  // a JPEG's frame header follows its metadata segments
    const head = new Uint8Array(await blob.slice(0, Math.min(blob.size, HEAD_BYTES)).arrayBuffer());
    const pointer = demo._web_picture_head(head.length);  // memory may grow here
    demo.HEAPU8.set(head, pointer);
    return demo.UTF8ToString(demo._web_picture_problem(blob.size));
  }

  function paintWords(text) {
    demo.ccall('web_paint_words', null, ['string'], [text]);
  }

  // The module's own counts, which no script restates.
  const facts = { networks: NETWORK_COUNT, coarseNetwork: demo._web_coarse_network(),
                  coarseClasses: COARSE_CLASSES, recordBytes: demo._web_record_bytes() };

  const publishedLabel = (coarse, position) => demo._web_published_label(coarse, position);

  return { namePicture, fileWarnings, evaluate, kernels, paintWords, facts, takeRecords, pictureProblem,
           publishedLabel };
}
