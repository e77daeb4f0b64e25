/*
 * Feeds argument lists to the command line through run_cli and checks the three things a user
 * sees: the exit status, the standard output and the error text. Status 0 stands for success, 1
 * for trouble with files or data, and 2 for a mistake in the command line itself. Tests that touch
 * files work in a TempFolder, and those about failures compare its contents before and after, so
 * that a refused command is also shown to leave nothing behind. The kernel path is the one piece
 * of state that outlives a run here, which is why the last test puts it back.
 */
#include "tools/cli.h"

#include <gtest/gtest.h>

#include <sstream>

#include "net/kernel_path.h"
#include "run_cli.h"
#include "stdout_file.h"
#include "tool_fixture.h"
#include "tools/synth.h"

TEST(Cli, HelpPrintsTheUsageAndSucceeds) {
  // The third list shows that --help is looked for before the command name is judged: "nonsense"
  // alone would be an unknown command with status 2.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"nonsense", "--help"}}) {
    const Outcome r = run_cli(args);
    EXPECT_EQ(r.status, 0) << args[0];
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. The
    // same idiom is used throughout these tests.
    EXPECT_EQ(r.out.rfind("usage: cnn-data COMMAND ARGUMENTS\n", 0), 0u) << r.out;
    for (const char* command :
         {"convert IN OUT", "synth OUT [--records N] [--seed S]", "info FILE", "sheet FILE OUT.png",
          "evaluate TRAIN TEST [--jobs N] [--out DIR] [--report FILE.md]",
          "train, classify and evaluate also take --code-path PATH"})
      EXPECT_NE(r.out.find(command), std::string::npos) << command;
    EXPECT_EQ(r.err, "");
  }
}

// "--" ends the options and "-h" is help only first or right after the command: after
// them, "-h", "--help" and "--json" are file names, as a user who has such files means.
TEST(Cli, DoubleDashEndsTheOptionsAndDashHIsAFileNameAfterThem) {
  TempFolder folder;
  // This file is never created, so a command that takes its arguments as file names gets as far as
  // opening the first one and fails with status 1. Had "-h" been read as help the status would be
  // 0, and an option error would give 2, so the status tells the three readings apart.
  const std::string missing = (folder / "missing.cnn").string();
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"classify", missing, "-h"}, "cnn-data: " + missing + ": no such file\n"},
      {{"info", "--", "--help"}, "cnn-data: --help: no such file\n"},
      {{"info", "--", "-h"}, "cnn-data: -h: no such file\n"},
      {{"classify", "--", "--json", "x.png"}, "cnn-data: --json: no such file\n"},
      {{"classify", "--top", "2", "--", "-h", "--json"}, "cnn-data: -h: no such file\n"},
      {{"convert", "--", "--in", "--out"}, "cnn-data: --in: no such file\n"},
  };
  for (const auto& c : cases) {
    // The last argument labels a failure in the loop, because the expectations below don't print
    // the case themselves.
    SCOPED_TRACE(c.args.back());
    const Outcome r = run_cli(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

// COMMAND --help: that command's lines of the general help, the notes about it and no
// other command's lines.
TEST(Cli, CommandHelpShowsThatCommandAlone) {
  // The full help is fetched once, so that each command's own help can be held against the same
  // text.
  const std::string general = run_cli({"--help"}).out;
  const struct {
    std::vector<std::string> args;
    // The form need not be the whole line, since it is compared as a prefix: evaluate's stops
    // after [--jobs N], although its line in the general help goes on with --out and --report.
    std::string form;
    bool code_path;  // the note on --code-path belongs to it
  } cases[] = {
      {{"convert", "--help"}, "convert IN OUT", false},
      {{"synth", "-h"}, "synth OUT [--records N] [--seed S]", false},
      {{"info", "--help"}, "info FILE", false},
      {{"sheet", "--help"}, "sheet FILE OUT.png", false},
      {{"train", "--help"}, "train TRAIN BANK [--jobs N] [--out DIR] [--progress-lines FILE]", true},
      {{"classify", "b.cnn", "--help"}, "classify BANK PICTURE... [--top K] [--json] [--record FILE:N]", true},
      {{"evaluate", "--help"}, "evaluate TRAIN TEST [--jobs N]", true},
  };
  for (const auto& c : cases) {
    const Outcome r = run_cli(c.args);
    EXPECT_EQ(r.status, 0) << c.args[0];
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("usage: cnn-data " + c.form, 0), 0u) << r.out;
    EXPECT_NE(general.find("  " + c.form), std::string::npos) << c.form;
    // Compares two truth values, so the note is required where code_path is true and forbidden
    // where it is false.
    EXPECT_EQ(r.out.find("--code-path PATH") != std::string::npos, c.code_path) << r.out;
    EXPECT_NE(r.out.find("exit status: "), std::string::npos) << r.out;
    for (const auto& other : cases) {
      // A command's own form is bound to appear in its help, so only the other commands are looked
      // for.
      if (other.args[0] == c.args[0]) continue;
      // The line break and two spaces match a form listed on a line of its own, as the general
      // help indents them, and not a mention of the command inside a sentence.
      EXPECT_EQ(r.out.find("\n  " + other.form), std::string::npos) << c.args[0] << " shows " << other.form;
    }
  }
}

// Each mistake: status 2, a message saying what is wrong and pointing at --help, and no file.
TEST(Cli, BadCommandLinesExitWithStatus2AndWriteNothing) {
  TempFolder folder;
  // The output name lies inside the watched folder, so a command that wrote before it had checked
  // its options would be caught by the emptiness check at the end. A new case that names an output
  // should use this path too.
  const std::string out = (folder / "out.bin").string();
  struct Case {
    std::vector<std::string> args;
    // Only a part of the error text, which lets a case such as "not '12x'" check the rejected
    // value without repeating the range.
    const char* message;
  };
  // The numbers sit just outside their limits: 1000001 is one over the largest record count, 1025
  // one over the most jobs, and 18446744073709551616 is 2 to the power 64, one more than an
  // unsigned 64-bit seed can hold, so it must be refused and not wrap to 0. Spelling counts as
  // well: "00005", "-0" and "+5" are turned down although their values would be in range.
  const Case cases[] = {
      {{}, "no command given"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"convert", "a"}, "convert: expected IN OUT, got 1 argument(s)"},
      {{"convert", "a", "b", "c"}, "convert: expected IN OUT, got 3 argument(s)"},
      {{"synth"}, "synth: expected OUT, got 0 argument(s)"},
      {{"synth", out, "--records"}, "synth: --records needs a value"},
      {{"synth", out, "--records", "0"},
       "--records takes a whole number from 1 to 1000000, not '0'"},
      {{"synth", out, "--records", "12x"}, "not '12x'"},
      {{"synth", out, "--records", "-5"}, "not '-5'"},
      {{"synth", out, "--records", "1000001"}, "not '1000001'"},
      {{"synth", out, "--seed", "-1"},
       "--seed takes a whole number from 0 to 18446744073709551615"},
      {{"synth", out, "--seed", "18446744073709551616"}, "not '18446744073709551616'"},
      {{"synth", out, "--colour", "red"}, "synth: unknown option --colour"},
      {{"convert", "a", out, "--records", "5"}, "convert: unknown option --records"},
      {{"info"}, "info: expected FILE, got 0 argument(s)"},
      {{"sheet", "f"}, "sheet: expected FILE OUT.png, got 1 argument(s)"},
      {{"sheet", "f", "sheet.jpg"},
       "sheet writes a PNG picture: give it a name ending in .png, not 'sheet.jpg'"},
      {{"sheet", "f", ".png"}, "sheet writes a PNG picture: give it a name ending in .png, not '.png'"},
      {{"evaluate", "a"}, "evaluate: expected TRAIN TEST, got 1 argument(s)"},
      {{"evaluate", "a", "b", "c"}, "evaluate: expected TRAIN TEST, got 3 argument(s)"},
      {{"evaluate", "a", "b", "--jobs", "-1"},
       "--jobs takes a whole number from 0 to 1024, not '-1'"},
      {{"evaluate", "a", "b", "--jobs", "1025"}, "not '1025'"},
      {{"evaluate", "a", "b", "--code-path", "fast"}, "--code-path takes reference, portable"},
      {{"evaluate", "a", "b", "--jobs", "00005"}, "--jobs takes a whole number from 0 to 1024, not '00005'"},
      {{"train", "a", "b", "--jobs", "-0"}, "--jobs takes a whole number from 0 to 1024, not '-0'"},
      {{"synth", out, "--records", "+5"}, "not '+5'"},
      {{"classify", "b", "--top", "03"}, "--top takes a whole number from 1 to 20, not '03'"},
      {{"evaluate", "a", "b", "--out"}, "evaluate: --out needs a value"},
      {{"evaluate", "a", "b", "--records", "5"}, "evaluate: unknown option --records"},
  };
  for (const Case& c : cases) {
    const Outcome r = run_cli(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.err.rfind(std::string("cnn-data: "), 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The pointer to --help is expected with status 2, where the command line was wrong.
    EXPECT_NE(r.err.find("cnn-data --help"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(Cli, ConvertInfoSheetAndSynthReportWhatTheyDid) {
  TempFolder folder;
  // These are labels as convert reads them, with the fine label counted over all classes, such as
  // 89 in coarse class 19. The converted file holds positions 0 to 4 within the coarse class
  // instead, which is what the later commands expect.
  write_bytes(folder / "raw.bin", test_records({{0, 30}, {0, 4}, {19, 89}}));
  const std::string raw = (folder / "raw.bin").string(), train = (folder / "train.bin").string();

  Outcome r = run_cli({"convert", raw, train});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "converted 3 records from " + raw + " to " + train + "\n");
  EXPECT_EQ(r.out, "");  // standard output carries results alone

  r = run_cli({"info", train});  // coarse classes 1 to 18 have no picture
  // info gives status 1 for a file it can read but that isn't fit for training, and still prints
  // its findings on standard output, so a script can test the status while a person reads the
  // reason.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("records: 3 of 3074 bytes\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("not ready for training"), std::string::npos) << r.out;

  r = run_cli({"sheet", train, (folder / "sheet.png").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(", 3 pictures; rows: coarse classes 0-19"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");

  const std::string synth = (folder / "synth.bin").string();
  // The options come in the opposite order to the help text, which shows that their order doesn't
  // matter.
  r = run_cli({"synth", synth, "--seed", "9", "--records", "150"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "wrote 150 synthetic records (seed 9) to " + synth + "\n");
  EXPECT_EQ(r.out, "");
  // Calling the generator directly with the same count and seed must give the same bytes, which
  // proves that both option values reach it.
  synth_file(folder / "again.bin", 150, 9);
  EXPECT_EQ(read_bytes(synth), read_bytes(folder / "again.bin"));
  // This run replaces synth.bin, so it has to come after the byte comparison. It also checks the
  // singular "record" and the default seed of 1.
  EXPECT_EQ(run_cli({"synth", synth, "--records", "1"}).err,
            "wrote 1 synthetic record (seed 1) to " + synth + "\n");
}

TEST(Cli, SynthDefaultsTo10000RecordsFromSeed1) {
  TempFolder folder;
  const Outcome r = run_cli({"synth", (folder / "synth.bin").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  // The expected count comes from the constant, so the test follows a change of the default, while
  // the seed is fixed at 1 here.
  synth_file(folder / "expected.bin", SYNTH_DEFAULT_RECORDS, 1);
  EXPECT_EQ(std::filesystem::file_size(folder / "synth.bin"), SYNTH_DEFAULT_RECORDS * 3074u);
  EXPECT_EQ(read_bytes(folder / "synth.bin"), read_bytes(folder / "expected.bin"));
}

TEST(Cli, DataErrorsExitWithStatus1NamingFileAndRecord) {
  TempFolder folder;
  // Record 0 is good and record 1 pairs coarse class 0 with a fine label of class 11. The good
  // record in front shows that the message counts records from 0 and gives the offset as 1 * 3074.
  write_bytes(folder / "raw.bin", test_records({{0, 30}, {0, 31}}));
  const std::string raw = (folder / "raw.bin").string();
  Outcome r = run_cli({"convert", raw, (folder / "train.bin").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "cnn-data: " + raw +
                ": record 1 (at byte 3074): fine label 31 belongs to coarse class 11, not 0\n");
  // The output must be absent even though record 0 could have been converted before the fault was
  // met.
  EXPECT_FALSE(std::filesystem::exists(folder / "train.bin"));

  r = run_cli({"info", (folder / "missing.bin").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "cnn-data: " + (folder / "missing.bin").string() + ": no such file\n");
  EXPECT_EQ(r.out, "");
}

// Bad files stop evaluate before the training starts: status 1, the file and the record
// named, no progress line on standard output, nothing written.
TEST(Cli, EvaluateChecksBothFilesBeforeTraining) {
  TempFolder folder;
  std::vector<Labels> labels;
  // One record for each of the 20 coarse classes, fine position 0, makes a training file that
  // passes the checks, so a case fails only because of the other file.
  for (uint8_t c = 0; c < 20; ++c) labels.push_back({c, 0});
  write_bytes(folder / "train.bin", test_records(labels));
  // The second argument of test_records adds loose bytes at the end: 3074 + 7 = 3081. In the next
  // file the bad record is the third, hence byte 2 * 3074 = 6148.
  write_bytes(folder / "trailing.bin", test_records({{1, 1}}, 7));
  write_bytes(folder / "coarse.bin", test_records({{1, 1}, {1, 1}, {21, 0}}));
  write_bytes(folder / "fine.bin", test_records({{1, 5}}));
  const std::set<std::string> before = listing(folder.path());
  const std::string train = (folder / "train.bin").string();
  struct Case {
    std::string train, test, message;
  };
  const Case cases[] = {
      {train, (folder / "missing.bin").string(),
       (folder / "missing.bin").string() + ": no such file"},
      {(folder / "missing.bin").string(), train,
       (folder / "missing.bin").string() + ": no such file"},
      {train, (folder / "trailing.bin").string(),
       (folder / "trailing.bin").string() +
           ": 3081 bytes is not a whole number of 3074-byte records"},
      {(folder / "trailing.bin").string(), train,
       (folder / "trailing.bin").string() + ": 3081 bytes is not a whole number"},
      {train, (folder / "coarse.bin").string(),
       (folder / "coarse.bin").string() + ": record 2 (at byte 6148): coarse label 21 is over 19"},
      {train, (folder / "fine.bin").string(),
       (folder / "fine.bin").string() + ": record 0 (at byte 0): fine position 5 is over 4"},
  };
  // The captured output goes into a folder of its own, since a stdout.txt in the first one would
  // change the listing compared at the end.
  TempFolder capture;
  for (const Case& c : cases) {
    Outcome r;
    {
      // The block ends the redirection before the captured file is read below; the result is
      // declared outside so that it survives the block.
      StdoutToFile to_file(capture / "stdout.txt");
      // Neither output exists beforehand, so one written too early would show up as a new name in
      // the listing.
      r = run_cli({"evaluate", c.train, c.test, "--out", (folder / "out").string(), "--report",
               (folder / "report.md").string()});
    }
    EXPECT_EQ(read_bytes(capture / "stdout.txt"), std::vector<uint8_t>{}) << c.message;
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err.rfind("cnn-data: " + c.message, 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(listing(folder.path()), before);
}

// Every output is checked before the training, which on this file takes minutes: each bad
// place is status 1 at once, with the place named, no progress line and nothing written.
TEST(Cli, EvaluateChecksEveryOutputBeforeTraining) {
  TempFolder folder;
  std::vector<Labels> labels;
  for (uint8_t c = 0; c < 20; ++c) labels.push_back({c, 0});
  write_bytes(folder / "train.bin", test_records(labels));
  write_bytes(folder / "a-file", {1});
  // A folder sits where the picture would go, so --out names a good folder and yet the picture
  // can't be written into it.
  std::filesystem::create_directories(folder / "pictures" / "confusion.png");
  const std::set<std::string> before = listing(folder.path());
  const std::string train = (folder / "train.bin").string();
  struct Case {
    std::vector<std::string> outputs;
    std::string message;
  };
  std::vector<Case> cases = {
      {{"--report", (folder / "missing" / "r.md").string()},
       (folder / "missing" / "r.md").string() + ": its folder " + (folder / "missing").string() +
           " does not exist"},
      {{"--report", folder.path().string()}, folder.path().string() + ": is a folder"},
      {{"--report", (folder / "a-file" / "r.md").string()},
       (folder / "a-file").string() + " is a file, not a folder"},
      {{"--report", train}, train + ": is the input file"},
      {{"--out", (folder / "a-file").string()}, (folder / "a-file").string() + ": is a file"},
      {{"--out", (folder / "a-file" / "sub").string()},
       (folder / "a-file").string() + " is a file, not a folder"},
      {{"--out", (folder / "pictures").string()},
       (folder / "pictures" / "confusion.png").string() + ": is a folder"},
      {{"--progress-lines", train}, train + ": is the input file"},
      {{"--report", (folder / "same.txt").string(), "--progress-lines", (folder / "same.txt").string()},
       (folder / "same.txt").string() +
           ": is both the report and the progress lines; give each output its own name"},
      {{"--progress-lines", (folder / "missing" / "lines.txt").string()},
       (folder / "missing" / "lines.txt").string() + ": its folder " + (folder / "missing").string() +
           " does not exist"},
  };
  if (std::filesystem::is_directory("/proc"))  // no file can be made there, not even by root
    cases.push_back({{"--report", "/proc/report.md"}, "/proc/report.md: cannot create a file"});
  TempFolder capture;
  for (const Case& c : cases) {
    // The same good file serves as both inputs, which leaves the output options as the only
    // possible cause of an error.
    std::vector<std::string> args = {"evaluate", train, train};
    args.insert(args.end(), c.outputs.begin(), c.outputs.end());
    Outcome r;
    {
      StdoutToFile to_file(capture / "stdout.txt");
      r = run_cli(args);
    }
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err.rfind("cnn-data: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(read_bytes(capture / "stdout.txt"), std::vector<uint8_t>{}) << c.message;
  }
  // One comparison after the loop covers all cases, because none of them may add a name, not even
  // a trial file made to see whether a place can be written to.
  EXPECT_EQ(listing(folder.path()), before);
}

// As cp: the output's folder must be there; the error names it and nothing is made.
TEST(Cli, ConvertSynthAndSheetRefuseAMissingFolder) {
  TempFolder folder;
  write_bytes(folder / "raw.bin", test_records({{0, 30}}));
  // convert needs global fine labels and sheet needs positions, so each command gets an input it
  // accepts and only the missing folder is left to complain about.
  write_bytes(folder / "train.bin", test_records({{0, 1}}));
  const std::set<std::string> before = listing(folder.path());
  // The name ends in .png for the sake of sheet, which would otherwise refuse it with status 2
  // before looking at the folder.
  const std::string out = (folder / "missing" / "out.png").string();
  const std::string message = "cnn-data: " + out + ": its folder " +
                              (folder / "missing").string() + " does not exist\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"convert", (folder / "raw.bin").string(), out},
        {"synth", out, "--records", "5"},
        {"sheet", (folder / "train.bin").string(), out}}) {
    const Outcome r = run_cli(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.err, message) << args[0];
  }
  EXPECT_EQ(listing(folder.path()), before);
}

// The path is chosen before anything is read, so even a run that fails on its input has
// switched to it; the commands that run no network refuse the option.
TEST(Cli, NetworkCommandsTakeTheCodePathTheyAreGiven) {
  TempFolder folder;
  const std::string missing = (folder / "missing.bin").string();
  const std::string bank = (folder / "bank").string();
  const std::vector<std::vector<std::string>> commands = {
      {"evaluate", missing, missing}, {"train", missing, bank}, {"classify", missing, missing}};
  for (const std::vector<std::string>& command : commands)
    for (const KernelPath path : {KernelPath::Portable, KernelPath::Reference}) {
      std::vector<std::string> args = command;
      // The option goes right behind the command name and before its file names, so this also
      // covers options that precede the operands.
      args.insert(args.begin() + 1, {"--code-path", kernel_path_name(path)});
      const Outcome r = run_cli(args);
      // Status 1 shows that the option was accepted and the run then failed on the missing file; a
      // refused option would give 2.
      EXPECT_EQ(r.status, 1) << command[0] << ": " << r.err;
      EXPECT_EQ(active_kernel_path(), path) << command[0];
    }
  // The choice holds for the whole process, so without this line later tests would go on running
  // on the path chosen last, Reference.
  set_kernel_path(best_kernel_path());
  EXPECT_EQ(run_cli({"info", missing, "--code-path", "portable"}).status, 2);
}
