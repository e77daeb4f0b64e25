#include "classifier/training/train_schedule.h"

#include "classifier/training/parallel_schedule.h"
#include "classifier/training/train_network.h"

// The file is read once, before the first network, and every network takes its samples
// from that one copy; a file that cannot be read gives no samples.
void train_schedule(NetworkBank& bank, const std::function<void(int32_t index)>& after_each,
                    const std::filesystem::path& file, int32_t jobs, const ProgressWatch& watch,
                    const ProgressSink& progress) {
  const std::optional<TrainingFile> records = read_training_file(file);
  train_schedule_on(bank, after_each,
                    records ? contents_of(*records) : std::span<const uint8_t>(), jobs, watch,
                    progress);
}

// One job: networks 0 to 20 in index order, each built and trained before the next is
// built, so the weight draws follow the index order. More jobs give the same networks and
// the same output (parallel_schedule.h).
void train_schedule_on(NetworkBank& bank, const std::function<void(int32_t index)>& after_each,
                       std::span<const uint8_t> file, int32_t jobs, const ProgressWatch& watch,
                       const ProgressSink& progress) {
  const int32_t threads = schedule_jobs(jobs);
  if (threads > 1) {
    train_schedule_parallel(bank, after_each, file, threads, watch, progress);
    return;
  }
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    train_network_on(bank[index], index, file, watch, progress);
    after_each(index);
  }
}
