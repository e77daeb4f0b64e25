/*
 * Reads the signature, then the rest, refusing a wrong type or excessive known size in between.
 */
#include "picture/picture_file.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "io/standard_stream.h"
#include "picture/picture_decode.h"

std::vector<uint8_t> read_picture_bytes(InputFile& input) {
  const std::string name = input_name(input.path);
  // Set before the first read; a stricter limit from the caller stays.
  input.limit = std::min(input.limit, MAX_PICTURE_FILE_BYTES);
  std::vector<uint8_t> bytes(PICTURE_SIGNATURE_BYTES);
  // Shrinks to what was read, so an empty input is reported as empty, not as eight zero bytes.
  bytes.resize(read_some(input, bytes.data(), bytes.size()));
  if (const std::string problem = picture_type_problem(bytes); !problem.empty())
    throw std::runtime_error(name + ": " + problem);
  if (input.size)
    if (const std::string problem = picture_bytes_problem(*input.size); !problem.empty())
      throw std::runtime_error(name + ": " + problem);
  read_rest(input, bytes);
  return bytes;
}

std::vector<uint8_t> read_picture_file(const std::filesystem::path& path) {
  InputFile input = open_regular_file(path);
  return read_picture_bytes(input);
}
