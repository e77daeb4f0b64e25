#include "app/status_text.h"

#include <cstdio>

// Loading line with the network about to be trained (1-based) while training; once
// trained, "?" until a classification chose both classes, then the fine class's name and
// its percentage, ConfidenceTable entry fine_result.
void format_status(const AppState& state, const ConfidenceTable& table, char* text,
                   std::size_t size) {
  if (!state.trained) {
    std::snprintf(text, size, "Loading Training data %d of %d", state.trained_count + 1,
                  NETWORK_COUNT);
  } else {
    const ClassResult result{state.coarse_result, state.fine_result};
    std::snprintf(text, size, "results: %s", classification_text(result, table).c_str());
  }
}
