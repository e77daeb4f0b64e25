/*
 * Picks the wrong answers given with the most confidence and draws them as rows of three pictures
 * with text beside them. The caller passes the list from surest_mistakes to mistake_sheet, which
 * measures every line before it makes the image, since the width depends on the text. Each row
 * takes its test picture directly by record number and looks up the two class pictures with
 * first_record_of. A class of −1 means that a stage chose nothing, and the text and the pictures
 * both allow for it.
 */
#include "figures/mistake_sheet.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "dataset/labels.h"
#include "draw/image_drawing.h"
#include "draw/shapes.h"
#include "draw/text.h"
#include "figures/record_picture.h"

namespace {

constexpr int32_t MARGIN = 12;
// Three picture columns of 64 + 6 pixels between two margins: 12 + 210 + 12 = 234.
constexpr int32_t TEXT_LEFT = MARGIN + 3 * (MISTAKE_CELL + MISTAKE_GAP) + MARGIN;

int32_t line_pitch() { return text_line_height(MISTAKE_TEXT_SIZE) + 4; }
int32_t rows_top() { return MARGIN + 2 * line_pitch() + MARGIN; }

int32_t width_of(const std::string& text) { return text_width(text, MISTAKE_TEXT_SIZE); }

void write_line(cairo_t* cr, int32_t left, int32_t top, const std::string& text) {
  draw_text(cr, left, top, text, {.size = MISTAKE_TEXT_SIZE});
}

// The confidence is already in percent and is not scaled here; 87.25 is a value of 87.25 %, not a
// share.
std::string percent_text(float confidence) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", static_cast<double>(confidence));
  return text;
}

// The three text lines beside a row's pictures.
std::vector<std::string> row_lines(const Mistake& m) {
  std::string named = "named: " + class_text(m.predicted_coarse, m.predicted_fine);
  // Without a fine class the confidence is left out.
  if (m.predicted_fine != -1) named += ", " + percent_text(m.confidence);
  // Holds only for wrong answers: when the coarse class is right, the fault must lie in the fine
  // one.
  const char* verdict = m.predicted_coarse == m.coarse ? "coarse class right, fine class wrong"
                                                       : "coarse class wrong";
  return {"test record " + std::to_string(m.record) + ": " + class_text(m.coarse, m.fine), named,
          verdict};
}

// The picture of the first record of (coarse, fine) in `records`, or a grey cell.
void draw_class_picture(cairo_t* cr, int32_t left, int32_t top, const std::vector<uint8_t>& records,
                        int32_t coarse, int32_t fine) {
  // A stage without an answer skips the search, and a class with no record comes back as −1 too,
  // so both end as the grey cell.
  const int64_t record = coarse == -1 || fine == -1 ? -1 : first_record_of(records, coarse, fine);
  if (record == -1)
    fill_box(cr, left, top, MISTAKE_CELL, MISTAKE_CELL, MISTAKE_NO_PICTURE);
  else
    draw_record_picture(cr, left, top, records.data() + record * RECORD_BYTES, MISTAKE_SCALE);
}

}  // namespace

std::vector<Mistake> surest_mistakes(const Evaluation& e, int32_t count) {
  // Works on a copy, so the evaluation keeps its mistakes in their own order. The stable sort with
  // a strict comparison is what keeps ties in that order.
  std::vector<Mistake> sorted = e.mistakes;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Mistake& a, const Mistake& b) { return a.confidence > b.confidence; });
  // The test keeps resize from lengthening a short list with blank entries. `count` must not be
  // negative, as the cast would turn it into a huge number.
  if (sorted.size() > static_cast<std::size_t>(count))
    sorted.resize(static_cast<std::size_t>(count));
  return sorted;
}

// Columns 0, 1 and 2 start at 12, 82 and 152.
int32_t mistake_picture_x(int32_t column) { return MARGIN + column * (MISTAKE_CELL + MISTAKE_GAP); }

int32_t mistake_row_y(int32_t row) { return rows_top() + row * (MISTAKE_CELL + MISTAKE_GAP); }

// Scans from the start and returns a record number, not a byte offset. A record begins with its
// coarse label, followed by the fine label within that class; the division leaves out an
// incomplete record at the end.
int64_t first_record_of(const std::vector<uint8_t>& records, int32_t coarse, int32_t fine) {
  const int64_t count = static_cast<int64_t>(records.size()) / RECORD_BYTES;
  for (int64_t r = 0; r < count; ++r)
    if (records[r * RECORD_BYTES] == coarse && records[r * RECORD_BYTES + 1] == fine) return r;
  return -1;
}

std::string class_text(int32_t coarse, int32_t fine) {
  // Tested first, because both names below are looked up by the coarse class.
  if (coarse == -1) return "no coarse class";
  return std::string(coarse_name(coarse)) + " / " +
         (fine == -1 ? std::string("no fine class") : std::string(label_name(coarse, fine)));
}

std::string mistake_legend(ClassPicturesFrom from) {
  switch (from) {
    case ClassPicturesFrom::Training:
      return "each row: test picture | a training picture of its true class | of the class named";
    case ClassPicturesFrom::Test:
      return "each row: test picture | a test picture of its true class | of the class named";
  }
  return "";
}

// As wide as the longest text line; a row per mistake below two lines of heading.
Image mistake_sheet(const std::vector<Mistake>& shown, const std::vector<uint8_t>& test,
                    const std::vector<uint8_t>& train, ClassPicturesFrom from) {
  // The number in the heading is that of the rows shown, not of all the mistakes in the
  // evaluation.
  const std::string heading = shown.empty() ? std::string("No test picture was named wrongly")
                                            : "Wrongly named test pictures: the " +
                                                  std::to_string(shown.size()) +
                                                  " named with the highest confidence";
  const std::string legend = mistake_legend(from);
  // Starts from the two heading lines and widens for the row texts. row_lines supplies the same
  // strings again when the rows are drawn, so what was measured is what is written.
  int32_t width = std::max(width_of(heading), width_of(legend)) + 2 * MARGIN;
  for (const Mistake& m : shown)
    for (const std::string& line : row_lines(m))
      width = std::max(width, TEXT_LEFT + width_of(line) + MARGIN);
  const int32_t rows = static_cast<int32_t>(shown.size());
  // mistake_row_y(rows) is the top of the row after the last, so its gap is replaced by the
  // margin; with no mistakes, just the heading lines remain.
  Image image = make_image(width, mistake_row_y(rows) + MARGIN - MISTAKE_GAP, MISTAKE_BACKGROUND);
  {
    const ImageDrawing cr = draw_into(image);
    write_line(cr.get(), MARGIN, MARGIN, heading);
    write_line(cr.get(), MARGIN, MARGIN + line_pitch(), legend);
    for (int32_t row = 0; row < rows; ++row) {
      const Mistake& m = shown[static_cast<std::size_t>(row)];
      const int32_t top = mistake_row_y(row);
      // The record number counts from the start of `test`, so `shown` must stem from an evaluation
      // of these very records.
      draw_record_picture(cr.get(), mistake_picture_x(0), top,
                          test.data() + m.record * RECORD_BYTES, MISTAKE_SCALE);
      draw_class_picture(cr.get(), mistake_picture_x(1), top, train, m.coarse, m.fine);
      draw_class_picture(cr.get(), mistake_picture_x(2), top, train, m.predicted_coarse,
                         m.predicted_fine);
      const std::vector<std::string> lines = row_lines(m);
      for (std::size_t k = 0; k < lines.size(); ++k)
        write_line(cr.get(), TEXT_LEFT, top + 4 + static_cast<int32_t>(k) * line_pitch(), lines[k]);
    }
  }  // drawn once the context is gone
  return image;
}
