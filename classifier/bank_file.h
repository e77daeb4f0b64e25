// The bank file: everything that makes a trained bank, as bytes (layout in
// docs/bank-file.md). Encoding and decoding are pure functions over bytes, so they can be
// fuzzed and the browser build can share them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "classifier/bank.h"
#include "io/sha256.h"

inline constexpr std::array<uint8_t, 8> BANK_MAGIC = {'C', 'N', 'N', 'B', 'A', 'N', 'K', 0};
constexpr uint32_t BANK_VERSION = 1;

// The training file a bank was trained on: its length in bytes and its SHA-256.
struct TrainingIdentity {
  uint64_t size = 0;
  Sha256Digest sha256{};
};

TrainingIdentity identify_training_bytes(std::span<const uint8_t> bytes);

// One network's learned state, in the layers' own element order (never a fast path's copy);
// the fully connected weights in the input tensor's order, whatever order the layer keeps.
struct SavedNetwork {
  int32_t steps_taken = 0;
  float last_error = 0.0f;
  std::vector<float> conv_weights;    // kernel k, element (i, j, z): k × 75 + (z × 5 + j) × 5 + i
  std::vector<GradPair> conv_grads;   // one pair per convolution weight, same order
  std::vector<float> fc_weights;      // w(m, n): n × 1,568 + m
  std::vector<GradPair> fc_grads;     // one pair per output
};

struct SavedBank {
  TrainingIdentity training;
  uint32_t random_state = 0;  // the generator after training
  std::array<SavedNetwork, NETWORK_COUNT> networks;
};

// Copies every weight and gradient pair of a built bank of the program's architecture.
SavedBank save_bank(const NetworkBank& bank, const TrainingIdentity& training,
                    uint32_t random_state);

// Builds every network of `bank` (which must be empty) with the saved weights and pairs,
// records its training, and sets the generator to the saved state.
void restore_bank(const SavedBank& saved, NetworkBank& bank);

// The file's bytes, checksum included.
std::vector<uint8_t> encode_bank(const SavedBank& saved);

struct BankDecoding {
  std::optional<SavedBank> bank;
  std::string error;  // what is wrong when there is no bank; a phrase without the file name
};

// Checks magic, version, length, checksum, every size and that every weight is finite
// before it returns a bank.
BankDecoding decode_bank(std::span<const uint8_t> bytes);

// Exact size of a version-1 file of the program's 21 networks.
std::size_t bank_file_size();
