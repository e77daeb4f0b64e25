// The built cnn-demo program with a training file it cannot use: it says why on standard
// error, never blocks, and a file too big for memory ends it with status 1 and a message.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "data_files.h"
#include "full_disk.h"
#include "net/kernel_path.h"
#include "run_program.h"

namespace {

constexpr const char* NO_TRAINING = "status: Loading Training data 1 of 21\n"
                                    "status: results: ? 0.0 confidence\n";

// cnn-demo --headless in `folder`, ended after 60 s should it block; `prefix` goes before the
// program on the command line (a memory limit, another user).
Outcome run_demo(const TempFolder& folder, const std::string& prefix, const std::string& args) {
  return run_command(folder, "cd " + shell_quoted(folder.path()) + " && " + prefix + " timeout 60 " +
                                 shell_quoted(CNN_DEMO_EXE) + " --headless " + args);
}

std::string warning_for(const std::string& problem) {
  return "cnn-demo: the training file data/train.bin " + problem +
         ": the networks will learn nothing\n";
}

// The run of a program whose training file gives no sample: the warning, then the usual
// two status lines, nothing learned, status 0. Standard error ends with the key hint that
// follows every training.
void expect_warned_run(const Outcome& r, const std::string& problem) {
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.rfind(warning_for(problem) + "keys: Tab shows ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), warning_for(problem).size() - 1) << r.err;
  EXPECT_EQ(r.err.find('\n', warning_for(problem).size()), r.err.size() - 1) << r.err;
  EXPECT_EQ(r.out, NO_TRAINING);
}

}  // namespace

TEST(DemoProgram, WarnsOfAnEmptyShortOrSpecialTrainingFile) {
  const struct {
    const char* name;
    void (*make)(const std::filesystem::path& file);
    std::string problem;
  } cases[] = {
      {"empty", [](const std::filesystem::path& f) { write_bytes(f, {}); }, "is empty"},
      {"short", [](const std::filesystem::path& f) { write_bytes(f, std::vector<uint8_t>(100, 1)); },
       "holds 100 bytes, less than one 3074-byte record"},
      {"folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); },
       "is a folder, not a file"},
      // Opening a FIFO would wait for a writer for ever: the type decides first.
      {"fifo", [](const std::filesystem::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); },
       "is a FIFO, not a regular file"},
      {"device", [](const std::filesystem::path& f) { std::filesystem::create_symlink("/dev/zero", f); },
       "is a character device, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::filesystem::create_directory(folder / "data");
    c.make(folder / "data" / "train.bin");
    expect_warned_run(run_demo(folder, "", ""), c.problem);
  }
}

// The status lines on a device that takes nothing (as a full disk): status 1 and the reason.
// The reason is the one the failed write gave, not a guess made after it.
TEST(DemoProgram, AStandardOutputThatFailsEndsWithStatus1) {
  TempFolder folder;
  const Outcome r = run_demo(folder, "", "> /dev/full");
  EXPECT_EQ(r.status, 1);
  const std::string said = "cnn-demo: cannot write to standard output: No space left on device\n";
  ASSERT_GE(r.err.size(), said.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - said.size()), said);
}

// No file, or one that is no training file: the warning names the folder looked in, or
// what the file is and the fix, before anything else; the program trains on nothing as before.
TEST(DemoProgram, WarnsOfAMissingFileOrOneThatIsNoTrainingFile) {
  const std::string png_signature = "\x89PNG\r\n\x1a\n";
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;  // empty: no file
    std::string warning;         // the start of the first line; FOLDER stands for the folder
  } cases[] = {
      {"missing", {}, "cnn-demo: no training file data/train.bin here (looked in FOLDER/data)"},
      {"png", std::vector<uint8_t>(png_signature.begin(), png_signature.end()),
       "cnn-demo: the training file data/train.bin holds 8 bytes, less than one 3074-byte record"
       ": the networks will learn nothing\ncnn-demo: warning: data/train.bin is a PNG picture, "
       "not a training file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::filesystem::create_directory(folder / "data");
    if (!c.bytes.empty()) write_bytes(folder / "data" / "train.bin", c.bytes);
    const Outcome r = run_demo(folder, "", "");
    std::string warning = c.warning;
    if (const std::size_t at = warning.find("FOLDER"); at != std::string::npos)
      warning.replace(at, 6, std::filesystem::canonical(folder.path()).string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.rfind(warning, 0), 0u) << r.err;
    EXPECT_EQ(r.out, NO_TRAINING);
  }
}

// Permission bits do not stop root, so as root the program runs as user nobody.
TEST(DemoProgram, WarnsOfAnUnreadableTrainingFileWithTheReason) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "data");
  write_bytes(folder / "data" / "train.bin", std::vector<uint8_t>(3074 * 2, 0));
  std::filesystem::permissions(folder / "data" / "train.bin", std::filesystem::perms::none);
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
  const std::string prefix = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
  const Outcome r = run_demo(folder, prefix, "");
  // 126: the other user may not reach the program (a build under a private folder).
  if (r.status == 126 || r.status == 127 || r.err.find("setpriv") != std::string::npos)
    GTEST_SKIP() << "cannot run as another user here: " << r.err;
  expect_warned_run(r, "cannot be opened: Permission denied");
}

// A sparse file of 3 GB read under a 460 MB address-space limit, with one job (on the main
// thread) and with four (on worker threads).
TEST(DemoProgram, TrainingFileBeyondMemoryEndsWithStatus1AndTheSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#else
  const struct {
    uint64_t size;
    const char* jobs;
    std::string message;
  } cases[] = {
      {3'000'000'000, "1", "data/train.bin: reading it needs 3000000001 bytes of memory"},
      {3'000'000'000, "4", "data/train.bin: reading it needs 3000000001 bytes of memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, --jobs " + c.jobs);
    TempFolder folder;
    std::filesystem::create_directory(folder / "data");
    write_bytes(folder / "data" / "train.bin", {});
    std::filesystem::resize_file(folder / "data" / "train.bin", c.size);  // sparse: all zero
    const Outcome r = run_demo(folder, "ulimit -v 460000 &&", std::string("--jobs ") + c.jobs);
    EXPECT_EQ(r.status, 1);
    // After the training display's first line, which counts the steps that were to come.
    EXPECT_TRUE(r.err.ends_with("cnn-demo: " + c.message + ", more than the system gives\n"))
        << r.err;
    EXPECT_EQ(r.out, "status: Loading Training data 1 of 21\n");
  }
#endif
}

// A screenshot or a bank that cannot be written is refused before the training, which on
// this file (every coarse class) would take minutes: status 1 at once, the place named,
// not one progress or status line, nothing written.
TEST(DemoProgram, OutputsThatCannotBeWrittenFailBeforeTraining) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "data");
  std::vector<Labels> labels;
  for (uint8_t c = 0; c < 20; ++c) labels.push_back({c, 0});
  write_bytes(folder / "data" / "train.bin", test_records(labels));
  std::filesystem::create_directory(folder / "a-folder");
  std::filesystem::create_directory(folder / "shots.png");
  const struct {
    std::string args, message;
  } cases[] = {
      {"--screenshot shots.png", "shots.png: is a folder"},
      {"--screenshot missing/shot.png", "missing/shot.png: its folder missing does not exist"},
      {"--screenshot data/train.bin/shot.png", "data/train.bin is a file, not a folder"},
      {"--bank missing/bank.cnn", "missing/bank.cnn: its folder missing does not exist"},
      {"--bank a-folder", "a-folder"},
      {"--screenshot /proc/shot.png", "/proc/shot.png: cannot create a file"},
      // A screenshot over the bank still to be saved, by the same name or another way to it
      // (the training file's name never ends in .png, which a screenshot's must).
      {"--bank new.png --screenshot new.png",
       "new.png: is both the bank and the screenshot; give each output its own name"},
      {"--bank new.png --screenshot ./new.png",
       "./new.png: is both the bank and the screenshot; give each output its own name"},
  };
  const std::set<std::string> before = listing(folder.path());
  for (const auto& c : cases) {
    if (c.args.find("/proc") != std::string::npos && !std::filesystem::is_directory("/proc"))
      continue;
    SCOPED_TRACE(c.args);
    const Outcome r = run_demo(folder, "", "--jobs 1 " + c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(listing(folder.path()), before);
  }
}

// The samples stay bytes in the file's one copy: 40,000 records (123 MB, all zero, so
// networks 0 and 20 take them all), whose samples as floats would need 492 MB, train under
// the same 460 MB limit.
TEST(DemoProgram, TrainsOnAFileWhoseSamplesAsFloatsWouldNotFitInMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#else
  TempFolder folder;
  std::filesystem::create_directory(folder / "data");
  write_bytes(folder / "data" / "train.bin", {});
  std::filesystem::resize_file(folder / "data" / "train.bin", 3074 * 40'000);  // sparse
  const Outcome r = run_demo(folder, "ulimit -v 460000 &&", "--jobs 2");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string last = "status: results: ? 0.0 confidence\n";
  EXPECT_EQ(r.out.rfind("status: Loading Training data 1 of 21\ncase 1000 err=", 0), 0u);
  ASSERT_GE(r.out.size(), last.size());
  EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last);
  std::size_t lines = 0;
  for (std::size_t at = r.out.find("case "); at != std::string::npos; at = r.out.find("case ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2u * 120u) << "networks 0 and 20: three passes over 40,000 samples each";
#endif
}

// --version: the project's version and the paths this processor runs, the default first,
// under the name the program was run by; a full disk is a failure, not a silent success.
TEST(DemoProgram, VersionNamesTheProjectVersionAndTheDefaultCodePath) {
  TempFolder folder;
  std::filesystem::create_symlink(CNN_DEMO_EXE, folder / "my-demo");
  const Outcome r = run_command(folder, shell_quoted(folder / "my-demo") + " --version");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind(std::string("my-demo ") + CNN_PROJECT_VERSION + "\n"
                            "code paths this processor runs: " +
                            kernel_path_name(best_kernel_path()) + " (the default)",
                        0),
            0u)
      << r.out;
  EXPECT_EQ(r.err, "");
  const Outcome bad = run_command(folder, shell_quoted(folder / "my-demo") + " --jobs x");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.rfind("my-demo: --jobs takes a whole number", 0), 0u) << bad.err;
  EXPECT_NE(bad.err.find("usage: my-demo [--jobs N]"), std::string::npos) << bad.err;
  if (std::filesystem::exists("/dev/full")) {
    const Outcome full = run_command(folder, shell_quoted(CNN_DEMO_EXE) + " --version > /dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("cannot write to standard output: No space left on device"),
              std::string::npos)
        << full.err;
  }
}

// Help and version on a full disk: status 1 and the reason, never a silent success.
TEST(DemoProgram, HelpAndVersionOnAFullDiskFail) {
  expect_full_disk_refused(CNN_DEMO_EXE, "cnn-demo", {"--help", "-h", "--version", "--help --version"});
}

// With --bank, a FIFO as the training file is refused by its type and never opened, which
// would wait for a writer for ever: a bank to load and one to train, each at once, and the
// refusal alone said (no warning about training on it first). The bank, read once, may
// itself come through a FIFO.
TEST(DemoProgram, ABankNeverOpensAFifoTrainingFile) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "data");
  ASSERT_EQ(mkfifo((folder / "data" / "train.bin").c_str(), 0600), 0);
  write_bytes(folder / "empty.bin", {});
  // A bank to load: made by a run on an empty training file, which trains nothing.
  const Outcome made = run_command(folder, "cd " + shell_quoted(folder.path()) +
                                               " && mkdir other && cd other && mkdir data && "
                                               ": > data/train.bin && timeout 60 " +
                                               shell_quoted(CNN_DEMO_EXE) +
                                               " --headless --bank ../saved.cnn");
  ASSERT_EQ(made.status, 0) << made.err;
  for (const char* bank : {"new.cnn", "saved.cnn"}) {
    SCOPED_TRACE(bank);
    const Outcome r = run_command(folder, "cd " + shell_quoted(folder.path()) + " && timeout 10 " +
                                              shell_quoted(CNN_DEMO_EXE) + " --headless --bank " +
                                              bank + " < /dev/null");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cnn-demo: data/train.bin: is a FIFO, not a regular file\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "new.cnn"));

  ASSERT_EQ(mkfifo((folder / "other" / "bank.fifo").c_str(), 0600), 0);
  const Outcome fed = run_command(
      folder, "cd " + shell_quoted(folder / "other") +
                  " && { timeout 30 sh -c 'cat ../saved.cnn > bank.fifo' & timeout 30 " +
                  shell_quoted(CNN_DEMO_EXE) + " --headless --bank bank.fifo; status=$?; wait; "
                  "exit $status; }");
  EXPECT_EQ(fed.status, 0) << fed.err;
  EXPECT_EQ(fed.out, made.out);
  EXPECT_EQ(fed.err.find("saved the trained networks"), std::string::npos) << fed.err;
}
