// cnn-data convert on any bytes as the published file: the in-memory conversion and the
// streaming one from a real file must agree, byte for byte or message for message.
#include <stdexcept>

#include "fuzz_input.h"
#include "tools/convert.h"

namespace {

// The converted bytes, or the message of the failure prefixed with "!".
std::vector<uint8_t> in_memory(const std::vector<uint8_t>& published, const std::string& source) {
  try {
    return converted_records(published, source);
  } catch (const std::runtime_error& error) {
    const std::string message = std::string("!") + error.what();
    return std::vector<uint8_t>(message.begin(), message.end());
  }
}

std::vector<uint8_t> streamed(const std::filesystem::path& in, const std::filesystem::path& out) {
  std::error_code ignored;
  std::filesystem::remove(out, ignored);
  try {
    convert_file(in, out);
  } catch (const std::runtime_error& error) {
    if (std::filesystem::exists(out)) property_failed("a failed convert left an output");
    const std::string message = std::string("!") + error.what();
    return std::vector<uint8_t>(message.begin(), message.end());
  }
  std::ifstream file(out, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::filesystem::path in = write_scratch("published.bin", data, size);
  const std::vector<uint8_t> published(data, data + size);
  if (in_memory(published, in.string()) != streamed(in, scratch_folder() / "train.bin"))
    property_failed("streaming and in-memory conversion differ");
  return 0;
}
