// cnn-data classify: names pictures from files, or training records, with a saved bank
// through the same canvas and two-stage classification as Tab and Enter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "classifier/classify.h"
#include "classifier/verdict.h"

constexpr int32_t CLASSIFY_DEFAULT_TOP = 3;

// One thing to classify: a picture file, or record `record` (from 0) of a training file.
struct ClassifyItem {
  std::filesystem::path file;
  int64_t record = -1;  // −1: `file` is a picture
};

struct ClassifyOptions {
  std::filesystem::path bank;
  std::vector<ClassifyItem> items;  // in command-line order
  int32_t top = CLASSIFY_DEFAULT_TOP;
  bool json = false;
  std::filesystem::path maps_dir;  // each item's feature maps drawn here; empty: none
  std::string program = "cnn-data";  // the name the messages go by
};

// The picture of item n (from 1, in command-line order) in the maps folder.
std::string maps_file_name(std::size_t n);

// The canvas of one item: the picture decoded and scaled, or the record as Tab puts it,
// with the record's labels.
struct ItemCanvas {
  Canvas canvas;
  int32_t true_coarse = -1, true_fine = -1;  // a record's labels; −1 for a picture
};

// Throws std::runtime_error naming the file when it cannot be read or decoded.
ItemCanvas canvas_of(const ClassifyItem& item);

// Classifies every item; one that fails is reported on `err` and the others still run.
// With a maps folder (checked first), each item named also gets maps_picture's drawing of
// what both networks made of it, as maps_file_name(its position). Returns 1 when any
// failed, else 0. A bank that cannot be loaded, or a maps folder that cannot take the
// pictures, throws.
int run_classify(const ClassifyOptions& options, std::ostream& out, std::ostream& err);
