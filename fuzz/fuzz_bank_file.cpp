// The bank file decoder on any bytes, and on a real bank's bytes with the input's patches
// and a checksum made to match, so the checks behind the checksum are reached too. Whatever
// decodes must encode back to the same bytes.
#include <memory>

#include "classifier/bank_file.h"
#include "classifier/build_network.h"
#include "fuzz_input.h"
#include "io/crc32.h"

namespace {

// The file of a freshly built bank: every size right, made once.
const std::vector<uint8_t>& template_bank() {
  static const std::vector<uint8_t> bytes = [] {
    auto bank = std::make_unique<NetworkBank>();
    build_bank(*bank);
    return encode_bank(save_bank(*bank, TrainingIdentity{}, 0));
  }();
  return bytes;
}

void check(std::span<const uint8_t> bytes) {
  const BankDecoding decoded = decode_bank(bytes);
  if (decoded.bank.has_value() == !decoded.error.empty())
    property_failed("a bank and an error, or neither");
  if (decoded.bank) {
    const std::vector<uint8_t> again = encode_bank(*decoded.bank);
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()))
      property_failed("a decoded bank encodes to other bytes");
  }
}

}  // namespace

// Patches: 4 bytes of offset (little-endian, wrapped to the file) and 1 byte of value each.
// The first input byte picks whether the checksum is then made to match.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  check({data, size});
  if (size == 0) return 0;
  std::vector<uint8_t> bytes = template_bank();
  for (std::size_t at = 1; at + 5 <= size; at += 5) {
    const uint32_t offset = data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
                            static_cast<uint32_t>(data[at + 3]) << 24;
    bytes[offset % bytes.size()] = data[at + 4];
  }
  if (data[0] & 1) {
    const std::size_t body = bytes.size() - 4;
    const uint32_t crc = crc32({bytes.data(), body});
    for (int k = 0; k < 4; ++k) bytes[body + k] = static_cast<uint8_t>(crc >> (8 * k));
  }
  check(bytes);
  return 0;
}
