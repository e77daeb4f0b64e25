// The built cnn-data program itself: exit statuses and messages as a shell sees them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "full_disk.h"
#include "net/kernel_path.h"
#include "run_program.h"
#include "tool_fixture.h"

namespace {

// Runs cnn-data with `args` (already quoted for the shell), its output into files of
// `folder`.
Outcome run_program(const TempFolder& folder, const std::string& args) {
  // The program's path is quoted here, while args reaches the shell untouched: callers quote their
  // own paths, and an empty args runs the bare program.
  return run_command(folder, shell_quoted(CNN_DATA_EXE) + " " + args);
}

}  // namespace

TEST(CnnDataProgram, WithoutArgumentsPointsAtHelpWithStatus2) {
  TempFolder folder;
  const Outcome r = run_program(folder, "");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(
      r.err,
      "cnn-data: no command given\nrun 'cnn-data --help' for the commands and their arguments\n");
}

TEST(CnnDataProgram, HelpGoesToStandardOutput) {
  TempFolder folder;
  const Outcome r = run_program(folder, "--help");
  EXPECT_EQ(r.status, 0);
  // rfind from position 0 can match only at the very beginning, so a result of 0 means the output
  // starts with this text. The other prefix checks below work the same way.
  EXPECT_EQ(r.out.rfind("usage: cnn-data COMMAND ARGUMENTS\n", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(CnnDataProgram, BadInputFailsWithStatus1AndLeavesNoOutput) {
  TempFolder folder;
  // Two records of 3074 bytes make 6148, and the 3 trailing bytes bring the file to 6151, which is
  // no multiple of 3074.
  write_bytes(folder / "raw.bin", test_records({{0, 30}, {0, 4}}, 3));
  const Outcome r = run_program(folder, "convert " + shell_quoted(folder / "raw.bin") + " " +
                                            shell_quoted(folder / "train.bin"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("raw.bin: 6151 bytes is not a whole number of 3074-byte records"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"raw.bin"}));
}

TEST(CnnDataProgram, ConvertsAndReports) {
  TempFolder folder;
  write_bytes(folder / "raw.bin", test_records({{0, 30}, {0, 4}}));
  Outcome r = run_program(folder, "convert " + shell_quoted(folder / "raw.bin") + " " +
                                      shell_quoted(folder / "train.bin"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("converted 2 records"), std::string::npos);
  EXPECT_EQ(read_bytes(folder / "train.bin")[1], 1);  // fine label 30: second of coarse class 0
  // Only coarse class 0 occurs in train.bin, so info lists the others as missing. The file is
  // readable and the verdict goes to standard output, yet the status is still 1.
  r = run_program(folder, "info " + shell_quoted(folder / "train.bin"));
  EXPECT_EQ(r.status, 1);  // a script can stop here
  EXPECT_NE(r.out.find("not ready for training: no picture of coarse class 1 2 3"),
            std::string::npos)
      << r.out;

  std::vector<Labels> every_class;
  for (uint8_t c = 0; c < 20; ++c) every_class.push_back({c, 0});
  write_bytes(folder / "ready.bin", test_records(every_class));
  r = run_program(folder, "info " + shell_quoted(folder / "ready.bin"));
  EXPECT_EQ(r.status, 0);
  // The newline in front matters: "not ready for training" contains "ready for training", so a
  // search without it would also pass on the opposite verdict.
  EXPECT_NE(r.out.find("\nready for training\n"), std::string::npos) << r.out;
}

TEST(CnnDataProgram, BadNumberIsAUsageError) {
  TempFolder folder;
  // Zero is the first value below the accepted range. A bad argument gives status 2, unlike bad
  // file contents, which give 1, and s.bin must not appear.
  const Outcome r = run_program(folder, "synth " + shell_quoted(folder / "s.bin") + " --records 0");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--records takes a whole number from 1 to 1000000, not '0'"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder / "s.bin"));
}

// The shell sees status 1 and one line naming the file, and training never starts: no
// progress line on standard output.
TEST(CnnDataProgram, EvaluateRejectsBadFilesWithStatus1) {
  TempFolder folder;
  std::vector<Labels> labels;
  // The training file is valid on its own, with all twenty coarse classes and the highest legal
  // fine position, so each refusal below comes from the test file.
  for (uint8_t c = 0; c < 20; ++c) labels.push_back({c, 4});
  write_bytes(folder / "train.bin", test_records(labels));
  write_bytes(folder / "odd.bin", test_records({{2, 2}}, 1));
  write_bytes(folder / "labels.bin", test_records({{2, 2}, {30, 2}}));
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // resize fills the rest with zeros. 6994 bytes are two records and 846 bytes over, so the length
  // alone would also be wrong; the expected message requires the PNG signature to take precedence
  // over it.
  png.resize(6994);
  write_bytes(folder / "rose.png", png);
  struct Case {
    std::string test, message;
  };
  const Case cases[] = {
      {"missing.bin", "missing.bin: no such file"},
      {"odd.bin",
       "odd.bin: 3075 bytes is not a whole number of 3074-byte records (1 record and 1 byte "
       "over)"},
      {"labels.bin", "labels.bin: record 1 (at byte 3074): coarse label 30 is over 19"},
      // In the words cnn-demo warns with, whatever the picture's length.
      {"rose.png", "rose.png: is a PNG picture, not a training file"},
  };
  for (const Case& c : cases) {
    const Outcome r = run_program(folder, "evaluate " + shell_quoted(folder / "train.bin") + " " +
                                              shell_quoted(folder / c.test) + " --out " +
                                              shell_quoted(folder / "out"));
    EXPECT_EQ(r.status, 1) << c.test;
    // Each message starts with the file name, so joining it to the folder yields the full path
    // followed by the reason. Comparing all of standard error also rules out a second line.
    EXPECT_EQ(r.err, "cnn-data: " + (folder / c.message).string() + "\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(listing(folder.path()),
            (std::set<std::string>{"train.bin", "odd.bin", "labels.bin", "rose.png"}));
  // convert needs an output argument and gets /dev/null, while info takes the file alone. The two
  // word the refusal differently, convert with the path in front and info as its verdict, so the
  // first letter of the command selects the expected text.
  for (const char* command : {"convert", "info"}) {
    const Outcome r = run_program(folder, std::string(command) + " " + shell_quoted(folder / "rose.png") +
                                              (command[0] == 'c' ? " /dev/null" : ""));
    EXPECT_EQ(r.status, 1) << command;
    const std::string said = (folder / "rose.png").string() + ": is a PNG picture, not a training file";
    EXPECT_NE((r.err + r.out).find(command[0] == 'c' ? said : "not ready for training: is a PNG picture, not a training file\n"),
              std::string::npos)
        << command << ": " << r.err << r.out;
  }
}

#ifndef _WIN32
// Without the font the pictures need, the commands that draw say which font and package,
// exit 1 and write nothing; evaluate says so before any training.
TEST(CnnDataProgram, MissingFontIsReportedBeforeAnyWork) {
  TempFolder folder;
  // A fontconfig configuration with an empty root element names no font folders, so fontconfig
  // finds no fonts even on a machine that has them installed.
  write_bytes(folder / "no-fonts.conf",
              std::vector<uint8_t>{'<', 'f', 'o', 'n', 't', 'c', 'o', 'n', 'f', 'i', 'g', '/', '>'});
  std::vector<Labels> labels;
  for (uint8_t c = 0; c < 20; ++c) labels.push_back({c, 4});
  write_bytes(folder / "train.bin", test_records(labels));
  const std::string without_fonts = "FONTCONFIG_FILE=" + shell_quoted(folder / "no-fonts.conf") + " ";
  const std::string train = shell_quoted(folder / "train.bin");
  for (const std::string& args :
       {"sheet " + train + " " + shell_quoted(folder / "sheet.png"),
        "evaluate " + train + " " + train + " --out " + shell_quoted(folder / "out")}) {
    const std::string command = "env " + without_fonts + shell_quoted(CNN_DATA_EXE) + " " + args;
    const std::string out = (folder / "stdout.txt").string(), err = (folder / "stderr.txt").string();
    const int raw = std::system((command + " > " + shell_quoted(out) + " 2> " + shell_quoted(err)).c_str());
    // system returns a wait status, not an exit code. WEXITSTATUS has a meaning only after a
    // normal exit, so that is asserted first.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1) << args;
    const std::vector<uint8_t> e = read_bytes(err), o = read_bytes(out);
    EXPECT_EQ(std::string(e.begin(), e.end()),
              "cnn-data: no usable font: fontconfig finds no DejaVu Sans (on Debian it is the "
              "package fonts-dejavu-core)\n");
    EXPECT_TRUE(o.empty()) << args;
    // The captured output lies in the folder that the final listing covers, so both files have to
    // go before that comparison.
    std::filesystem::remove(out);
    std::filesystem::remove(err);
  }
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"no-fonts.conf", "train.bin"}));
}
#endif

// --version, and every message under the name the program was run by (a link, an
// installed copy); a full disk is a failure, not a silent success.
TEST(CnnDataProgram, VersionAndMessagesNameTheProgramAsItWasRun) {
  TempFolder folder;
  std::filesystem::create_symlink(CNN_DATA_EXE, folder / "my-data");
  const std::string program = shell_quoted(folder / "my-data");
  Outcome r = run_command(folder, program + " --version");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind(std::string("my-data ") + CNN_PROJECT_VERSION + "\n"
                            "code paths this processor runs: " +
                            kernel_path_name(best_kernel_path()) + " (the default)",
                        0),
            0u)
      << r.out;
  r = run_command(folder, program);
  EXPECT_EQ(r.err, "my-data: no command given\nrun 'my-data --help' for the commands and their arguments\n");
  r = run_command(folder, program + " info --help");
  EXPECT_EQ(r.out.rfind("usage: my-data info FILE\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("run 'my-data --help' for every command"), std::string::npos) << r.out;
  // Writes to /dev/full fail as if no space were left, which imitates a full disk without filling
  // one. Where the device does not exist, this step is skipped.
  if (std::filesystem::exists("/dev/full")) {
    r = run_command(folder, program + " --version > /dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("my-data: cannot write to standard output", 0), 0u) << r.err;
  }
}

// "-" as standard input and output, a pipe as /dev/stdin and /dev/null as an output: the
// bytes are those of the files, and what was done is said on standard error alone.
TEST(CnnDataProgram, StandardStreamsAndDevicesServeAsFiles) {
  TempFolder folder;
  const std::string exe = shell_quoted(CNN_DATA_EXE) + " ";
  const std::filesystem::path raw = folder / "raw.bin", train = folder / "train.bin";
  write_bytes(raw, test_records({{0, 30}, {0, 4}}));
  Outcome r = run_command(folder, exe + "convert " + shell_quoted(raw) + " " + shell_quoted(train));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> converted = read_bytes(train);

  r = run_command(folder, exe + "convert " + shell_quoted(raw) + " -");
  EXPECT_EQ(r.status, 0) << r.err;
  // Building the string from an iterator range keeps zero bytes, which a C string would end at, so
  // the whole binary output is compared.
  EXPECT_EQ(r.out, std::string(converted.begin(), converted.end()));
  EXPECT_EQ(r.err, "converted 2 records from " + raw.string() + " to standard output\n");
  r = run_command(folder, exe + "convert - " + shell_quoted(folder / "piped.bin") + " < " + shell_quoted(raw));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_bytes(folder / "piped.bin"), converted);
  EXPECT_EQ(r.err, "converted 2 records from standard input to " + (folder / "piped.bin").string() + "\n");
  // cat makes standard input a real pipe, unlike the redirected file above. The message repeats
  // /dev/stdin and /dev/null as given, whereas "-" is spelled out as standard input or standard
  // output.
  r = run_command(folder, "cat " + shell_quoted(raw) + " | " + exe + "convert /dev/stdin /dev/null");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "converted 2 records from /dev/stdin to /dev/null\n");

  // A pipeline's status is that of its last command, here info, so synth is checked through its
  // message on standard error. Its 100 records of 3074 bytes give the 307400 bytes that info must
  // count.
  r = run_command(folder, exe + "synth - --records 100 | " + exe + "info -");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("standard input: 307400 bytes\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\nready for training\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "wrote 100 synthetic records (seed 1) to standard output\n");

  // Standard input cannot supply both files, since the first read would use it up. The redirected
  // file is valid, so the refusal is about the arguments and has status 2.
  r = run_command(folder, exe + "evaluate - - < " + shell_quoted(train));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("cnn-data: evaluate: standard input ('-') can be only one of the inputs\n", 0), 0u)
      << r.err;
  // The bank's bytes would mix with the progress lines on standard output, so "-" is refused as
  // the output of train.
  r = run_command(folder, exe + "train " + shell_quoted(train) + " -");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("cnn-data: train: the progress lines go to standard output", 0), 0u) << r.err;
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"raw.bin", "train.bin", "piped.bin"}));
}

// Help and version on a full disk: status 1 and the reason, never a silent success.
TEST(CnnDataProgram, HelpAndVersionOnAFullDiskFail) {
  expect_full_disk_refused(CNN_DATA_EXE, "cnn-data", {"--help", "-h", "sheet --help", "--version"});
}
