// The module's look inside the networks for the picture on the screen (app/web_inside.cpp):
// the forward pass Enter runs, made again without the handler hearing of it, so nothing goes
// to the log. Every figure and every pixel is the module's; nothing here computes one.
//
// Interface (kept stable for web/demo.js and the tests):
//   const inside = insideModule(demo, facts);   facts: pageModule(demo).facts
//   inside.threshold   the module's threshold, in percent, under which an answer is unsure
//   inside.look()   null before the networks are trained, else
//     { coarseClass, fineClass,        the classes chosen (−1: none), as Enter chooses them
//       unsure, threshold,             whether a class chosen is under `threshold` percent
//                                      (or a stage chose none): the module's one threshold
//       trueCoarse, trueFine, record,  the Tab picture's true class and record; −1 each when
//                                      the screen holds no training record (the class −1
//                                      too when its labels are out of range)
//       coarseOutputs, fineOutputs,    every output of the coarse network (20) and of the
//                                      fine network of the class chosen (5; [] when none
//                                      ran), in percent, as classify --json gives them
//       stages: [coarse, fine] }       fine null when no fine network ran; each
//         { network, rectified, pooled, kernels, side: { rectified, pooled, kernel } }
//         rectified, pooled, kernels: 8 ImageData-ready Uint8ClampedArrays each, the maps
//         after the rectifier (28 × 28) and after the pooling (14 × 14) in the greys of
//         cnn-data classify --maps (black 0, white the network's largest rectified value),
//         and the kernels (5 × 5) in the colours of kernels.png.
'use strict';

function insideModule(demo, facts) {
  const KERNELS = demo._web_kernel_count();
  const side = { rectified: demo._web_map_side(false), pooled: demo._web_map_side(true),
                 kernel: demo._web_kernel_side() };
  const FINE_OUTPUTS = 5;

  function stage(index, network) {
    const at = demo._web_inside_pixels(index);
    if (at === 0) return null;
    const sizes = [side.rectified ** 2, side.pooled ** 2, side.kernel ** 2];
    const all = demo.HEAPU8.slice(at, at + KERNELS * 4 * sizes.reduce((a, b) => a + b, 0));
    const pictures = [];
    let offset = 0;
    for (const pixels of sizes) {
      const list = [];
      for (let k = 0; k < KERNELS; ++k, offset += pixels * 4)
        list.push(new Uint8ClampedArray(all.buffer, offset, pixels * 4));
      pictures.push(list);
    }
    const [rectified, pooled, kernels] = pictures;
    return { network, rectified, pooled, kernels, side };
  }

  function look() {
    const at = demo._web_look_inside() >> 3;
    if (at === 0) return null;
    const figures = Array.from(demo.HEAPF64.subarray(at, at + 7 + facts.coarseClasses + FINE_OUTPUTS));
    const [coarseClass, fineClass, unsure, threshold, trueCoarse, trueFine, record] = figures;
    const coarseOutputs = figures.slice(7, 7 + facts.coarseClasses);
    const fineOutputs = coarseClass < 0 ? [] : figures.slice(7 + facts.coarseClasses);
    const stages = [stage(0, facts.coarseNetwork), coarseClass < 0 ? null : stage(1, coarseClass)];
    return { coarseClass, fineClass, unsure: unsure === 1, threshold, trueCoarse, trueFine, record,
             coarseOutputs, fineOutputs, stages };
  }

  return { look, threshold: demo._web_unsure_below() };
}
