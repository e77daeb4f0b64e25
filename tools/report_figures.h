// The figures of every progress report of a training, as `train --report-figures` writes
// them, so other programs (the page's tests) can check their own reports against them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "classifier/bank.h"
#include "classifier/training/progress.h"

// Each network's reports in the order it made them.
using TrainingReports = std::array<std::vector<ProgressReport>, NETWORK_COUNT>;

// A CSV text: the header "network,step,error,recent_error,recent_right,done", then a line
// per report, network 0's first; the errors with nine significant digits, so each reads back
// as the very float reported, done as 0 or 1.
std::string report_figures_csv(const TrainingReports& reports);
