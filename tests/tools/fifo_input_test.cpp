// Every input of cnn-data given as a FIFO: read once, front to back, as a stream, with the
// same result as the regular file. The real program and the writers the shell starts both
// run under a time limit, so a second open or a refusal fails the test instead of hanging it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <utility>

#include "run_program.h"
#include "tool_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Feed {
  fs::path fifo, source;
};

// cnn-data ARGS while each FIFO is written from its source; a side that waits longer than the
// limit is ended (status 124).
Outcome run_fed(const TempFolder& folder, const std::string& args, const std::vector<Feed>& feeds) {
  std::string line;
  for (const Feed& feed : feeds)
    line += "timeout 30 sh -c 'cat \"$0\" > \"$1\"' " + shell_quoted(feed.source) + " " +
            shell_quoted(feed.fifo) + " & ";
  return run_command(folder, line + "timeout 30 " + shell_quoted(CNN_DATA_EXE) + " " + args +
                                 "; status=$?; wait; exit $status");
}

Outcome run_plain(const TempFolder& folder, const std::string& args) {
  return run_command(folder, "timeout 30 " + shell_quoted(CNN_DATA_EXE) + " " + args);
}

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

struct FifoFolder {
  TempFolder folder;
  fs::path train = folder / "train.bin", published = folder / "published.bin";
  fs::path fifo = folder / "in.fifo", other_fifo = folder / "other.fifo";
  FifoFolder() {
    write_bytes(train, test_records({{3, 1}}));
    write_bytes(published, test_records({{4, 0}, {4, 51}}));  // apple and mushroom
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(mkfifo(other_fifo.c_str(), 0600), 0);
  }
  std::string q(const std::string& name) const { return shell_quoted(folder / name); }
};

}  // namespace

// info, sheet, convert and classify (bank, picture, record) through a FIFO print and write
// what they do with the file itself, the FIFO's name in place of the file's.
TEST(FifoInput, EachCommandReadsAFifoOnceAsTheFile) {
  FifoFolder f;
  write_untrained_bank(f.folder / "bank.cnn");
  ASSERT_EQ(run_plain(f.folder, "sheet " + f.q("train.bin") + " " + f.q("picture.png")).status, 0);
  const struct {
    std::string name, args;  // IN stands for the input read through the FIFO
    fs::path source;
    std::string output;      // a file the command writes, compared too; "" for none
    int status = 0;
  } cases[] = {
      {"info", "info IN", f.train, "", 1},  // one record: not ready for training
      {"sheet", "sheet IN OUT", f.train, "sheet.png"},
      {"convert", "convert IN OUT", f.published, "converted.bin"},
      {"classify's bank", "classify IN " + f.q("picture.png"), f.folder / "bank.cnn", ""},
      {"classify's picture", "classify " + f.q("bank.cnn") + " IN", f.folder / "picture.png", ""},
      {"classify's record", "classify " + f.q("bank.cnn") + " --record IN:0", f.train, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto command = [&c, &f](const fs::path& in, const std::string& out) {
      const std::string filled = replaced(c.args, "IN", shell_quoted(in));
      return replaced(filled, "OUT", f.q(out));
    };
    const Outcome plain = run_plain(f.folder, command(c.source, "plain-" + c.output));
    ASSERT_EQ(plain.status, c.status) << plain.err;
    const Outcome fed = run_fed(f.folder, command(f.fifo, c.output), {{f.fifo, c.source}});
    EXPECT_EQ(fed.status, plain.status) << fed.err;
    EXPECT_EQ(fed.out, replaced(plain.out, c.source.string(), f.fifo.string()));
    EXPECT_EQ(fed.err, replaced(replaced(plain.err, c.source.string(), f.fifo.string()),
                                (f.folder / ("plain-" + c.output)).string(),
                                (f.folder / c.output).string()));
    if (!c.output.empty()) {
      EXPECT_EQ(read_bytes(f.folder / c.output), read_bytes(f.folder / ("plain-" + c.output)));
      fs::remove(f.folder / c.output);
      fs::remove(f.folder / ("plain-" + c.output));
    }
  }
  EXPECT_EQ(listing(f.folder.path()),
            (std::set<std::string>{"bank.cnn", "in.fifo", "other.fifo", "picture.png",
                                   "published.bin", "train.bin"}));
}

// train on a FIFO gives the bank and progress lines of training on the file; evaluate reads
// its training and test files through two FIFOs and trains the same networks.
TEST(FifoInput, TrainAndEvaluateReadFifosAsTheFile) {
  FifoFolder f;
  const Outcome plain =
      run_plain(f.folder, "train " + f.q("train.bin") + " " + f.q("plain.cnn") + " --jobs 2");
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_NE(plain.out, "");
  const Outcome fed = run_fed(
      f.folder, "train " + f.q("in.fifo") + " " + f.q("fed.cnn") + " --jobs 2", {{f.fifo, f.train}});
  EXPECT_EQ(fed.status, 0) << fed.err;
  EXPECT_EQ(fed.out, plain.out);
  EXPECT_EQ(read_bytes(f.folder / "fed.cnn"), read_bytes(f.folder / "plain.cnn"));

  const Outcome evaluated =
      run_fed(f.folder, "evaluate " + f.q("in.fifo") + " " + f.q("other.fifo") + " --jobs 2",
              {{f.fifo, f.train}, {f.other_fifo, f.train}});
  EXPECT_EQ(evaluated.status, 0) << evaluated.err;
  EXPECT_EQ(evaluated.out.rfind(plain.out + "# Evaluation", 0), 0u) << evaluated.out;
  for (const fs::path& fifo : {f.fifo, f.other_fifo})
    EXPECT_NE(evaluated.out.find("`" + fifo.string() + "`"), std::string::npos) << evaluated.out;
}

// A stream is read once: one FIFO named twice, or beside "-" the pipe standard input is, is
// a command-line error, said before anything is opened.
TEST(FifoInput, OneStreamNamedTwiceIsRefused) {
  FifoFolder f;
  write_untrained_bank(f.folder / "bank.cnn");
  write_bytes(f.folder / "picture.png", read_bytes(f.train));  // never read
  const std::string fifo = f.q("in.fifo");
  const struct {
    std::string args, named, input = "";  // `input`: a file piped to standard input
  } cases[] = {
      {"classify " + f.q("bank.cnn") + " " + fifo + " --record " + fifo + ":0", f.fifo.string()},
      {"evaluate " + fifo + " " + fifo, f.fifo.string()},
      {"evaluate --bank " + fifo + " " + fifo, f.fifo.string()},
      {"classify " + f.q("bank.cnn") + " - /dev/stdin", "/dev/stdin", f.q("picture.png")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o =
        c.input.empty() ? run_plain(f.folder, c.args)
                        : run_command(f.folder, "cat " + c.input + " | timeout 30 " +
                                                    shell_quoted(CNN_DATA_EXE) + " " + c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err.rfind("cnn-data: " + c.args.substr(0, c.args.find(' ')) + ": " + c.named +
                              " is a stream read once (a FIFO or standard input): it can be only "
                              "one of the inputs\n",
                          0),
              0u)
        << o.err;
    EXPECT_EQ(o.out, "");
  }
}

// An output that would be refused is refused before a stream is read, as what a stream gave
// cannot be read again: with no writer at all, each command ends at once.
TEST(FifoInput, OutputsAreCheckedBeforeAStreamIsRead) {
  FifoFolder f;
  const std::string fifo = f.q("in.fifo"), nowhere = f.q("nowhere/out");
  const std::string cases[] = {
      "convert " + fifo + " " + nowhere,
      "sheet " + fifo + " " + f.q("nowhere/sheet.png"),
      "train " + fifo + " " + nowhere,
      "train " + fifo + " " + f.q("new.cnn") + " --progress-lines " + nowhere,
      "evaluate " + fifo + " " + f.q("other.fifo") + " --report " + nowhere,
      "evaluate " + fifo + " " + f.q("other.fifo") + " --progress-lines " + nowhere,
      "evaluate " + fifo + " " + f.q("other.fifo") + " --out " + f.q("train.bin/pictures"),
  };
  for (const std::string& args : cases) {
    SCOPED_TRACE(args);
    const Outcome o = run_plain(f.folder, args);
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(o.err.find("cnn-data: " + (f.folder / "").string()), 0u) << o.err;
    EXPECT_EQ(o.out, "");
  }
  EXPECT_EQ(listing(f.folder.path()),
            (std::set<std::string>{"in.fifo", "other.fifo", "published.bin", "train.bin"}));
}
