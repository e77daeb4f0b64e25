/*
 * Builds the Markdown text of an evaluation by joining strings, without reading or writing a file.
 * evaluation_report puts the summary, the class table and the confusions in that order, and adds
 * the pictures section only when the context has a confusion link. The sections share no state:
 * each takes its counts from the Evaluation, or names and links from the ReportContext, and works
 * out its own totals. Shares go through percent_of and means through mean_percent, so an empty
 * group prints "-" instead of a division by zero.
 */
#include "tools/eval_report.h"

#include <algorithm>
#include <cstdio>

#include "dataset/labels.h"
#include "figures/mistake_sheet.h"
#include "io/counted.h"

namespace {

// Text beyond 511 characters is cut by snprintf, so only numbers and short phrases go through
// here; file names are joined with + and keep their full length. The values must match the
// conversions in `format`, hence the double arguments for %.1f and %.0f.
std::string formatted(const char* format, auto... values) {
  char text[512];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string count_text(int64_t n) { return std::to_string(n); }

// One cell of the confusion matrix: `true_class` is its row, `named` its column.
struct Confusion {
  int32_t true_class, named;
  int64_t count;
};

// Off-diagonal cells with a count, most frequent first, ties by row then column.
std::vector<Confusion> confusions_by_count(const Evaluation& e) {
  std::vector<Confusion> all;
  // The scan runs row by row, and the stable sort below keeps that order among equal counts: cells
  // (2, 5) and (3, 1) with 4 pictures each are listed in that order.
  for (int32_t t = 0; t < COARSE_CLASSES; ++t)
    for (int32_t p = 0; p < COARSE_CLASSES; ++p)
      if (t != p && e.confusion[t][p] != 0) all.push_back({t, p, e.confusion[t][p]});
  // The comparison must stay a strict >: with >= two equal cells would each come before the other,
  // which the sort does not allow.
  std::stable_sort(all.begin(), all.end(),
                   [](const Confusion& a, const Confusion& b) { return a.count > b.count; });
  return all;
}

int64_t total_of(const std::array<int64_t, COARSE_CLASSES>& counts) {
  int64_t total = 0;
  for (int64_t n : counts) total += n;
  return total;
}

// Mean of `sum` over `count` pictures, "-" for none.
std::string mean_percent(double sum, int64_t count) {
  // The confidences are summed in percent already, so there is no factor of 100 here: a sum of
  // 1800 over 20 pictures gives "90.0 %".
  return count == 0 ? std::string("-") : formatted("%.1f %%", sum / static_cast<double>(count));
}

// The last two table rows share the count fine_right and differ in what they divide it by. With
// 200 pictures, 100 of them right in the coarse class and 40 in the fine class too, the rows show
// 50.0 %, 40.0 % (40 of 100) and 20.0 % (40 of 200).
std::string summary_section(const Evaluation& e, const ReportContext& c) {
  const int64_t coarse_right = coarse_right_total(e), fine_right = fine_right_total(e);
  std::string text = "# Evaluation of the two-stage classifier\n\n";
  // A bank name selects the sentence about loading; the training file's name, its record count,
  // the jobs and the seconds are then left out of the text.
  if (c.bank_name.empty())
    text += "The 21 networks were trained on `" + c.train_name + "` (" +
            counted(c.train_records, "record") + "; " + std::to_string(c.jobs) +
            (c.jobs == 1 ? " network" : " networks") +
            formatted(" at once, %.0f s), as the program trains them. ", c.training_seconds);
  else
    text += "The 21 networks were loaded from the bank file `" + c.bank_name + "`. ";
  text +=
      (e.pictures == 1 ? std::string("The 1 picture") : "Each of the " + counted(e.pictures, "picture")) +
      " of `" + c.test_name +
      "` then went through the canvas and the two-stage classification as Tab and Enter "
      "put it there.\n\n";
  text += "| question | right | of | accuracy | chance |\n";
  text += "|---|---:|---:|---:|---:|\n";
  text += "| coarse class (20 classes) | " + count_text(coarse_right) + " | " +
          count_text(e.pictures) + " | " + percent_of(coarse_right, e.pictures) + " | " +
          chance_of(COARSE_CLASSES) + " |\n";
  text += "| fine class, given the right coarse class (5 classes) | " + count_text(fine_right) +
          " | " + count_text(coarse_right) + " | " + percent_of(fine_right, coarse_right) + " | " +
          chance_of(FINE_PER_COARSE) + " |\n";
  text += "| fine class, end to end (100 classes) | " + count_text(fine_right) + " | " +
          count_text(e.pictures) + " | " + percent_of(fine_right, e.pictures) + " | " +
          chance_of(COARSE_CLASSES * FINE_PER_COARSE) + " |\n\n";
  text += "Chance is what naming a class at random scores.\n\n";

  // Everything not right to the fine class counts as wrong, including pictures that got no answer,
  // so the right and wrong groups below add up to all the pictures.
  const int64_t wrong = e.pictures - fine_right;
  const int64_t no_coarse = total_of(e.no_coarse_answer);
  int64_t no_fine = 0;
  // Each comparison adds 0 or 1. The test on predicted_coarse keeps out pictures whose coarse
  // stage chose nothing, so they are not counted a second time beside no_coarse.
  for (const Mistake& m : e.mistakes) no_fine += m.predicted_coarse != -1 && m.predicted_fine == -1;
  text +=
      "Mean confidence, the fine network's output for the class it named, as the window shows "
      "it:\n\n";
  text += "- right answers: " + mean_percent(e.confidence_right, fine_right) + " over " +
          counted(fine_right, "picture") + "\n";
  text += "- wrong answers: " + mean_percent(e.confidence_wrong, wrong) + " over " +
          counted(wrong, "picture") +
          " (a picture whose fine stage did not run or chose nothing counts as 0 %)\n\n";
  text += "Pictures where no coarse class was chosen: " + count_text(no_coarse) +
          "; where the fine network chose no class: " + count_text(no_fine) + ".\n\n";
  return text;
}

// Fine accuracy is taken over coarse_right, not over the pictures of the class, so a class never
// named rightly shows "-" there rather than 0.0 %.
std::string class_table(const Evaluation& e) {
  std::string text = "## Per coarse class\n\n";
  text +=
      "| class | name | pictures | coarse right | coarse accuracy | fine right | fine accuracy "
      "within it | no coarse class chosen |\n";
  text += "|---:|---|---:|---:|---:|---:|---:|---:|\n";
  for (int32_t c = 0; c < COARSE_CLASSES; ++c)
    text += "| " + std::to_string(c) + " | " + coarse_name(c) + " | " + count_text(e.per_class[c]) +
            " | " + count_text(e.coarse_right[c]) + " | " +
            percent_of(e.coarse_right[c], e.per_class[c]) + " | " + count_text(e.fine_right[c]) +
            " | " + percent_of(e.fine_right[c], e.coarse_right[c]) + " | " +
            count_text(e.no_coarse_answer[c]) + " |\n";
  // The last row divides totals and does not average the rows above: 9 right of 10 and 10 right of
  // 90 give 19.0 %, where the mean of the two rows would be about 50 %.
  const int64_t coarse_right = coarse_right_total(e), fine_right = fine_right_total(e);
  text += "| | all | " + count_text(e.pictures) + " | " + count_text(coarse_right) + " | " +
          percent_of(coarse_right, e.pictures) + " | " + count_text(fine_right) + " | " +
          percent_of(fine_right, coarse_right) + " | " + count_text(total_of(e.no_coarse_answer)) +
          " |\n\n";
  text +=
      "Fine accuracy within a class: of its pictures whose coarse class was right, the share "
      "whose fine class was right too.\n\n";
  return text;
}

std::string confusion_section(const Evaluation& e) {
  const std::vector<Confusion> confusions = confusions_by_count(e);
  std::string text = "## Most frequent confusions\n\n";
  // Returning here avoids a table with a heading and no rows. Pictures without any coarse answer
  // do not prevent this sentence, since they were not given a wrong class.
  if (confusions.empty()) return text + "No picture was given a wrong coarse class.\n\n";
  text += "| true class | named as | pictures | share of the true class |\n";
  text += "|---|---|---:|---:|\n";
  // Both bounds are needed: the list may hold fewer than REPORT_CONFUSIONS cells, and is then
  // printed whole.
  for (std::size_t k = 0; k < confusions.size() && k < REPORT_CONFUSIONS; ++k) {
    const Confusion& c = confusions[k];
    text += "| " + std::to_string(c.true_class) + " " + coarse_name(c.true_class) + " | " +
            std::to_string(c.named) + " " + coarse_name(c.named) + " | " + count_text(c.count) +
            " | " + percent_of(c.count, e.per_class[c.true_class]) + " |\n";
  }
  return text + "\n";
}

// The rows of the mistakes picture, as a table.
std::string mistakes_text(const ReportContext& c) {
  if (c.shown_mistakes.empty()) return "No test picture was named wrongly.\n\n";
  std::string text = "The " + std::to_string(c.shown_mistakes.size()) +
          " wrong answers given with the highest confidence, one a row: the test picture, then "
          "the first training picture of its true class, then the first training picture of "
          "the class it was named as (grey when there is none). Row by row:\n\n";
  text += "| row | test record | true class | named as | confidence |\n";
  text += "|---:|---:|---|---|---:|\n";
  // The order of shown_mistakes is kept, since the reader matches line k + 1 to the same row of
  // the picture. Rows are numbered from 1, while the record number is printed as stored.
  for (std::size_t k = 0; k < c.shown_mistakes.size(); ++k) {
    const Mistake& m = c.shown_mistakes[k];
    text += "| " + std::to_string(k + 1) + " | " + std::to_string(m.record) + " | " +
            class_text(m.coarse, m.fine) + " | " +
            class_text(m.predicted_coarse, m.predicted_fine) + " | " +
            (m.predicted_fine == -1 ? std::string("-")
                                    : formatted("%.1f %%", static_cast<double>(m.confidence))) +
            " |\n";
  }
  return text + "\n";
}

// The captions spell out the layout, colours and scale of the drawings, so a change to how a
// figure is drawn needs the same change in its text here.
std::string pictures_section(const ReportContext& c) {
  std::string text = "## Pictures\n\n";
  text += "![coarse confusion matrix](" + c.confusion_link + ")\n\n";
  text +=
      "The coarse confusion matrix: a row for each true coarse class, 0 to 19 from the top, "
      "and a column for each class named, 0 to 19 from the left. Each cell holds the share "
      "of the row's pictures named as its column, in percent, coloured from pale yellow "
      "through orange to dark red at 100 % (the scale on the right); an empty cell is "
      "white, and the outlined diagonal cells are the right answers. A row with pictures "
      "where no coarse class was chosen adds up to less than 100 %; a class without test "
      "pictures is grey.\n\n";
  text += "![wrongly named pictures](" + c.mistakes_link + ")\n\n";
  text += mistakes_text(c);
  text += "![learned kernels](" + c.kernels_link + ")\n\n";
  // By the formula in this caption a weight of 0 gives 128, -M gives 0.5 and -M / 2 gives 64.25.
  text +=
      "The 8 convolution kernels each network learned, a row per network: the coarse network "
      "first, then the fine network of each coarse class. Each kernel is 5 × 5 squares, one per "
      "weight position; a square's red, green and blue show its weights on the red, green and "
      "blue input planes, 128 + 127.5 × weight / M per channel, where M is the largest weight "
      "magnitude of the row's network, printed at the row's end. Mid grey is 0.\n\n";
  if (c.training_error_link.empty()) return text;  // a loaded bank has no progress figures
  text += "![training error](" + c.training_error_link + ")\n\n";
  text +=
      "Each network's mean error since its first step, the figure of its progress lines, "
      "against the steps it has taken: the coarse network in the upper panel, the 20 fine "
      "networks in the lower one, one colour per coarse class. Both panels have the same "
      "axes.\n\n";
  return text;
}

}  // namespace

// The division is done in double, as integers would truncate the share to 0 or 1: 7 of 17 gives
// 41.176..., printed as "41.2 %".
std::string percent_of(int64_t right, int64_t total) {
  if (total == 0) return "-";
  return formatted("%.1f %%", 100.0 * static_cast<double>(right) / static_cast<double>(total));
}

// One right answer in `classes` guesses: 20 classes give "5.0 %", 5 give "20.0 %" and 100 give
// "1.0 %".
std::string chance_of(int32_t classes) { return percent_of(1, classes); }

// The confusion link alone decides on the pictures section, so a caller that sets it must set the
// mistakes and kernels links as well; only the training error link may stay empty.
std::string evaluation_report(const Evaluation& e, const ReportContext& c) {
  std::string text = summary_section(e, c) + class_table(e) + confusion_section(e);
  if (!c.confusion_link.empty()) text += pictures_section(c);
  return text;
}
