#include "classifier/bank.h"
#include "classifier/parallel_schedule.h"

// One job: networks 0 to 20 in index order, each built and trained before the next is
// built, so the weight draws follow the index order. More jobs give the same networks and
// the same output (parallel_schedule.h).
void train_schedule(NetworkBank& bank, const std::function<void(int32_t index)>& after_each,
                    const std::filesystem::path& file, int32_t jobs, const StepWatch& watch) {
  const int32_t threads = schedule_jobs(jobs);
  if (threads > 1) {
    train_schedule_parallel(bank, after_each, file, threads, watch);
    return;
  }
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    train_network(bank[index], index, file, watch);
    after_each(index);
  }
}
