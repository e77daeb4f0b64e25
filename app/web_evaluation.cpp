// A file the visitor chose, checked as cnn-demo checks a training file before training, and
// a test file evaluated by the trained bank as cnn-data evaluate evaluates it.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/web_page.h"
#include "classifier/evaluation.h"
#include "dataset/training_file_warning.h"

namespace {

std::vector<uint8_t> chosen_file;  // a test file, or any file to warn about
std::string warnings_text;
std::vector<double> evaluation_figures;

}  // namespace

extern "C" {

// Where the page copies a file of `size` bytes for web_file_warnings or web_evaluate.
EMSCRIPTEN_KEEPALIVE uint8_t* web_chosen_file(int32_t size) {
  chosen_file.assign(static_cast<std::size_t>(size), 0);
  return chosen_file.data();
}

// The chosen file's warnings (training_file_warnings, naming it `name`, with the advice a
// visitor of the page can follow), one a line; empty
// when there is none. The training file is at /data/train.bin: `training` takes it instead
// of the chosen file.
EMSCRIPTEN_KEEPALIVE const char* web_file_warnings(bool training, const char* name) {
  warnings_text.clear();
  // The training file is read a piece at a time: the module's memory never shrinks, so a
  // copy of it here would stay for the page's life.
  const std::vector<std::string> warnings =
      training ? training_file_warnings_of(TRAINING_FILE, name, FileAdvice::Page)
               : training_file_warnings(name, chosen_file, FileAdvice::Page);
  for (const std::string& warning : warnings) warnings_text += warning + "\n";
  return warnings_text.c_str();
}

// The chosen test file's evaluation by the trained bank, with evaluate's own code, as
// cnn-data evaluate reports it. Figures: pictures, coarse right, fine right (end to end),
// then the chance levels in percent of the coarse, fine-given-coarse and end-to-end
// questions, then confusion[true][predicted] row by row (20 × 20), then the pictures of each
// true coarse class whose coarse stage chose nothing (20). Null when the bank is not yet
// trained or the file has warnings (web_file_warnings(false) says which): evaluate refuses
// such files too. The screen and the log are left as they were.
EMSCRIPTEN_KEEPALIVE const double* web_evaluate() {
  App& app = page_app();
  if (!app.state.trained || !training_file_warnings("", chosen_file).empty()) return nullptr;
  ConfidenceTable table{};
  const Evaluation e = evaluate(app.bank, chosen_file, table);
  evaluation_figures = {static_cast<double>(e.pictures), static_cast<double>(coarse_right_total(e)),
                        static_cast<double>(fine_right_total(e)), 100.0 / COARSE_CLASSES,
                        100.0 / FINE_PER_COARSE, 100.0 / (COARSE_CLASSES * FINE_PER_COARSE)};
  for (const auto& row : e.confusion)
    for (int64_t count : row) evaluation_figures.push_back(static_cast<double>(count));
  for (int64_t count : e.no_coarse_answer) evaluation_figures.push_back(static_cast<double>(count));
  return evaluation_figures.data();
}

}  // extern "C"
