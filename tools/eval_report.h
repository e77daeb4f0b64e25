// The Markdown report of an evaluation: the three accuracies beside their chance levels,
// the table per coarse class, the confidence of right and wrong answers, the most frequent
// confusions and, when they were drawn, the two pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classifier/evaluation.h"

struct ReportContext {
  std::string train_name, test_name;  // as the user gave them
  std::string bank_name;              // the bank file loaded instead of training; empty: none
  int64_t train_records = 0;
  int32_t jobs = 1;  // networks trained at once
  double training_seconds = 0.0;
  std::string confusion_link;           // the pictures as the report links them; empty when
  std::string mistakes_link;            // they were not drawn
  std::string kernels_link;
  std::string training_error_link;      // empty too for a bank loaded from its file
  std::vector<Mistake> shown_mistakes;  // the rows of the mistakes picture, in order
};

constexpr int32_t REPORT_CONFUSIONS = 10;  // most frequent confusions listed, at most

// right / total as "41.2 %" (one decimal), "-" when total is 0.
std::string percent_of(int64_t right, int64_t total);

// The share that guessing uniformly among `classes` classes gets right, as percent_of does.
std::string chance_of(int32_t classes);

std::string evaluation_report(const Evaluation& evaluation, const ReportContext& context);
