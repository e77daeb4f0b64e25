#include "classifier/bank_store.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "io/atomic_file.h"
#include "io/read_file.h"
#include "io/sha256.h"
#include "io/standard_stream.h"

namespace fs = std::filesystem;

// A piece at a time, so naming a file takes no copy of it; in WebAssembly this also lets the
// hash run optimised, as a long single call stays in its first, quick compilation.
TrainingIdentity identify_training_file(const fs::path& path) {
  InputFile input = open_regular_file(path);
  std::vector<uint8_t> piece(std::size_t{1} << 20);
  Sha256 hash;
  while (const std::size_t got = read_some(input, piece.data(), piece.size()))
    hash.update({piece.data(), got});
  return {input.consumed, hash.finish()};
}

// A bank has one length: a longer file is read no further, and named by what its first
// bytes are, or by its length when they are a whole bank. A stream (standard input, a FIFO) is read
// one byte past a bank, enough to know it is longer.
SavedBank read_bank_file(const fs::path& path) {
  const std::size_t expected = bank_file_size();
  const bool stream = is_input_stream(path);
  const FileStart start =
      stream ? read_stream_start(path, expected + 1) : read_file_start(path, expected);
  const std::string name = input_name(path);
  BankDecoding decoded = decode_bank({start.bytes.data(), std::min(start.bytes.size(), expected)});
  if (!decoded.bank) throw std::runtime_error(name + ": " + decoded.error);
  if (start.size > expected)
    throw std::runtime_error(name + ": has " +
                             (stream ? std::string("more") : std::to_string(start.size - expected)) +
                             " bytes after its checksum; a bank file is " +
                             std::to_string(expected) + " bytes");
  return std::move(*decoded.bank);
}

void write_bank_file(const fs::path& path, const SavedBank& saved) {
  const std::vector<uint8_t> bytes = encode_bank(saved);
  write_file_atomically(path, [&bytes](std::FILE* file) { put_bytes(file, bytes.data(), bytes.size()); });
}

void check_trained_on(const SavedBank& saved, const fs::path& bank_path,
                      const TrainingIdentity& training, const fs::path& training_path) {
  const TrainingIdentity& trained = saved.training;
  const bool same_size = trained.size == training.size;
  const bool same_hash = trained.sha256 == training.sha256;
  if (same_size && same_hash) return;
  // Files of different length cannot have equal contents, so a size mismatch alone settles both.
  const std::string what = !same_size ? "size and contents differ" : "same size, other contents";
  throw std::runtime_error(
      bank_path.string() + " was trained on another training file than " +
      training_path.string() + " (" + what + "): the bank's was " + std::to_string(trained.size) +
      " bytes with SHA-256 " + hex_digest(trained.sha256) + ", " + training_path.string() +
      " is " + std::to_string(training.size) + " bytes with SHA-256 " +
      hex_digest(training.sha256) +
      "; train a new bank for it (cnn-data train, or --bank with a file that does not exist)");
}
