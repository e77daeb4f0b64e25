#include "tools/train_bank.h"

#include "classifier/training_steps.h"
#include "dataset/training_file.h"

std::unique_ptr<NetworkBank> train_bank(const std::filesystem::path& train,
                                        const std::vector<uint8_t>& bytes, int32_t jobs,
                                        ProgressMode progress, std::ostream& err) {
  const std::array<int64_t, NETWORK_COUNT> samples =
      network_samples(bytes.data(), static_cast<int64_t>(bytes.size()));
  std::string missing;
  for (int32_t c = 0; c < COARSE_CLASSES; ++c)
    if (samples[c] == 0) missing.append(" ").append(std::to_string(c));
  if (!missing.empty())
    err << "cnn-data: warning: " << train.string() << " has no picture of coarse class"
        << missing << "; those fine networks learn nothing\n";
  auto bank = std::make_unique<NetworkBank>();
  train_schedule_shown(*bank, [](int32_t) {}, train, jobs, progress, err);
  return bank;
}
