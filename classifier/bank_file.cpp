/*
 * Moves a bank between live layers and bytes in two stages, with SavedBank as the form in between.
 * Saving runs save_bank, then encode_bank; loading runs decode_bank, then restore_bank, so nothing
 * touches a network until the bytes have passed their checks. sections_of gives the section sizes
 * that the total length, the cut-off report and the decoder share, while the encoder writes its
 * fields by hand in the same order. A change of layout therefore has to reach the size constants,
 * encode_bank and decode_bank together.
 */
#include "classifier/bank_file.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "classifier/build_network.h"
#include "io/crc32.h"
#include "net/conv.h"
#include "net/fc.h"
#include "net/four_layer_network.h"
#include "net/random.h"

namespace {

constexpr int32_t KERNEL_ELEMENTS = CONV_WINDOW * CONV_WINDOW * PICTURE_DEPTH;

// Magic 8, version 4, network count 4, training size 8, SHA-256 32, random state 4: 60 bytes, so
// network 0 starts at offset 60.
constexpr std::size_t HEADER_BYTES = 8 + 4 + 4 + 8 + 32 + 4;
// Index, steps taken, last error and six sizes, four bytes each: 36 bytes.
constexpr std::size_t NETWORK_HEADER_BYTES = 9 * 4;
constexpr std::size_t CHECKSUM_BYTES = 4;

// The sections of one network after its header, in file order, with their sizes in bytes.
struct NetworkSections {
  std::size_t conv_weights, conv_grads, fc_weights, fc_grads;
};

// Only the fully connected sections depend on the index. A weight takes 4 bytes and a gradient
// pair 8, so 8 kernels of 75 elements give 2,400 and 4,800 bytes; with 5 outputs the fully
// connected weights take 1,568 × 5 × 4 = 31,360 bytes and their pairs 40.
NetworkSections sections_of(int32_t index) {
  const std::size_t conv = std::size_t{CONV_KERNELS} * KERNEL_ELEMENTS;
  const std::size_t fc = std::size_t{POOLED_VALUES} * network_outputs(index);
  return {conv * 4, conv * 8, fc * 4, std::size_t(network_outputs(index)) * 8};
}

std::size_t network_bytes(int32_t index) {
  const NetworkSections s = sections_of(index);
  return NETWORK_HEADER_BYTES + s.conv_weights + s.conv_grads + s.fc_weights + s.fc_grads;
}

// Little-endian fields appended to a byte vector.
struct Writer {
  std::vector<uint8_t> bytes;
  void u32(uint32_t v) {
    // Shifting the value instead of copying its memory gives the same file whatever the host's
    // byte order: 0x01020304 is appended as 04 03 02 01.
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
  void u64(uint64_t v) {
    for (int k = 0; k < 8; ++k) bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
  void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
  // Delta goes before velocity, the order in which Reader::pairs takes them back; swapping one
  // side alone would exchange the two without any check noticing.
  void pairs(const std::vector<GradPair>& grads) {
    for (const GradPair& p : grads) {
      f32(p.delta);
      f32(p.velocity);
    }
  }
};

// Little-endian fields read from bytes whose length decode_bank has already checked.
struct Reader {
  std::span<const uint8_t> bytes;
  // An offset into the whole span, not into a section. Each read moves it on without a bounds
  // check, so a Reader may only be used where the length is already known to suffice.
  std::size_t at = 0;
  uint32_t u32() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= uint32_t{bytes[at + k]} << (8 * k);
    at += 4;
    return v;
  }
  uint64_t u64() {
    uint64_t v = 0;
    // Each byte is widened before the shift; left as a uint8_t it would promote to int, which is
    // too narrow for the shift by 56.
    for (int k = 0; k < 8; ++k) v |= uint64_t{bytes[at + k]} << (8 * k);
    at += 8;
    return v;
  }
  float f32() { return std::bit_cast<float>(u32()); }
  void floats(std::vector<float>& out, std::size_t count) {
    out.resize(count);
    for (float& v : out) v = f32();
  }
  void pairs(std::vector<GradPair>& out, std::size_t count) {
    out.resize(count);
    for (GradPair& p : out) {
      p.delta = f32();
      p.velocity = f32();
    }
  }
};

// Where a file of `length` bytes, shorter than a whole bank, ends.
std::string section_at(std::size_t length) {
  if (length < HEADER_BYTES) return "the header";
  std::size_t at = HEADER_BYTES;
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    const std::string network = "network " + std::to_string(index) + "'s ";
    const NetworkSections s = sections_of(index);
    const std::pair<std::size_t, const char*> parts[] = {
        {NETWORK_HEADER_BYTES, "sizes"},
        {s.conv_weights, "convolution weights"},
        {s.conv_grads, "convolution gradients"},
        {s.fc_weights, "fully connected weights"},
        {s.fc_grads, "fully connected gradients"}};
    for (const auto& [size, name] : parts) {
      if (length < at + size) return network + name;
      at += size;
    }
  }
  return "the checksum";
}

std::string hex32(uint32_t v) {
  char text[16];
  // Padded to eight digits, so 0x1f reads 0000001f and two checksums line up in a message.
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

// What the stored sizes of network `index` say, against the program's architecture; empty
// when they agree.
std::string check_network_sizes(Reader& in, int32_t index) {
  const uint32_t stored_index = in.u32();
  in.at += 8;  // steps and last error: any value is a record, not a size
  const uint32_t kernels = in.u32(), width = in.u32(), height = in.u32(), depth = in.u32();
  const uint32_t inputs = in.u32(), outputs = in.u32();
  auto shape = [](uint32_t k, uint32_t w, uint32_t h, uint32_t d, uint32_t i, uint32_t o) {
    return std::to_string(k) + " kernels of " + std::to_string(w) + " x " + std::to_string(h) +
           " x " + std::to_string(d) + ", " + std::to_string(i) + " inputs to " +
           std::to_string(o) + " outputs";
  };
  // Tested before the sizes, since the expected output count depends on the index, and two fine
  // networks in each other's place would have the same sizes.
  if (stored_index != static_cast<uint32_t>(index))
    return "network " + std::to_string(index) + " is stored as network " +
           std::to_string(stored_index);
  const uint32_t o = static_cast<uint32_t>(network_outputs(index));
  if (kernels != CONV_KERNELS || width != CONV_WINDOW || height != CONV_WINDOW ||
      depth != PICTURE_DEPTH || inputs != POOLED_VALUES || outputs != o)
    return "network " + std::to_string(index) + " has " +
           shape(kernels, width, height, depth, inputs, outputs) +
           "; the program's has " + shape(CONV_KERNELS, CONV_WINDOW, CONV_WINDOW, PICTURE_DEPTH, POOLED_VALUES, o);
  return "";
}

// Where network `index` holds a weight that is not a finite number; empty when none does. A
// NaN or an infinity among the weights makes every output NaN, so no answer would mean
// anything. The gradient pairs are kept as stored, bit for bit: they name no picture.
std::string check_network_weights(const SavedNetwork& network, int32_t index) {
  const std::pair<const char*, const std::vector<float>*> sections[] = {
      {"convolution weight", &network.conv_weights},
      {"fully connected weight", &network.fc_weights}};
  for (const auto& [what, values] : sections)
    for (std::size_t k = 0; k < values->size(); ++k) {
      const float value = (*values)[k];
      if (std::isfinite(value)) continue;
      return "network " + std::to_string(index) + "'s " + what + " " + std::to_string(k) +
             " is " + (std::isnan(value) ? "NaN" : "infinite") +
             ", not a number a trained network holds";
    }
  return "";
}

}  // namespace

TrainingIdentity identify_training_bytes(std::span<const uint8_t> bytes) {
  return {bytes.size(), sha256(bytes)};
}

// The architecture alone fixes the length, so decode_bank can compare it before reading any
// network. Twenty networks of 38,636 bytes and one of 132,836, with 60 for the header and 4 for
// the checksum, make 905,620.
std::size_t bank_file_size() {
  std::size_t size = HEADER_BYTES + CHECKSUM_BYTES;
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) size += network_bytes(index);
  return size;
}

// Layer 0 is the convolution and the last the fully connected layer in every built network.
SavedBank save_bank(const NetworkBank& bank, const TrainingIdentity& training,
                    uint32_t random_state) {
  SavedBank saved;
  saved.training = training;
  saved.random_state = random_state;
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    const Network& network = bank[index];
    SavedNetwork& out = saved.networks[index];
    out.steps_taken = network.steps_taken;
    out.last_error = network.last_error;
    // The cast is unchecked, so it relies on the layer order stated above; another type of layer
    // in first place would be undefined behaviour.
    const auto& conv = static_cast<const ConvLayer&>(*network.layers.front());
    for (const Tensor& kernel : conv.kernels)
      out.conv_weights.insert(out.conv_weights.end(), kernel.data.get(),
                              kernel.data.get() + element_count(kernel));
    for (const GradTensor& grads : conv.kernel_grads)
      out.conv_grads.insert(out.conv_grads.end(), grads.data.get(),
                            grads.data.get() + element_count(grads));
    const auto& fc = static_cast<const FcLayer&>(*network.layers.back());
    out.fc_weights.resize(static_cast<std::size_t>(element_count(fc.weights)));
    // fc_weight_index translates input m and output n to wherever the layer keeps that weight, so
    // the file does not depend on the layer's arrangement. With a width of 1,568, the weight of m
    // = 3, n = 2 is saved at 3,139.
    for (int32_t n = 0; n < fc.weights.height; ++n)
      for (int32_t m = 0; m < fc.weights.width; ++m)
        out.fc_weights[static_cast<std::size_t>(n) * fc.weights.width + m] =
            fc.weights.data[fc_weight_index(fc, m, n)];
    out.fc_grads = fc.unit_grads;
  }
  return saved;
}

// Building draws initial weights, which are then overwritten; the generator is set last, so
// those draws leave no trace.
void restore_bank(const SavedBank& saved, NetworkBank& bank) {
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    const SavedNetwork& in = saved.networks[index];
    Network& network = bank[index];
    build_network(network, index, PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH);
    network.steps_taken = in.steps_taken;
    network.last_error = in.last_error;
    auto& conv = static_cast<ConvLayer&>(*network.layers.front());
    for (int32_t k = 0; k < CONV_KERNELS; ++k)
      for (int32_t e = 0; e < KERNEL_ELEMENTS; ++e) {
        // Kernels lie end to end in the saved vector: element 10 of kernel 2 comes from 2 × 75 +
        // 10 = 160. The index is not checked, so the vectors must have their full length, as those
        // from decode_bank do.
        conv.kernels[k].data[e] = in.conv_weights[k * KERNEL_ELEMENTS + e];
        conv.kernel_grads[k].data[e] = in.conv_grads[k * KERNEL_ELEMENTS + e];
      }
    auto& fc = static_cast<FcLayer&>(*network.layers.back());
    for (int32_t n = 0; n < fc.weights.height; ++n)
      for (int32_t m = 0; m < fc.weights.width; ++m)
        fc.weights.data[fc_weight_index(fc, m, n)] =
            in.fc_weights[static_cast<std::size_t>(n) * fc.weights.width + m];
    fc.unit_grads = in.fc_grads;
  }
  set_random_state(saved.random_state);
}

std::vector<uint8_t> encode_bank(const SavedBank& saved) {
  Writer out;
  out.bytes.reserve(bank_file_size());
  out.bytes.insert(out.bytes.end(), BANK_MAGIC.begin(), BANK_MAGIC.end());
  out.u32(BANK_VERSION);
  out.u32(NETWORK_COUNT);
  out.u64(saved.training.size);
  out.bytes.insert(out.bytes.end(), saved.training.sha256.begin(), saved.training.sha256.end());
  out.u32(saved.random_state);
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    const SavedNetwork& network = saved.networks[index];
    out.u32(static_cast<uint32_t>(index));
    out.u32(static_cast<uint32_t>(network.steps_taken));
    out.f32(network.last_error);
    // These are the program's constants, not the lengths of the vectors written below. A
    // SavedNetwork with vectors of other lengths would still be encoded under these sizes. The
    // order must match the reads in check_network_sizes.
    for (uint32_t size : {uint32_t{CONV_KERNELS}, uint32_t{CONV_WINDOW}, uint32_t{CONV_WINDOW},
                          uint32_t{PICTURE_DEPTH}, uint32_t{POOLED_VALUES},
                          static_cast<uint32_t>(network_outputs(index))})
      out.u32(size);
    for (float w : network.conv_weights) out.f32(w);
    out.pairs(network.conv_grads);
    for (float w : network.fc_weights) out.f32(w);
    out.pairs(network.fc_grads);
  }
  // The checksum is computed before its own four bytes are appended, so it covers everything ahead
  // of it, magic included.
  out.u32(crc32(out.bytes));
  return out.bytes;
}

// Magic, version and length first, so a foreign, newer or cut-off file is named as such;
// then the checksum, so a damaged byte is called damage; then the stored sizes, which only a
// writer of other networks could get wrong; then every weight, which must be finite.
BankDecoding decode_bank(std::span<const uint8_t> bytes) {
  auto fail = [](std::string error) { return BankDecoding{std::nullopt, std::move(error)}; };
  if (bytes.empty()) return fail("is empty, not a bank file");
  // Compares no more bytes than there are, so a file holding just the first three bytes of the
  // magic passes here and is reported as cut short instead of foreign.
  const std::size_t magic_bytes = std::min(bytes.size(), BANK_MAGIC.size());
  if (std::memcmp(bytes.data(), BANK_MAGIC.data(), magic_bytes) != 0)
    return fail("is not a bank file (it does not begin with \"CNNBANK\")");
  const std::size_t expected = bank_file_size();
  // The version occupies bytes 8 to 11, so it can be read once 12 bytes exist. It is judged before
  // the length because the expected length holds for this version only.
  if (bytes.size() >= 12) {
    Reader version_reader{bytes, 8};
    const uint32_t version = version_reader.u32();
    if (version != BANK_VERSION)
      return fail("is a bank file of version " + std::to_string(version) +
                  "; this program reads version " + std::to_string(BANK_VERSION));
  }
  if (bytes.size() < expected)
    return fail("is cut short: " + std::to_string(bytes.size()) + " of " +
                std::to_string(expected) + " bytes, ending in " + section_at(bytes.size()));
  if (bytes.size() > expected)
    return fail("has " + std::to_string(bytes.size() - expected) +
                " bytes after its checksum; a bank file is " + std::to_string(expected) + " bytes");
  // From here the length is exact, which is what allows the readers below to go without bounds
  // checks.
  const std::span<const uint8_t> body = bytes.first(expected - CHECKSUM_BYTES);
  Reader checksum_reader{bytes, body.size()};
  const uint32_t stored = checksum_reader.u32(), computed = crc32(body);
  if (stored != computed)
    return fail("is damaged: its CRC-32 is " + hex32(computed) + " but it records " +
                hex32(stored));

  // Offset 12 skips the magic and the version, both already checked.
  Reader in{bytes, 12};
  const uint32_t networks = in.u32();
  if (networks != NETWORK_COUNT)
    return fail("holds " + std::to_string(networks) + " networks; the program has " +
                std::to_string(NETWORK_COUNT));
  SavedBank saved;
  saved.training.size = in.u64();
  std::memcpy(saved.training.sha256.data(), bytes.data() + in.at, saved.training.sha256.size());
  in.at += saved.training.sha256.size();
  saved.random_state = in.u32();
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    const std::size_t start = in.at;
    if (std::string error = check_network_sizes(in, index); !error.empty()) return fail(error);
    // check_network_sizes has moved `in` past the steps and last error without keeping them. A
    // second reader goes back to them, 4 bytes after the network's start, and leaves `in` at the
    // weights.
    Reader records{bytes, start + 4};
    SavedNetwork& network = saved.networks[index];
    network.steps_taken = static_cast<int32_t>(records.u32());
    network.last_error = records.f32();
    const NetworkSections s = sections_of(index);
    // Section sizes are in bytes, so they are divided by the element size: 2,400 / 4 and 4,800 / 8
    // both give 600, one pair for each convolution weight.
    in.floats(network.conv_weights, s.conv_weights / 4);
    in.pairs(network.conv_grads, s.conv_grads / 8);
    in.floats(network.fc_weights, s.fc_weights / 4);
    in.pairs(network.fc_grads, s.fc_grads / 8);
    if (std::string error = check_network_weights(network, index); !error.empty())
      return fail(error);
  }
  return {std::move(saved), ""};
}
