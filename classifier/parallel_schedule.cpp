#include "classifier/parallel_schedule.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "classifier/ordered_output.h"
#include "host/usable_cores.h"

namespace {

// Networks in the order workers take them: the coarse network has the most samples and
// the most outputs, so it starts first and does not become the tail of the schedule.
constexpr std::array<int32_t, NETWORK_COUNT> CLAIM_ORDER = {20, 0,  1,  2,  3,  4,  5,
                                                            6,  7,  8,  9,  10, 11, 12,
                                                            13, 14, 15, 16, 17, 18, 19};

}  // namespace

int32_t schedule_jobs(int32_t requested) {
  return std::clamp(requested == 0 ? usable_cores() : requested, 1, NETWORK_COUNT);
}

void train_schedule_parallel(NetworkBank& bank, const std::function<void(int32_t index)>& after_each,
                             const std::filesystem::path& file, int32_t jobs) {
  build_bank(bank);

  OrderedOutput output(print_progress);
  std::atomic<size_t> next_claim = 0;
  auto worker = [&] {
    for (size_t claim = next_claim++; claim < CLAIM_ORDER.size(); claim = next_claim++) {
      const int32_t index = CLAIM_ORDER[claim];
      {
        const std::vector<Sample> samples = load_samples(index, file);
        run_training(bank[index], samples, [&](std::string_view line) { output.line(index, line); });
      }  // the samples go before the next network's arrive
      output.finish(index);
    }
  };

  std::vector<std::jthread> workers;
  for (int32_t k = 0; k < jobs; ++k) workers.emplace_back(worker);
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    output.wait_for(index);
    after_each(index);
    output.advance();
  }
}
