/*
 * Flattens the nested reports into a single CSV string, one row per report.
 */
#include "tools/report_figures.h"

#include <cstdio>

std::string report_figures_csv(const TrainingReports& reports) {
  std::string text = "network,step,error,recent_error,recent_right,done\n";
  for (const std::vector<ProgressReport>& network : reports)
    for (const ProgressReport& r : network) {
      // Ample room: with 32-bit integers and float errors a row takes at most about 70 characters.
      char line[128];
      std::snprintf(line, sizeof line, "%d,%d,%.9g,%.9g,%d,%d\n", r.network, r.step,
                    static_cast<double>(r.error), static_cast<double>(r.recent_error),
                    r.recent_right, r.done ? 1 : 0);
      text += line;
    }
  return text;
}
