#include "app/key_notes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>

#include "classifier/classify.h"
#include "dataset/labels.h"

namespace {

constexpr int32_t SHOWN_OUTPUTS = 3;

// Output i of the network's last run as the confidence table holds it: × 100 in single
// precision.
float percent_of(const Network& network, int32_t i) {
  return network.layers.back()->output.data[i] * 100.0f;
}

// "NAME P, NAME P, NAME P": the highest outputs first, the lower index first on a tie.
template <class NameOf>
std::string top_outputs(const Network& network, int32_t outputs, NameOf name_of) {
  std::array<int32_t, COARSE_CLASSES> order{};
  std::iota(order.begin(), order.begin() + outputs, 0);
  std::stable_sort(order.begin(), order.begin() + outputs, [&](int32_t a, int32_t b) {
    return percent_of(network, a) > percent_of(network, b);
  });
  std::string text;
  for (int32_t k = 0; k < std::min(SHOWN_OUTPUTS, outputs); ++k) {
    char value[32];
    std::snprintf(value, sizeof value, " %3.1f", static_cast<double>(percent_of(network, order[k])));
    text.append(k == 0 ? "" : ", ").append(name_of(order[k])).append(value);
  }
  return text;
}

}  // namespace

std::string key_hint() {
  return "keys: Tab shows a random training picture, Enter names it (its class on the status "
         "line, the networks' top three here), Space clears it at the next repaint; closing "
         "the window ends the program; " +
         std::string(FIGURES_NOTE);
}

// Labels out of range come from a file that was not converted; they are shown as numbers.
std::string tab_note(const ShownPicture& shown, const std::filesystem::path& file) {
  if (shown.record < 0) return "Tab: " + file.string() + " holds no picture to show";
  std::string text = "Tab: record " + std::to_string(shown.record) + " of " +
                     std::to_string(shown.records) + ", true class ";
  if (shown.coarse >= COARSE_CLASSES || shown.fine >= FINE_PER_COARSE)
    return text + "unknown: labels " + std::to_string(shown.coarse) + " and " +
           std::to_string(shown.fine) + " are out of range";
  return text + coarse_name(shown.coarse) + " / " + label_name(shown.coarse, shown.fine);
}

std::string enter_note(const NetworkBank& bank, const ClassResult& result) {
  std::string text = "Enter: coarse " + top_outputs(bank[COARSE_NETWORK], COARSE_CLASSES,
                                                    [](int32_t c) { return coarse_name(c); });
  if (result.coarse == -1) return text + "; no coarse class chosen, so no fine stage";
  const int32_t coarse = result.coarse;
  text += "; fine " + top_outputs(bank[coarse], FINE_PER_COARSE,
                                  [coarse](int32_t f) { return label_name(coarse, f); });
  if (result.fine == -1) text += "; no fine class chosen";
  return text;
}
