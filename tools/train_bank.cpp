/*
 * Trains the bank on bytes already in memory and gathers what the training reports. One callback
 * passes progress lines on to the caller's ProgressLines; the other feeds each report to the curve
 * recorder and to a list per network.
 */
#include "tools/train_bank.h"

#include <mutex>

#include "classifier/bank.h"
#include "classifier/training/progress.h"
#include "classifier/training/training_steps.h"
#include "dataset/training_file.h"
#include "io/printable_text.h"
#include "io/standard_stream.h"

TrainedNetworks train_bank(const std::filesystem::path& train, const std::vector<uint8_t>& bytes,
                           int32_t jobs, ProgressMode progress, std::ostream& err,
                           ProgressLines& lines, const std::string& program) {
  const std::array<int64_t, NETWORK_COUNT> samples =
      network_samples(bytes.data(), static_cast<int64_t>(bytes.size()));
  // Entry c of samples belongs to the fine network of coarse class c. With classes 3 and 7 empty
  // the text becomes " 3 7", its leading space separating it from the warning's words.
  std::string missing;
  for (int32_t c = 0; c < COARSE_CLASSES; ++c)
    if (samples[c] == 0) missing.append(" ").append(std::to_string(c));
  if (!missing.empty())
    err << program << ": warning: " << printable_text(input_name(train))
        << " has no picture of coarse class" << missing << "; those fine networks learn nothing\n";
  TrainedNetworks trained{std::make_unique<NetworkBank>(), {}, {}};
  CurveRecorder recorder;
  std::mutex reports_mutex;  // networks trained at once report from their own threads
  // The callbacks hold references to trained, recorder and the mutex, so these must outlive the
  // training.
  train_schedule_shown(
      *trained.bank, [](int32_t) {}, std::filesystem::path(input_name(train)), jobs, progress, err,
      [&lines](std::string_view line) { write_progress_line(lines, line); }, bytes,
      [&](const ProgressReport& report) {
        recorder.record(report);
        const std::lock_guard lock(reports_mutex);
        trained.reports[report.network].push_back(report);
      });
  trained.curves = recorder.curves();
  return trained;
}
