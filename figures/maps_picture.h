// What the two networks made of one picture, as `cnn-data classify --maps` draws it: the
// canvas, then for the coarse network and for the fine network of the coarse class chosen,
// each of the 8 kernels beside its map after the rectifier and after the pooling
// (map_colours.h), and every output of the network as a labelled bar.
#pragma once

#include <cstdint>
#include <string_view>

#include "classifier/bank.h"
#include "classifier/verdict.h"
#include "dataset/canvas.h"
#include "draw/image.h"

constexpr int32_t MAP_KERNEL_SCALE = 8;     // a 5 × 5 kernel at 40 pixels
constexpr int32_t MAP_RECTIFIED_SCALE = 4;  // a 28 × 28 map at 112
constexpr int32_t MAP_POOLED_SCALE = 8;     // a 14 × 14 map at 112
constexpr double MAP_TEXT_SIZE = 13.0;

enum class MapColumn : int32_t { Kernel = 0, Rectified = 1, Pooled = 2 };

// Top left corner of kernel or map k (0..7) in `column` of the coarse network's part (stage
// 0) or the fine network's (stage 1).
int32_t maps_x(int32_t stage, MapColumn column);
int32_t maps_y(int32_t k);

// `bank` has just named `canvas` (classify_canvas gave `verdict`), so its networks' layers
// hold that forward pass. `title` heads the picture (the item's name).
Image maps_picture(const NetworkBank& bank, const Canvas& canvas, const Verdict& verdict,
                   std::string_view title);
