// The built cnn-data program on inputs bigger than memory or without end, under an
// address-space limit as a small machine would impose: status 1 and a message naming the
// file and the size, never a crash; convert streams, so it needs no memory for the input.
#include <gtest/gtest.h>

#include "run_program.h"
#include "tool_fixture.h"

namespace {

// cnn-data under a 600 MB address-space limit: room for 128 MB read and 256 MB more beside
// the program and its libraries (cairo's among them), not for 256 MB and 512 MB more.
Outcome run_limited(const TempFolder& folder, const std::string& args) {
  return run_command(folder, "ulimit -v 600000 && " + shell_quoted(CNN_DATA_EXE) + " " + args);
}

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#else
  return false;
#endif
}

}  // namespace

// A sparse file of 1,000,000 zero records (3 GB) and the endless /dev/zero: the reading
// commands need more than the limit and say so; convert finds the first bad label at once.
TEST(CnnDataProgram, InputsBeyondMemoryEndWithStatus1AndTheSize) {
  if (sanitized()) GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
  TempFolder folder;
  const std::filesystem::path big = folder / "big.bin";
  write_bytes(big, {});
  std::filesystem::resize_file(big, uintmax_t{3074} * 1'000'000);
  const std::string needs_big = big.string() + ": reading it needs 3074000000 bytes of memory";
  // The endless input would be read up to its 1 GiB limit: more than the 600 MB.
  const std::string needs_zero =
      "/dev/zero: not a regular file; reading it needs up to 1073741824 bytes of memory";
  const std::string zero_label =
      ": record 0 (at byte 0): fine label 0 belongs to coarse class 4, not 0";
  const struct {
    std::string args, message;
  } cases[] = {
      {"info " + shell_quoted(big), needs_big + ", more than the system gives"},
      {"info /dev/zero", needs_zero + ", more than the system gives"},
      {"sheet /dev/zero " + shell_quoted(folder / "s.png"),
       needs_zero + ", more than the system gives"},
      {"evaluate " + shell_quoted(big) + " " + shell_quoted(big),
       needs_big + ", more than the system gives"},
      {"convert /dev/zero " + shell_quoted(folder / "out.bin"),
       "/dev/zero" + zero_label + " (every second byte is 0 to 4: already converted?)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome r = run_limited(folder, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cnn-data: " + c.message + "\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"big.bin"}));
}

// Pictures and records of 2 GB (sparse files) under the 600 MB limit: a picture's type is
// told from its first bytes and its size refused before the rest is read, and a record is
// reached by a seek, so none of them needs the memory of the file.
TEST(CnnDataProgram, ClassifyReadsNoMoreOfAFileThanItTakes) {
  if (sanitized()) GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
  TempFolder folder;
  write_untrained_bank(folder / "bank.cnn");
  const auto sparse = [&folder](const std::string& name, const std::vector<uint8_t>& start,
                                uintmax_t size) {
    write_bytes(folder / name, start);
    std::filesystem::resize_file(folder / name, size);
    return shell_quoted(folder / name);
  };
  const uintmax_t two_gib = uintmax_t{1} << 31;
  const std::string png = sparse("big.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, two_gib);
  const std::string zeros = sparse("zeros.png", {}, two_gib);
  const std::string records = sparse("records.bin", test_records({{4, 0}}), uintmax_t{3074} * 700'000);
  const struct {
    std::string args, err;
    int status;
  } cases[] = {
      {png, "big.png: is 2147483648 bytes, more than the 268435456 a picture may hold", 1},
      {zeros, "zeros.png: is neither a PNG nor a JPEG picture", 1},
      {"--record " + records.substr(0, records.size() - 1) + ":699999\"", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome r = run_limited(folder, "classify --json " + shell_quoted(folder / "bank.cnn") + " " + c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_EQ(r.err, "");
      EXPECT_NE(r.out.find("\"record\":699999,\"status\":"), std::string::npos) << r.out;
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
  }
}

// The endless input under a limit of 1.4 GB: room for its 1 GiB limit, not for twice it, as
// a buffer that doubles would need. It is read to its limit and refused there.
TEST(CnnDataProgram, AnEndlessInputIsReadToItsLimitInTheMemoryOfTheLimit) {
  if (sanitized()) GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
  TempFolder folder;
  const Outcome r =
      run_command(folder, "ulimit -v 1400000 && " + shell_quoted(CNN_DATA_EXE) + " info /dev/zero");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "cnn-data: /dev/zero: not a regular file, and longer than 1073741824 bytes, "
                   "the most read from a pipe or a device\n");
  EXPECT_EQ(r.out, "");
}

// 60 MB of valid records converted under a 20 MB limit: memory does not follow the input.
TEST(CnnDataProgram, ConvertStreamsInMemoryBelowTheInputSize) {
  if (sanitized()) GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
  TempFolder folder;
  std::vector<uint8_t> bytes = test_records({{4, 0}, {19, 89}});  // apple, tractor
  bytes.reserve(bytes.size() * 10'000);
  for (int k = 1; k < 10'000; ++k) bytes.insert(bytes.end(), bytes.begin(), bytes.begin() + 2 * 3074);
  write_bytes(folder / "published.bin", bytes);
  const Outcome r = run_command(folder, "ulimit -v 20000 && " + shell_quoted(CNN_DATA_EXE) +
                                            " convert " + shell_quoted(folder / "published.bin") +
                                            " " + shell_quoted(folder / "train.bin"));
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> converted = read_bytes(folder / "train.bin");
  ASSERT_EQ(converted.size(), bytes.size());
  for (std::size_t at = 0; at < bytes.size(); at += 2 * 3074) {
    ASSERT_EQ(converted[at + 1], 0) << at;
    ASSERT_EQ(converted[at + 3074 + 1], 4) << at;  // tractor, the last of its class
  }
}
