/*
 * Draws the first-layer kernels of every network in a bank as a table under a legend.
 * kernels_picture first measures the texts to fix the image's size, then opens a drawing on it,
 * adds the legend and calls draw_row once per network. A row looks up its convolution, takes one
 * scale for all its kernels and has each small kernel image enlarged onto the sheet. Sizes and
 * drawing both go through kernel_x and kernel_y, so a change of layout there reaches both.
 */
#include "figures/kernel_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "dataset/labels.h"
#include "draw/image_drawing.h"
#include "draw/scaled_picture.h"
#include "draw/shapes.h"
#include "draw/text.h"
#include "net/conv.h"

namespace {

constexpr int32_t MARGIN = 12;
constexpr int32_t COARSE_GAP = 3 * KERNEL_GAP;  // sets the coarse row apart from the fine ones
constexpr int32_t RAMP_WIDTH = 256;
constexpr int32_t RAMP_HEIGHT = 14;
constexpr Rgb RULE = {160, 160, 160};

TextStyle ink(TextAlign align = TextAlign::Left) { return {.size = KERNEL_TEXT_SIZE, .align = align}; }

int32_t line_pitch() { return text_line_height(KERNEL_TEXT_SIZE) + 6; }

// Measured over all the networks, not just the row being drawn, so that the kernels of every row
// start at the same x.
int32_t names_width() {
  int32_t widest = 0;
  for (int32_t index = 0; index < NETWORK_COUNT; ++index)
    widest = std::max(widest, text_width(network_name(index), KERNEL_TEXT_SIZE));
  return widest;
}

// Three lines of heading, then the colour ramp and its labels.
int32_t rows_top() { return MARGIN + 3 * line_pitch() + RAMP_HEIGHT + line_pitch() + MARGIN; }

// The kind is tested before the cast, which checks nothing itself. The pointer is borrowed from
// the network; null means there is no leading convolution, and draw_row then writes a note in
// place of the kernels.
const ConvLayer* conv_of(const Network& network) {
  if (network.layers.empty() || network.layers.front()->kind != LayerKind::Conv) return nullptr;
  return static_cast<const ConvLayer*>(network.layers.front().get());
}

// Kernel k of the network as a 5 × 5 picture: element (i, j, z) becomes channel z of pixel
// (i, j).
Image kernel_image(const ConvLayer& conv, int32_t k, float largest) {
  const Tensor& kernel = conv.kernels[static_cast<std::size_t>(k)];
  Image image = make_image(kernel.width, kernel.height);
  for (int32_t j = 0; j < kernel.height; ++j)
    for (int32_t i = 0; i < kernel.width; ++i) {
      // Pixels lie row by row: in a kernel 5 wide, element (2, 1) goes to pixel 1 * 5 + 2 = 7.
      image.pixels[static_cast<std::size_t>(j * kernel.width + i)] =
          pixel_value(kernel_colour(kernel, i, j, largest));
    }
  return image;
}

std::string weight_text(float largest) {
  char text[48];
  std::snprintf(text, sizeof text, "M = %.3g", static_cast<double>(largest));
  return text;
}

constexpr const char* HEADING[3] = {
    "Learned kernels: the 8 convolution kernels of every network, 5 x 5 weights each, one "
    "square per weight",
    "Colour of a square: its weights on the red, green and blue input planes as red, green "
    "and blue;",
    "each channel 128 + 127.5 x weight / M, where M is the row's largest |weight| (on the "
    "right): 0 is mid grey",
};

// The heading, and a ramp from −M to +M for one channel (drawn grey: all three alike).
void draw_legend(cairo_t* cr) {
  for (int32_t line = 0; line < 3; ++line)
    draw_text(cr, MARGIN, MARGIN + line * line_pitch(), HEADING[line], ink());
  const int32_t top = MARGIN + 3 * line_pitch();
  for (int32_t x = 0; x < RAMP_WIDTH; ++x) {
    // Dividing by RAMP_WIDTH - 1 makes the last column reach exactly +1. With 256 columns, column
    // x gets grey x: column 0 is weight −1 and black, column 255 is +1 and white.
    const float weight = -1.0f + 2.0f * static_cast<float>(x) / (RAMP_WIDTH - 1);
    const uint8_t v = kernel_channel(weight, 1.0f);
    fill_box(cr, MARGIN + x, top, 1, RAMP_HEIGHT, {v, v, v});
  }
  outline_box(cr, MARGIN - 1, top - 1, RAMP_WIDTH + 2, RAMP_HEIGHT + 2, 1, RULE);
  const int32_t below = top + RAMP_HEIGHT + 2;
  draw_text(cr, MARGIN, below, "-M", ink());
  draw_text(cr, MARGIN + RAMP_WIDTH / 2, below, "0", ink(TextAlign::Centre));
  draw_text(cr, MARGIN + RAMP_WIDTH, below, "+M", ink(TextAlign::Right));
}

void draw_row(cairo_t* cr, const Network& network, int32_t index) {
  const int32_t top = kernel_y(kernel_row(index));
  const int32_t text_top = top + (KERNEL_CELL - text_line_height(KERNEL_TEXT_SIZE)) / 2;
  draw_text(cr, MARGIN, text_top, network_name(index), ink());
  const ConvLayer* conv = conv_of(network);
  if (conv == nullptr) {
    draw_text(cr, kernel_x(0), text_top, "not trained", ink());
    return;
  }
  const float largest = largest_kernel_weight(network);
  for (int32_t k = 0; k < static_cast<int32_t>(conv->kernels.size()); ++k)
    draw_scaled(cr, kernel_image(*conv, k, largest), kernel_x(k), top, KERNEL_SCALE);
  // Placed after the last kernel column whatever the row holds, so the weights of all rows line
  // up.
  draw_text(cr, kernel_x(CONV_KERNELS) + KERNEL_GAP, text_top, weight_text(largest), ink());
}

}  // namespace

// The rows are filled without a hole only while COARSE_NETWORK is the bank's last index, since
// every other network moves down by one.
int32_t kernel_row(int32_t index) { return index == COARSE_NETWORK ? 0 : index + 1; }

int32_t kernel_x(int32_t k) {
  return MARGIN + names_width() + MARGIN + k * (KERNEL_CELL + KERNEL_GAP);
}

// Row 0 starts at rows_top(), row 1 at 46 + 18 = 64 pixels below it, and each later row 46 further
// down.
int32_t kernel_y(int32_t row) {
  return rows_top() + row * (KERNEL_CELL + KERNEL_GAP) + (row > 0 ? COARSE_GAP : 0);
}

Image kernels_picture(const NetworkBank& bank) {
  // The sample stands for a wide weight label: %.3g still writes 0.000123 in full but turns
  // anything below 0.0001 into a form such as 1.23e-05, which is no longer. The minus sign is
  // spare room, as a largest magnitude is not negative.
  int32_t width = kernel_x(CONV_KERNELS) + KERNEL_GAP +
                  text_width(weight_text(-0.000123f), KERNEL_TEXT_SIZE) + MARGIN;
  for (const char* line : HEADING)
    width = std::max(width, MARGIN + text_width(line, KERNEL_TEXT_SIZE) + MARGIN);
  // kernel_y(NETWORK_COUNT) is where one more row would start, so the gap before it is taken off
  // again.
  Image image = make_image(width, kernel_y(NETWORK_COUNT) - KERNEL_GAP + MARGIN, KERNEL_BACKGROUND);
  {
    const ImageDrawing cr = draw_into(image);
    draw_legend(cr.get());
    // A rule halfway through the gap that sets the coarse row apart.
    fill_box(cr.get(), MARGIN, kernel_y(1) - (COARSE_GAP + KERNEL_GAP) / 2, width - 2 * MARGIN, 1,
             RULE);
    for (int32_t index = 0; index < NETWORK_COUNT; ++index) draw_row(cr.get(), bank[index], index);
  }  // drawn once the context is gone
  return image;
}
