// A visitor's own picture named on the page as cnn-data classify names a decoded file, and
// the class names the page shows beside it.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/web_page.h"
#include "classifier/verdict.h"
#include "dataset/labels.h"
#include "picture/picture_header.h"
#include "picture/picture_scale.h"

namespace {

RgbaPicture own_picture;  // the page's picture, until it is named
std::vector<double> picture_figures;
std::vector<uint8_t> picture_head;  // a picture file's first bytes, until they are checked
std::string head_problem;

// Figures of a ranked stage: how many, then class and percent of each, best first.
void append_ranked(std::vector<double>& figures, const std::vector<RankedClass>& classes) {
  figures.push_back(static_cast<double>(classes.size()));
  for (const RankedClass& c : classes) {
    figures.push_back(c.index);
    figures.push_back(c.percent);
  }
}

}  // namespace

extern "C" {

// Where the page copies a picture file's first `size` bytes for web_picture_problem.
EMSCRIPTEN_KEEPALIVE uint8_t* web_picture_head(int32_t size) {
  picture_head.assign(static_cast<std::size_t>(size), 0);
  return picture_head.data();
}

// What classify says of the picture file of `file_bytes` bytes whose first bytes the page
// gave, before anything is decoded: "" when it may be decoded, else the reason. The bytes
// are let go.
EMSCRIPTEN_KEEPALIVE const char* web_picture_problem(double file_bytes) {
  head_problem = picture_header_problem(static_cast<uint64_t>(file_bytes), picture_head);
  picture_head = {};
  return head_problem.c_str();
}

// Where the page copies a picture of width × height pixels, four bytes each (red, green,
// blue, alpha, rows from the top, not premultiplied), for web_name_picture.
EMSCRIPTEN_KEEPALIVE uint8_t* web_picture_pixels(int32_t width, int32_t height) {
  own_picture.width = width;
  own_picture.height = height;
  own_picture.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  return own_picture.rgba.data();
}

// The picture made into the screen's canvas as cnn-data classify makes a decoded file
// (transparency over white, the project's scaling to 32 × 32), then named as Enter names
// the canvas (its note and status line included: the log shows what cnn-demo would print
// for Enter on that canvas), and painted. Returns its figures, as classify --top 5 --json
// gives them: the coarse class and fine class chosen (−1: none), the coarse network's count
// of ranked classes then class and percent of each, best first, then the same for the
// chosen coarse class's fine network (a count of 0 when none). Nothing is done before the
// networks are trained: a count of 0 and classes −1.
EMSCRIPTEN_KEEPALIVE const double* web_name_picture() {
  constexpr int32_t TOP = 5;
  App& app = page_app();
  picture_figures.assign({-1, -1});
  if (!app.state.trained) {
    picture_figures.insert(picture_figures.end(), {0, 0});
    return picture_figures.data();
  }
  clear_canvas(app.state.canvas);
  picture_to_canvas(own_picture, app.state.canvas);
  app.state.shown = {};  // no training record now, so no true class
  own_picture = {};
  const Verdict verdict = classify_canvas(app.bank, app.state.canvas, TOP);
  picture_figures = {static_cast<double>(verdict.result.coarse),
                     static_cast<double>(verdict.result.fine)};
  append_ranked(picture_figures, verdict.coarse);
  append_ranked(picture_figures, verdict.fine);
  handle_message(app, {MessageKind::KeyDown, Key::Enter});
  paint_if_invalidated();
  return picture_figures.data();
}

// The name of coarse class `coarse` (fine −1) or of fine class `fine` of it.
EMSCRIPTEN_KEEPALIVE const char* web_class_name(int32_t coarse, int32_t fine) {
  return fine < 0 ? coarse_name(coarse) : label_name(coarse, fine);
}

// The published CIFAR-100 fine label (0..99) of fine class `fine` of coarse class `coarse`,
// as classify --json's fine_label; −1 for none.
EMSCRIPTEN_KEEPALIVE int32_t web_published_label(int32_t coarse, int32_t fine) {
  return published_label(coarse, fine);
}

}  // extern "C"
