#include "tools/train_bank.h"

#include "dataset/training_file.h"

namespace {

// The records of each coarse class, for the display's step counts.
std::array<int64_t, COARSE_CLASSES> per_coarse_class(const std::vector<uint8_t>& records) {
  std::array<int64_t, COARSE_CLASSES> counts{};
  for (std::size_t at = 0; at < records.size(); at += RECORD_BYTES) ++counts[records[at]];
  return counts;
}

}  // namespace

std::unique_ptr<NetworkBank> train_bank(const std::filesystem::path& train,
                                        const std::vector<uint8_t>& bytes, int32_t jobs,
                                        ProgressMode progress, std::ostream& err) {
  const std::array<int64_t, COARSE_CLASSES> per_coarse = per_coarse_class(bytes);
  std::string missing;
  for (int32_t c = 0; c < COARSE_CLASSES; ++c)
    if (per_coarse[c] == 0) missing.append(" ").append(std::to_string(c));
  if (!missing.empty())
    err << "cnn-data: warning: " << train.string() << " has no picture of coarse class"
        << missing << "; those fine networks learn nothing\n";
  auto bank = std::make_unique<NetworkBank>();
  TrainingDisplay display(progress, schedule_steps(per_coarse), err);
  train_schedule(
      *bank, [&display](int32_t index) { display.network_done(index); }, train, jobs);
  return bank;
}
