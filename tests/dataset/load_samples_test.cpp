/*
 * Writes small training files of labelled records to a temporary folder and checks what the
 * loading functions turn them into: an input of the picture's bytes over 255 and a target with at
 * most one 1. The coarse network takes each record, while a fine network takes the records of its
 * own coarse class, in file order. load_samples is checked first, directly against the labels and
 * picture bytes that were written. The later tests then use its result as the reference for
 * record_samples with fill_sample, and for network_record_numbers, so a failure in the early tests
 * makes the later comparisons less telling.
 */
#include <gtest/gtest.h>

#include "bits.h"
#include "data_files.h"
#include "dataset/load_samples.h"
#include "dataset/record_samples.h"
#include "dataset/training_file.h"
#include "net/picture_shape.h"

namespace {

// Labels in and out of range: coarse 20 and 255 have no class, fine 5 and 255 no position.
const std::vector<Labels> MIXED = {{3, 0}, {0, 4},   {3, 2}, {20, 1}, {19, 4},
                                   {3, 5}, {255, 0}, {7, 3}, {3, 4},  {0, 255}};

// A hot index outside 0 to length - 1 asks for a target of zeros: with length 20 and hot 20, k ==
// hot holds for no entry. The size checks come first because the loop reads length entries. A
// failed ASSERT leaves this helper alone, and the calling test goes on.
void expect_one_hot(const Tensor& target, int32_t length, int32_t hot, const std::string& what) {
  ASSERT_EQ(target.width, length) << what;
  ASSERT_EQ(target.height, 1) << what;
  ASSERT_EQ(target.depth, 1) << what;
  for (int32_t k = 0; k < length; ++k)
    EXPECT_SAME_BITS(target.data[k], k == hot ? 1.0f : 0.0f) << what << ", entry " << k;
}

// input(x, y, z) = plane z byte y × 32 + x of the record, / 255.0f.
void expect_input_of(const Tensor& input, uint32_t seed, const std::string& what) {
  ASSERT_EQ(input.width, 32) << what;
  ASSERT_EQ(input.height, 32) << what;
  ASSERT_EQ(input.depth, 3) << what;
  for (int32_t z = 0; z < 3; ++z)
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 32; ++x) {
        // The planes follow one another in the record, 1024 bytes each, rows first: (5, 2, 1) is
        // picture byte 1024 + 64 + 5 = 1093. The seed is the record's number in the file, so a
        // sample taken from the wrong record shows too.
        const uint8_t byte = picture_byte(seed, static_cast<uint32_t>(z * 1024 + y * PICTURE_SIDE + x));
        ASSERT_SAME_BITS(at(input, x, y, z), static_cast<float>(byte) / 255.0f)
            << what << " at (" << x << ", " << y << ", " << z << ")";
      }
}

// Gives each test its own folder with the MIXED records in train.bin. The order of the members
// matters: path is built from folder, so folder has to be declared first.
class LoadSamplesTest : public ::testing::Test {
 protected:
  // The 100 bytes after the ten records are too few for another one, so each test on this file
  // also covers a partial record at the end.
  void SetUp() override { write_bytes(path, test_records(MIXED, 100)); }
  TempFolder folder;
  std::filesystem::path path = folder / "train.bin";
};

}  // namespace

TEST_F(LoadSamplesTest, CoarseNetworkTakesEveryRecordOneHotOnCoarseLabel) {
  const std::vector<Sample> samples = load_samples(COARSE_NETWORK, path);
  // Records 3 and 6, with coarse labels 20 and 255, count as well: they keep their place in the
  // list and get a target of zeros.
  ASSERT_EQ(samples.size(), MIXED.size());
  for (std::size_t r = 0; r < MIXED.size(); ++r) {
    const std::string what = "record " + std::to_string(r);
    expect_one_hot(samples[r].target, 20, MIXED[r].coarse, what);
    expect_input_of(samples[r].input, static_cast<uint32_t>(r), what);
  }
}

TEST_F(LoadSamplesTest, FineNetworkTakesItsCoarseClassOneHotOnFinePosition) {
  for (int32_t index = 0; index < 20; ++index) {
    // Record numbers this network should take, in file order. For network 3 they are 0, 2, 5 and
    // 8; record 5 stays in although its fine label 5 gives a target of zeros. Most networks have
    // no record here and must give an empty list.
    std::vector<std::size_t> taken;
    for (std::size_t r = 0; r < MIXED.size(); ++r)
      if (MIXED[r].coarse == index) taken.push_back(r);
    const std::vector<Sample> samples = load_samples(index, path);
    ASSERT_EQ(samples.size(), taken.size()) << "network " << index;
    for (std::size_t s = 0; s < taken.size(); ++s) {
      const std::size_t r = taken[s];
      const std::string what = "network " + std::to_string(index) + ", record " + std::to_string(r);
      expect_one_hot(samples[s].target, 5, MIXED[r].second, what);
      expect_input_of(samples[s].input, static_cast<uint32_t>(r), what);
    }
  }
}

TEST(LoadSamples, ScalesBytesExactly) {
  TempFolder folder;
  std::vector<uint8_t> record = test_record(2, 0, 0);
  // Pixel (5, 2): red 0, green 128, blue 255; pixel (2, 5) red 255 tells x from y.
  record[RED_OFFSET + 2 * PICTURE_SIDE + 5] = 0;
  // Offsets within a plane are y × 32 + x, so pixel (5, 2) is byte 69 and pixel (2, 5) is byte
  // 162. Different values in the three planes show a mix-up of colours.
  record[GREEN_OFFSET + 2 * PICTURE_SIDE + 5] = 128;
  record[BLUE_OFFSET + 2 * PICTURE_SIDE + 5] = 255;
  record[RED_OFFSET + 5 * PICTURE_SIDE + 2] = 255;
  write_bytes(folder / "train.bin", record);
  const std::vector<Sample> samples = load_samples(2, folder / "train.bin");
  ASSERT_EQ(samples.size(), 1u);
  const Tensor& input = samples[0].input;
  EXPECT_SAME_BITS(at(input, 5, 2, 0), 0.0f);
  EXPECT_SAME_BITS(at(input, 5, 2, 1), 128.0f / 255.0f);
  // Pins the rounding itself, not just agreement with the same division done here: 128 / 255 is
  // 1.00392... × 2^-1, whose fraction times 2^23 is 32896.502, rounded to 32897 = 0x8081.
  EXPECT_EQ(bits_of(at(input, 5, 2, 1)), 0x3F008081u);
  EXPECT_SAME_BITS(at(input, 5, 2, 2), 1.0f);
  EXPECT_SAME_BITS(at(input, 2, 5, 0), 1.0f);
}

TEST(LoadSamples, IgnoresTrailingBytes) {
  TempFolder folder;
  // 3073 is the longest tail that is still no record, one byte short. The file has 2 × 3074 + 3073
  // = 9221 bytes, which rounds down to two records.
  write_bytes(folder / "train.bin", test_records({{4, 1}, {4, 2}}, 3073));
  EXPECT_EQ(load_samples(COARSE_NETWORK, folder / "train.bin").size(), 2u);
  EXPECT_EQ(load_samples(4, folder / "train.bin").size(), 2u);
}

TEST(LoadSamples, EmptyWhenNoWholeRecordOrUnreadable) {
  TempFolder folder;
  struct Case {
    const char* name;
    std::size_t bytes;  // written, or SIZE_MAX for no file
  };
  const Case cases[] = {
      {"missing", SIZE_MAX}, {"empty", 0}, {"one byte", 1}, {"3,073 bytes", 3073}};
  for (const Case& c : cases) {
    const std::filesystem::path path = folder / c.name;
    // The bytes are zero, so a partial record taken by mistake would carry coarse label 0 and turn
    // up in network 0 as well as in the coarse network.
    if (c.bytes != SIZE_MAX) write_bytes(path, std::vector<uint8_t>(c.bytes, 0));
    for (int32_t index : {0, 19, COARSE_NETWORK})
      EXPECT_TRUE(load_samples(index, path).empty()) << c.name << ", network " << index;
  }
  std::filesystem::create_directory(folder / "a folder");
  EXPECT_TRUE(load_samples(COARSE_NETWORK, folder / "a folder").empty());
}

// The samples kept as records, filled as each step starts, are load_samples' samples bit for
// bit, for every network, including labels out of range.
TEST_F(LoadSamplesTest, RecordSamplesFillTheSameBitsAsLoadSamples) {
  const std::optional<TrainingFile> file = read_training_file(path);
  ASSERT_TRUE(file);
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    const std::vector<Sample> loaded = load_samples(index, path);
    const RecordSamples records = record_samples(index, contents_of(*file));
    ASSERT_EQ(sample_count(records), static_cast<int64_t>(loaded.size())) << "network " << index;
    // One sample is reused for all k, so fill_sample has to overwrite each element. In network 3,
    // record 2 sets target entry 2, and the next one, record 5, needs zeros throughout: a 1 left
    // behind would show.
    Sample filled = make_sample(records.target_length);
    for (int64_t k = 0; k < sample_count(records); ++k) {
      fill_sample(records, k, filled.input, filled.target);
      const Sample& expected = loaded[static_cast<std::size_t>(k)];
      // same_bits below reads as many elements as the expected sample has, so the sizes have to
      // agree first.
      ASSERT_EQ(element_count(filled.target), element_count(expected.target));
      EXPECT_TRUE(same_bits(filled.input.data.get(), expected.input.data.get(),
                            element_count(expected.input)));
      EXPECT_TRUE(same_bits(filled.target.data.get(), expected.target.data.get(),
                            element_count(expected.target)));
    }
  }
  // The target length follows from the network, not from the records, and is right even when there
  // are none.
  const RecordSamples none = record_samples(COARSE_NETWORK, {});
  EXPECT_EQ(sample_count(none), 0);
  EXPECT_EQ(none.target_length, 20);
}

// Every byte value becomes byte / 255 in single precision, as the division itself gives it.
TEST(RecordSamples, EveryByteValueBecomesItsQuotientBy255) {
  TrainingFile file;
  // length leaves out the extra zero byte that read_training_file puts at the end, hence one byte
  // more in the vector than in length.
  file.length = RECORD_BYTES;
  file.bytes.assign(RECORD_BYTES + 1, 0);
  // 7 is odd, so e * 7 modulo 256 goes through all 256 values in each run of 256 elements: twelve
  // times over the picture, four in each plane. Counting on from RED_OFFSET runs through green and
  // blue too, as the planes are adjacent.
  for (int64_t e = 0; e < PICTURE_DEPTH * PLANE_BYTES; ++e) file.bytes[RED_OFFSET + e] = static_cast<uint8_t>(e * 7);
  const RecordSamples records = record_samples(COARSE_NETWORK, contents_of(file));
  Sample sample = make_sample(20);
  fill_sample(records, 0, sample.input, sample.target);
  volatile float divisor = 255.0f;  // computed here, at run time
  for (int64_t e = 0; e < PICTURE_DEPTH * PLANE_BYTES; ++e)
    ASSERT_SAME_BITS(sample.input.data[e], static_cast<float>(static_cast<uint8_t>(e * 7)) / divisor)
        << "element " << e;
}

// The numbers read a block at a time are record_samples' list of the whole file, across the
// reader's blocks (600 records) and with bytes short of a record at the end; those records
// alone give every network the samples load_samples gives it from the whole file.
TEST(NetworkRecordNumbers, AreRecordSamplesListAndTheirRecordsGiveTheSameSamples) {
  TempFolder folder;
  std::vector<Labels> labels;
  // 60 copies of the ten labels make 600 records. Network 3 then expects 240 numbers: 0, 2, 5, 8,
  // 10, 12 and so on.
  for (int32_t k = 0; k < 60; ++k) labels.insert(labels.end(), MIXED.begin(), MIXED.end());
  const std::vector<uint8_t> bytes = test_records(labels, 100);
  write_bytes(folder / "train.bin", bytes);
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    const std::vector<int64_t> numbers = network_record_numbers(index, folder / "train.bin");
    EXPECT_EQ(numbers, record_samples(index, bytes).records) << "network " << index;
    // A file image holding just this network's records, copied whole: record 2 is bytes 6148 up to
    // 9222. The 100 trailing bytes are left behind.
    std::vector<uint8_t> own;
    for (int64_t r : numbers)
      own.insert(own.end(), bytes.begin() + r * RECORD_BYTES, bytes.begin() + (r + 1) * RECORD_BYTES);
    const std::vector<Sample> loaded = load_samples(index, folder / "train.bin");
    // Numbers in this list count within own, not within the file, but sample k is still the
    // network's k-th record, so it can be compared with loaded[k].
    const RecordSamples records = record_samples(index, own);
    ASSERT_EQ(sample_count(records), static_cast<int64_t>(loaded.size())) << "network " << index;
    Sample filled = make_sample(records.target_length);
    for (int64_t k = 0; k < sample_count(records); ++k) {
      fill_sample(records, k, filled.input, filled.target);
      const Sample& expected = loaded[static_cast<std::size_t>(k)];
      ASSERT_TRUE(same_bits(filled.input.data.get(), expected.input.data.get(),
                            element_count(expected.input)))
          << "network " << index << ", sample " << k;
      ASSERT_TRUE(same_bits(filled.target.data.get(), expected.target.data.get(),
                            element_count(expected.target)))
          << "network " << index << ", sample " << k;
    }
  }
  EXPECT_TRUE(network_record_numbers(COARSE_NETWORK, folder / "missing.bin").empty());
}
