// --bank with a bank still to be trained: the bank is named after the very bytes the
// training took, read once, whatever happens to the file meanwhile.
#include "app/bank_option.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

#include "classifier/bank_store.h"
#include "classifier/build_network.h"
#include "data_files.h"
#include "dataset/training_file.h"
#include "io/read_file.h"

// The training file is replaced twice: after the bank was asked for (before the window
// opens) and while the training runs. The stand-in training takes the bytes it is given, or
// reads the file as the real one does when given none; the bank must name what it took.
TEST(BankOption, ANewBankIsNamedAfterTheBytesItTrainedOn) {
  TempFolder folder;
  const std::filesystem::path train = folder / "train.bin", bank_file = folder / "new.cnn";
  const std::vector<uint8_t> first = test_records({{3, 1}}), second = test_records({{7, 4}, {1, 2}}),
                             third = test_records({{12, 0}});
  write_bytes(train, first);
  auto app = std::make_unique<App>();
  app->file = train;
  std::vector<uint8_t> trained_on;
  app->train = [&](NetworkBank& bank, const std::function<void(int32_t)>& after_each,
                   const std::filesystem::path& file, int32_t, std::span<const uint8_t> contents) {
    trained_on = contents.empty() ? read_whole_file(file)
                                  : std::vector<uint8_t>(contents.begin(), contents.end());
    write_bytes(train, third);
    for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
      build_network(bank[index], index, PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH);
      after_each(index);
    }
  };
  prepare_bank_option(*app, bank_file);
  write_bytes(train, second);
  app->train(app->bank, [](int32_t) {}, app->file, 1, {});
  ASSERT_TRUE(app->failure.empty()) << app->failure;
  EXPECT_EQ(trained_on, second);
  const SavedBank saved = read_bank_file(bank_file);
  const TrainingIdentity expected = identify_training_bytes(second);
  EXPECT_EQ(saved.training.size, expected.size);
  EXPECT_EQ(saved.training.sha256, expected.sha256);
}
