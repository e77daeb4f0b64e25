#include "classifier/verdict.h"

#include <algorithm>
#include <cmath>

namespace {

// Output i × 100 in single precision for i < count, best first, ties in index order.
std::vector<RankedClass> ranked(const Network& network, int32_t count, int32_t top) {
  const Tensor& output = network.layers.back()->output;
  std::vector<RankedClass> classes;
  for (int32_t i = 0; i < count; ++i) classes.push_back({i, output.data[i] * 100.0f});
  std::stable_sort(classes.begin(), classes.end(), [](const RankedClass& a, const RankedClass& b) {
    return a.percent > b.percent || (!std::isnan(a.percent) && std::isnan(b.percent));
  });
  classes.resize(static_cast<std::size_t>(std::min(top, count)));
  return classes;
}

}  // namespace

bool is_unsure(const Verdict& verdict) {
  const ClassResult& r = verdict.result;
  if (r.coarse == -1 || r.fine == -1 || verdict.coarse.empty()) return true;
  // The ranking is stable, so its first is the class chosen; the table's entries 0..4 are
  // the fine network's by now.
  return !(verdict.coarse.front().percent >= UNSURE_BELOW_PERCENT) ||
         !(verdict.table[r.fine] >= UNSURE_BELOW_PERCENT);
}

Verdict classify_canvas(NetworkBank& bank, const Canvas& canvas, int32_t top) {
  Verdict verdict;
  verdict.result = classify_two_stage(bank, canvas, verdict.table);
  verdict.coarse = ranked(bank[COARSE_NETWORK], COARSE_CLASSES, top);
  if (verdict.result.coarse != -1) verdict.fine = ranked(bank[verdict.result.coarse], FINE_PER_COARSE, top);
  return verdict;
}
