#include <cstdio>

#include "app/handler.h"
#include "classifier/label_table.h"

// Loading line with the network about to be trained (1-based) while training; once
// trained, "?" until a classification chose both classes, then the fine class's name and
// its percentage, ConfidenceTable entry fine_result.
void format_status(const AppState& state, const ConfidenceTable& table, char* text,
                   std::size_t size) {
  if (!state.trained) {
    std::snprintf(text, size, "Loading Training data %d of %d", state.trained_count + 1,
                  NETWORK_COUNT);
  } else if (state.coarse_result == -1 || state.fine_result == -1) {
    std::snprintf(text, size, "results: ? 0.0 confidence");
  } else {
    std::snprintf(text, size, "results: %s %3.1f confidence",
                  label_name(state.coarse_result, state.fine_result),
                  static_cast<double>(table[state.fine_result]));
  }
}
