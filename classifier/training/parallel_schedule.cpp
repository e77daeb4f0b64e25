/*
 * Trains the bank's networks on several threads while the calling thread passes them to after_each
 * in index order. Workers claim networks through an atomic counter and send their lines to a
 * shared OrderedOutput; the calling thread waits for an index, runs after_each, then advances the
 * output.
 */
#include "classifier/training/parallel_schedule.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "classifier/build_network.h"
#include "classifier/training/ordered_output.h"
#include "classifier/training/run_training.h"
#include "host/usable_cores.h"
#include "io/whole_number.h"

int32_t jobs_for(int32_t requested, int32_t cores) {
  // A request of 0 on 64 cores gives 21, one thread per network.
  return std::clamp(requested == 0 ? cores : requested, 1, NETWORK_COUNT);
}

int32_t schedule_jobs(int32_t requested) { return jobs_for(requested, usable_cores()); }

std::string parse_jobs(const std::string& text, int32_t& jobs) {
  return parse_whole_number<int32_t>(text, 0, MAX_JOBS, jobs)
             ? ""
             : whole_number_error<int32_t>("--jobs", 0, MAX_JOBS, text);
}

void train_schedule_parallel(NetworkBank& bank, const std::function<void(int32_t index)>& after_each,
                             std::span<const uint8_t> file, int32_t jobs, const ProgressWatch& watch,
                             const ProgressSink& progress) {
  build_bank(bank);

  // The first failure of any network (its samples not fitting in memory, say) ends the
  // schedule: the other networks stop at their next progress line, and the failure is
  // thrown on the calling thread once every worker is done, never out of a worker.
  OrderedOutput output(progress);
  std::atomic<size_t> next_claim = 0;
  std::atomic<bool> failed = false;
  std::exception_ptr failure;
  struct Abandoned {};
  auto worker = [&] {
    try {
      for (size_t claim = next_claim++; claim < CLAIM_ORDER.size() && !failed;
           claim = next_claim++) {
        const int32_t index = CLAIM_ORDER[claim];
        {
          const RecordSamples samples = record_samples(index, file);
          const ProgressSink to_output = [&](std::string_view line) {
            // Throwing unwinds a training run already under way; the worker's own handler swallows
            // it.
            if (failed) throw Abandoned{};
            output.line(index, line);
          };
          run_training(bank[index], index, samples, with_progress_lines(watch, to_output));
        }
        output.finish(index);
      }
    } catch (const Abandoned&) {
    } catch (...) {
      // Only the thread that first sets the flag stores its exception, so `failure` has a single
      // writer.
      if (!failed.exchange(true)) failure = std::current_exception();
      output.abandon();
    }
  };

  // Declared after everything the workers capture, so if after_each throws, the threads are joined
  // before those objects are destroyed.
  std::vector<std::jthread> workers;
  for (int32_t k = 0; k < jobs; ++k) workers.emplace_back(worker);
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    output.wait_for(index);
    // wait_for also returns on abandonment, when this network may be only partly trained, so the
    // test must precede after_each.
    if (failed) break;
    after_each(index);
    output.advance();
  }
  // Destroying the jthreads joins them, so `failure` is no longer being written when it is read.
  workers.clear();
  if (failure) std::rethrow_exception(failure);
}
