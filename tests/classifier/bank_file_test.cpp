// The bank file: saving and loading keep every bit; every kind of bad file is refused with
// a reason and leaves whatever was there.
#include "classifier/bank_file.h"
#include "classifier/bank_store.h"
#include "classifier/classify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <limits>
#include <memory>
#include <span>

#include "bank_fixture.h"
#include "data_files.h"
#include "io/crc32.h"
#include "io/read_file.h"
#include "net/kernel_path.h"
#include "net/picture_shape.h"
#include "net/train.h"

namespace {

// A distinct float for every counter value, NaN payloads, −0, infinities and subnormals
// among them: the bits 0x9E3779B9 × k.
float odd_value(uint32_t k) { return std::bit_cast<float>(k * 0x9E3779B9u); }

// The untrained bank with every gradient pair, step count and last error set to distinct
// values straight on the layers.
std::unique_ptr<NetworkBank> marked_bank() {
  std::unique_ptr<NetworkBank> bank = untrained_bank();
  uint32_t k = 1;
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    Network& network = (*bank)[index];
    network.steps_taken = 100000 + index;
    network.last_error = odd_value(k++);
    for (GradTensor& grads : conv_of(network).kernel_grads)
      for (int64_t e = 0; e < element_count(grads); ++e) grads.data[e] = {odd_value(k++), odd_value(k++)};
    for (GradPair& pair : fc_of(network).unit_grads) pair = {odd_value(k++), odd_value(k++)};
  }
  return bank;
}

std::vector<float> pair_values(const GradPair* pairs, int64_t count) {
  std::vector<float> values;
  for (int64_t e = 0; e < count; ++e) {
    values.push_back(pairs[e].delta);
    values.push_back(pairs[e].velocity);
  }
  return values;
}

// Every weight, gradient pair and training record of one network, read from its layers.
std::vector<float> state_of(Network& network) {
  std::vector<float> values = weights_of(network);
  for (GradTensor& grads : conv_of(network).kernel_grads) {
    const std::vector<float> pairs = pair_values(grads.data.get(), element_count(grads));
    values.insert(values.end(), pairs.begin(), pairs.end());
  }
  const std::vector<GradPair>& unit = fc_of(network).unit_grads;
  const std::vector<float> pairs = pair_values(unit.data(), static_cast<int64_t>(unit.size()));
  values.insert(values.end(), pairs.begin(), pairs.end());
  values.push_back(std::bit_cast<float>(network.steps_taken));
  values.push_back(network.last_error);
  return values;
}

TrainingIdentity some_training() {
  const std::vector<uint8_t> file(3074 * 3, 9);
  return identify_training_bytes(file);
}

std::vector<uint8_t> marked_bank_bytes() {
  std::unique_ptr<NetworkBank> bank = marked_bank();
  return encode_bank(save_bank(*bank, some_training(), 0xDEADBEEFu));
}

void put_u32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<uint8_t>(value >> (8 * k));
}

// Recomputes the trailing checksum after an edit, so only the edit is wrong.
void reseal(std::vector<uint8_t>& bytes) {
  put_u32(bytes, bytes.size() - 4,
          crc32(std::span<const uint8_t>(bytes).first(bytes.size() - 4)));
}

std::string error_of(std::span<const uint8_t> bytes) {
  const BankDecoding decoded = decode_bank(bytes);
  EXPECT_EQ(decoded.bank.has_value(), decoded.error.empty());
  return decoded.error;
}

struct Section {
  std::size_t start;
  std::string name;  // as a cut-short file's reason names it
};

// Where the header's fields after the magic begin: version, network count, training size,
// training digest, generator state.
constexpr std::size_t HEADER_FIELDS[] = {8, 12, 16, 24, 56};

// The file's sections: the header, then per network its sizes, convolution weights, their
// pairs, fully connected weights, their pairs; the checksum.
std::vector<Section> sections() {
  std::vector<Section> layout = {{0, "the header"}};
  std::size_t at = 60;
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    const std::size_t outputs = index == COARSE_NETWORK ? 20 : 5;
    const std::string network = "network " + std::to_string(index) + "'s ";
    const std::pair<std::size_t, const char*> parts[] = {
        {36, "sizes"},
        {600 * 4, "convolution weights"},
        {600 * 8, "convolution gradients"},
        {1568 * outputs * 4, "fully connected weights"},
        {outputs * 8, "fully connected gradients"}};
    for (const auto& [size, name] : parts) {
      layout.push_back({at, network + name});
      at += size;
    }
  }
  layout.push_back({at, "the checksum"});
  EXPECT_EQ(at + 4, bank_file_size());
  return layout;
}

// Offsets where the sections begin.
std::vector<std::size_t> section_starts() {
  std::vector<std::size_t> starts;
  for (const Section& section : sections()) starts.push_back(section.start);
  return starts;
}

Tensor one_hot_target(const Network& network, int32_t hot) {
  Tensor target = make_tensor(network.layers.back()->output.width, 1, 1);
  for (int32_t k = 0; k < target.width; ++k) target.data[k] = k == hot ? 1.0f : 0.0f;
  return target;
}

}  // namespace

// Save, encode, decode, restore: every weight, pair, step count and last error comes back
// bit for bit, and the generator continues where the saved one would have.
TEST(BankFile, SavingAndLoadingKeepsEveryBit) {
  std::unique_ptr<NetworkBank> original = marked_bank();
  const TrainingIdentity training = some_training();
  const std::vector<uint8_t> bytes = encode_bank(save_bank(*original, training, 0xDEADBEEFu));
  ASSERT_EQ(bytes.size(), bank_file_size());

  BankDecoding decoded = decode_bank(bytes);
  ASSERT_TRUE(decoded.bank) << decoded.error;
  EXPECT_EQ(decoded.bank->training.size, training.size);
  EXPECT_EQ(decoded.bank->training.sha256, training.sha256);
  random_reset();
  auto restored = std::make_unique<NetworkBank>();
  restore_bank(*decoded.bank, *restored);
  EXPECT_EQ(random_state(), 0xDEADBEEFu);

  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    const std::vector<float> want = state_of((*original)[index]);
    const std::vector<float> got = state_of((*restored)[index]);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(same_bits(got.data(), want.data(), static_cast<int64_t>(want.size())))
        << "network " << index;
  }
  EXPECT_EQ(encode_bank(save_bank(*restored, training, random_state())), bytes);
}

// A loaded bank classifies as the one that was saved, table entries included.
// The file keeps the fully connected weights in the inputs' order, w(m, n) at
// n × 1,568 + m, whatever order the layer stores them in: files read the same as ever.
TEST(BankFile, FullyConnectedWeightsAreInTheInputsOrder) {
  std::unique_ptr<NetworkBank> bank = untrained_bank();
  FcLayer& fc = fc_of((*bank)[0]);
  const int32_t outputs = fc.weights.height;
  for (int32_t n = 0; n < outputs; ++n)
    for (int32_t m = 0; m < 1568; ++m)
      fc.weights.data[fc_weight_index(fc, m, n)] = static_cast<float>(n * 1568 + m);
  const std::vector<uint8_t> bytes = encode_bank(save_bank(*bank, some_training(), 1u));
  const std::size_t start = section_starts()[4];  // network 0's fully connected weights
  for (int32_t k = 0; k < outputs * 1568; ++k) {
    uint32_t bits = 0;
    for (int b = 0; b < 4; ++b) bits |= uint32_t{bytes[start + 4 * k + b]} << (8 * b);
    ASSERT_EQ(std::bit_cast<float>(bits), static_cast<float>(k)) << "float " << k;
  }
}

TEST(BankFile, LoadedBankClassifiesAsTheSavedOne) {
  std::unique_ptr<NetworkBank> original = marked_bank();
  BankDecoding decoded = decode_bank(encode_bank(save_bank(*original, {}, 1)));
  ASSERT_TRUE(decoded.bank);
  auto restored = std::make_unique<NetworkBank>();
  restore_bank(*decoded.bank, *restored);
  Canvas canvas;
  for (int p = 0; p < CANVAS_BYTES; ++p) canvas.bytes[p] = static_cast<uint8_t>(p * 31);
  ConfidenceTable want{}, got{};
  const ClassResult a = classify_two_stage(*original, canvas, want);
  const ClassResult b = classify_two_stage(*restored, canvas, got);
  EXPECT_EQ(a.coarse, b.coarse);
  EXPECT_EQ(a.fine, b.fine);
  EXPECT_TRUE(same_bits(got.data(), want.data(), COARSE_CLASSES));
}

// A bank trained some steps on a fast path, saved and loaded: the loaded networks forward
// and train on that path as the saved ones do on the reference loops.
TEST(BankFile, LoadedBankGoesOnOnAFastPathAsTheSavedOneOnTheReference) {
  Tensor input = make_tensor(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH);
  for (int64_t k = 0; k < element_count(input); ++k)
    input.data[k] = static_cast<float>((k * 37) % 256) / 255.0f;
  for (const KernelPath path :
       {KernelPath::Portable, KernelPath::Avx2, KernelPath::Avx512, KernelPath::Simd128}) {
    if (!kernel_path_runs(path)) continue;
    SCOPED_TRACE(kernel_path_name(path));
    std::unique_ptr<NetworkBank> original = untrained_bank();
    set_kernel_path(path);
    for (const int32_t index : {1, COARSE_NETWORK}) {
      Network& network = (*original)[index];
      const Tensor target = one_hot_target(network, 3);
      for (int32_t step = 0; step < 2; ++step) train_sample(network, input, target);
    }
    BankDecoding decoded = decode_bank(encode_bank(save_bank(*original, {}, 1)));
    ASSERT_TRUE(decoded.bank) << decoded.error;
    auto restored = std::make_unique<NetworkBank>();
    restore_bank(*decoded.bank, *restored);

    for (const int32_t index : {1, COARSE_NETWORK}) {
      SCOPED_TRACE(index);
      Network& saved = (*original)[index];
      Network& loaded = (*restored)[index];
      const Tensor target = one_hot_target(saved, 1);
      set_kernel_path(KernelPath::Reference);
      const float error = train_sample(saved, input, target);
      set_kernel_path(path);
      EXPECT_SAME_BITS(train_sample(loaded, input, target), error);
      const Tensor& out = saved.layers.back()->output;
      EXPECT_TRUE(same_bits(loaded.layers.back()->output.data.get(), out.data.get(), out.width))
          << "output";
      EXPECT_TRUE(same_weights(loaded, saved));
    }
  }
  set_kernel_path(best_kernel_path());
}

// Cut at the start of every section and one byte into it: the reason says where it ends.
TEST(BankFile, RefusesAFileCutShortAnywhere) {
  const std::vector<uint8_t> bytes = marked_bank_bytes();
  for (std::size_t start : section_starts())
    for (std::size_t length : {start, start + 1}) {
      if (length == 0) continue;  // the empty file has its own reason
      const std::string error =
          error_of(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
      EXPECT_NE(error.find("is cut short: " + std::to_string(length) + " of"), std::string::npos)
          << length << ": " << error;
    }
  EXPECT_NE(error_of({bytes.begin(), bytes.begin() + 60 + 36 + 5}).find("network 0's convolution weights"),
            std::string::npos);
  EXPECT_NE(error_of({bytes.begin(), bytes.end() - 2}).find("ending in the checksum"), std::string::npos);
}

// Every length up to 9 bytes either side of each boundary between fields or sections, and
// every length up to 9 bytes short of the whole file: each cut is copied to a buffer of its
// own size, so a read past its end is one the sanitizer build reports. The reason names the
// section of the first missing byte.
TEST(BankFile, RefusesEveryLengthAroundEachBoundary) {
  const std::vector<uint8_t> bytes = marked_bank_bytes();
  const std::vector<Section> layout = sections();
  std::vector<std::size_t> boundaries = section_starts();
  boundaries.insert(boundaries.end(), std::begin(HEADER_FIELDS), std::end(HEADER_FIELDS));
  boundaries.push_back(bytes.size());
  for (std::size_t boundary : boundaries)
    for (std::size_t length = boundary > 9 ? boundary - 9 : 1;
         length <= boundary + 9 && length < bytes.size(); ++length) {
      std::size_t holder = 0;
      while (holder + 1 < layout.size() && layout[holder + 1].start <= length) ++holder;
      const std::unique_ptr<uint8_t[]> cut(new uint8_t[length]);
      std::copy_n(bytes.begin(), length, cut.get());
      const std::string expected = "is cut short: " + std::to_string(length) + " of " +
                                   std::to_string(bytes.size()) + " bytes, ending in " +
                                   layout[holder].name;
      const std::string error = error_of(std::span<const uint8_t>(cut.get(), length));
      EXPECT_NE(error.find(expected), std::string::npos) << error << "; expected " << expected;
    }
}

// Any single flipped byte is caught: past the magic and version by the checksum.
TEST(BankFile, RefusesAnyFlippedByte) {
  const std::vector<uint8_t> bytes = marked_bank_bytes();
  for (std::size_t at = 0; at < bytes.size(); at += at < 200 ? 1 : 4099) {
    std::vector<uint8_t> damaged = bytes;
    damaged[at] ^= 0x10;
    const std::string error = error_of(damaged);
    const char* expected = at < 8 ? "is not a bank file" : at < 12 ? "version" : "is damaged";
    EXPECT_NE(error.find(expected), std::string::npos) << "byte " << at << ": " << error;
  }
  std::vector<uint8_t> last = bytes;
  last.back() ^= 1;
  EXPECT_NE(error_of(last).find("is damaged"), std::string::npos);
}

TEST(BankFile, RefusesForeignAndMismatchedFiles) {
  const std::vector<uint8_t> bytes = marked_bank_bytes();
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> edit;
    const char* expected;
  };
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }, "is empty"},
      {"other magic", [](auto& b) { b[0] = 'X'; }, "is not a bank file"},
      {"a PNG", [](auto& b) { b.assign({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0}); },
       "is not a bank file"},
      {"other version", [](auto& b) { put_u32(b, 8, 2); reseal(b); },
       "is a bank file of version 2; this program reads version 1"},
      {"bytes after the checksum", [](auto& b) { b.push_back(0); }, "has 1 bytes after its checksum"},
      {"another network count", [](auto& b) { put_u32(b, 12, 22); reseal(b); }, "holds 22 networks"},
      {"networks swapped", [](auto& b) { put_u32(b, 60, 3); reseal(b); },
       "network 0 is stored as network 3"},
      {"another kernel count", [](auto& b) { put_u32(b, 60 + 12, 16); reseal(b); },
       "network 0 has 16 kernels of 5 x 5 x 3, 1568 inputs to 5 outputs; the program's has 8"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> edited = bytes;
    c.edit(edited);
    const std::string error = error_of(edited);
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
  }
}

// A NaN or an infinity among the weights, under a valid checksum, is refused naming the
// network and the weight: such a bank names every picture "?". The pairs of the marked bank
// hold NaNs and infinities already: they are kept, not refused.
TEST(BankFile, RefusesWeightsThatAreNotFinite) {
  const std::vector<uint8_t> bytes = marked_bank_bytes();
  const std::vector<Section> layout = sections();
  const auto start_of = [&layout](const std::string& name) {
    for (const Section& section : layout)
      if (section.name == name) return section.start;
    ADD_FAILURE() << name;
    return std::size_t{0};
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    std::string section;
    std::size_t value;  // the weight's place within the section
    float bad;
    std::string error;
  } cases[] = {
      {"network 3's convolution weights", 7, nan,
       "network 3's convolution weight 7 is NaN, not a number a trained network holds"},
      {"network 0's convolution weights", 599, -inf,
       "network 0's convolution weight 599 is infinite, not a number a trained network holds"},
      {"network 20's fully connected weights", 1568 * 20 - 1, inf,
       "network 20's fully connected weight 31359 is infinite, not a number a trained network "
       "holds"},
      {"network 12's fully connected weights", 0, -nan,
       "network 12's fully connected weight 0 is NaN, not a number a trained network holds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    std::vector<uint8_t> edited = bytes;
    put_u32(edited, start_of(c.section) + 4 * c.value, std::bit_cast<uint32_t>(c.bad));
    reseal(edited);
    EXPECT_EQ(error_of(edited), c.error);
  }
}

// On disk: the message names the file; a folder or a missing file is refused too.
TEST(BankStore, ReadingNamesTheFileAndWhatIsWrong) {
  TempFolder folder;
  std::unique_ptr<NetworkBank> bank = marked_bank();
  const SavedBank saved = save_bank(*bank, some_training(), 7);
  write_bank_file(folder / "bank.cnn", saved);
  EXPECT_EQ(read_whole_file(folder / "bank.cnn"), encode_bank(saved));
  EXPECT_EQ(read_bank_file(folder / "bank.cnn").random_state, 7u);

  write_bytes(folder / "short.cnn", std::vector<uint8_t>(BANK_MAGIC.begin(), BANK_MAGIC.end()));
  std::filesystem::create_directory(folder / "folder.cnn");
  struct Case {
    std::string name, expected;
  };
  const Case cases[] = {{"short.cnn", "short.cnn: is cut short: 8 of"},
                        {"folder.cnn", "folder.cnn: is a folder"},
                        {"missing.cnn", "missing.cnn: no such file"}};
  for (const Case& c : cases) {
    try {
      read_bank_file(folder / c.name);
      ADD_FAILURE() << c.name << " was read";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
  }
}

// Another training file: both names, both sizes and digests, and what differs.
TEST(BankStore, TrainedOnAnotherFileNamesBothAndTheDifference) {
  std::unique_ptr<NetworkBank> bank = marked_bank();
  const std::vector<uint8_t> file(3074 * 2, 1);
  std::vector<uint8_t> same_size = file;
  same_size[5] = 2;
  const SavedBank saved = save_bank(*bank, identify_training_bytes(file), 0);
  EXPECT_NO_THROW(check_trained_on(saved, "b.cnn", identify_training_bytes(file), "t.bin"));
  struct Case {
    std::vector<uint8_t> training;
    const char* differs;
  };
  const Case cases[] = {{same_size, "same size, other contents"},
                        {std::vector<uint8_t>(3074, 1), "size and contents differ"}};
  for (const Case& c : cases) {
    const TrainingIdentity other = identify_training_bytes(c.training);
    try {
      check_trained_on(saved, "b.cnn", other, "t.bin");
      ADD_FAILURE() << c.differs << " was accepted";
    } catch (const std::runtime_error& error) {
      const std::string message = error.what();
      for (const std::string& part :
           {std::string("b.cnn was trained on another training file than t.bin"),
            std::string(c.differs), std::to_string(file.size()) + " bytes",
            std::to_string(c.training.size()) + " bytes", hex_digest(saved.training.sha256),
            hex_digest(other.sha256)})
        EXPECT_NE(message.find(part), std::string::npos) << part << " not in: " << message;
    }
  }
}

// A file is named by its length and digest as its bytes are, read in 1 MiB pieces: around a
// piece's end, where a lost or repeated piece would show.
TEST(BankStore, TrainingFileIsNamedAsItsBytes) {
  TempFolder folder;
  constexpr std::size_t PIECE = std::size_t{1} << 20;
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, PIECE - 1, PIECE, PIECE + 1, 2 * PIECE + 3074}) {
    std::vector<uint8_t> bytes(size);
    for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<uint8_t>(k * 7 + k / 251);
    write_bytes(folder / "train.bin", bytes);
    const TrainingIdentity named = identify_training_file(folder / "train.bin");
    const TrainingIdentity expected = identify_training_bytes(bytes);
    EXPECT_EQ(named.size, expected.size) << size;
    EXPECT_EQ(named.sha256, expected.sha256) << size;
  }
  try {
    identify_training_file(folder / "missing.bin");
    ADD_FAILURE() << "a missing file was named";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("missing.bin: no such file"), std::string::npos)
        << error.what();
  }
}
