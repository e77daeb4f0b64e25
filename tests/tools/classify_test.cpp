// cnn-data classify, train and evaluate --bank: pictures named as Tab and Enter name the
// canvas, and every bad bank or picture refused with a reason while the others go on.
#include "classifier/bank.h"
#include "classifier/build_network.h"
#include "dataset/random_picture.h"
#include "tools/classify_pictures.h"

#include <gtest/gtest.h>

#include <sstream>

#include "bits.h"
#include "classifier/bank_file.h"
#include "classifier/bank_store.h"
#include "classifier/classify.h"
#include "dataset/training_file.h"
#include "figures/maps_picture.h"
#include "io/sha256.h"
#include "net/random.h"
#include "picture/picture_files.h"
#include "png_read.h"
#include "dataset/labels.h"
#include "run_cli.h"
#include "run_program.h"
#include "stdout_file.h"
#include "tool_fixture.h"
#include "tools/cli.h"

namespace {

// What Enter shows for `canvas` with the bank of `path`: the status line without "results: ".
std::string enter_text(const std::filesystem::path& path, const Canvas& canvas) {
  // The bank is read back from the file, so the expected text comes from the same saved weights
  // that the command under test loads.
  auto bank = std::make_unique<NetworkBank>();
  restore_bank(read_bank_file(path), *bank);
  ConfidenceTable table{};
  return classification_text(classify_two_stage(*bank, canvas, table), table);
}

// The record's planes as an 8-bit RGB PNG, 32 × 32.
std::vector<uint8_t> png_of_record(const std::vector<uint8_t>& records, int64_t r) {
  // A record keeps whole colour planes one after another, while the PNG takes red, green and blue
  // side by side. Pixel p collects one byte at p from each plane, so 1024 positions give 3072
  // bytes. r counts from 0 and must be a record the vector holds.
  const uint8_t* record = records.data() + r * RECORD_BYTES;
  std::vector<uint8_t> pixels;
  for (int64_t p = 0; p < PLANE_BYTES; ++p)
    for (int64_t plane : {RED_OFFSET, GREEN_OFFSET, BLUE_OFFSET}) pixels.push_back(record[plane + p]);
  return png_of_pixels(32, 32, pixels);
}

// The line that starts at `from`, without its newline. When no newline follows, npos - from is
// still more than what is left and substr stops at the end: "ab\ncd" from 3 gives "cd". A `from`
// beyond the end of the text throws.
std::string first_line(const std::string& text, std::size_t from = 0) {
  return text.substr(from, text.find('\n', from) - from);
}

// The files most tests here start from: an untrained bank and a training file of three records,
// whose bytes stay in `records` for comparison. `folder` must be declared first, because the paths
// below are built from it.
struct BankFolder {
  TempFolder folder;
  std::filesystem::path bank = folder / "bank.cnn";
  std::filesystem::path train = folder / "train.bin";
  std::vector<uint8_t> records = test_records({{3, 1}, {7, 4}, {12, 0}});
  BankFolder() {
    write_untrained_bank(bank);
    write_bytes(train, records);
  }
  // The full path as text, the form in which it is both passed as an argument and expected in
  // messages. The file need not exist.
  std::string path(const std::string& name) const { return (folder / name).string(); }
};

}  // namespace

// A PNG of a record names it exactly as Tab then Enter on that record would, and a white
// or fully transparent picture as Space then Enter.
TEST(Classify, PicturesAreNamedAsTabOrSpaceThenEnter) {
  // One run gets the same picture twice, once as a PNG and once as a record, so both readers have
  // to arrive at the text computed here straight from the canvas.
  BankFolder f;
  Canvas white;
  clear_canvas(white);
  for (int64_t r = 0; r < 3; ++r) {
    const std::string png = f.path("record" + std::to_string(r) + ".png");
    write_bytes(png, png_of_record(f.records, r));
    const Outcome o = run_cli({"classify", f.bank.string(), png, "--record", f.train.string() + ":" + std::to_string(r)});
    ASSERT_EQ(o.status, 0) << o.err;
    Canvas tab = white;
    // Starting from a copy of the white canvas keeps the previous record's pixels out of this one.
    copy_record_picture(f.records.data() + r * RECORD_BYTES, tab);
    const std::string expected = enter_text(f.bank, tab);
    EXPECT_EQ(first_line(o.out), png + ": " + expected);
    // The record's line is searched for by its prefix, since other lines of the PNG's answer stand
    // between the two.
    const std::size_t second = o.out.find(f.train.string() + ":" + std::to_string(r) + ": ");
    ASSERT_NE(second, std::string::npos) << o.out;
    EXPECT_EQ(first_line(o.out, second), f.train.string() + ":" + std::to_string(r) + ": " + expected);
  }
  // Neither picture is 32 × 32, so both also go through fitting to the canvas. The second has four
  // zero bytes a pixel, black with alpha 0: it matches the white canvas only if the alpha is
  // applied and not dropped.
  write_bytes(f.path("white.png"), png_of_pixels(45, 20, std::vector<uint8_t>(45 * 20 * 3, 255)));
  write_bytes(f.path("clear.png"), png_of_pixels(8, 8, std::vector<uint8_t>(8 * 8 * 4, 0), true));
  for (const char* name : {"white.png", "clear.png"}) {
    const Outcome o = run_cli({"classify", f.bank.string(), f.path(name)});
    EXPECT_EQ(first_line(o.out), f.path(name) + ": " + enter_text(f.bank, white));
  }
}

// The lists: the best K of each stage, highest first, the fine ones of the chosen coarse
// class; a record adds its true class.
TEST(Classify, ListsTheBestClassesOfEachStage) {
  // Four is below the 5 fine classes of a coarse class, so both lists are really cut to the number
  // asked for.
  BankFolder f;
  Outcome o = run_cli({"classify", f.bank.string(), "--top", "4", "--record", f.train.string() + ":1"});
  ASSERT_EQ(o.status, 0) << o.err;
  std::istringstream lines(o.out);
  std::string name, coarse, fine, truth;
  std::getline(lines, name);
  std::getline(lines, coarse);
  std::getline(lines, fine);
  std::getline(lines, truth);
  EXPECT_EQ(coarse.rfind("  coarse classes: ", 0), 0u) << coarse;
  // Four entries are separated by three commas.
  EXPECT_EQ(std::count(coarse.begin(), coarse.end(), ','), 3) << coarse;
  EXPECT_EQ(fine.rfind("  fine classes of ", 0), 0u) << fine;
  EXPECT_EQ(std::count(fine.begin(), fine.end(), ','), 3) << fine;
  // ":1" is the second record, labels {7, 4}: coarse class 7 is insects and its fine position 4 is
  // cockroach.
  EXPECT_EQ(truth, "  true class: cockroach (insects)");

  auto bank = std::make_unique<NetworkBank>();
  restore_bank(read_bank_file(f.bank), *bank);
  Canvas canvas;
  clear_canvas(canvas);
  copy_record_picture(f.records.data() + RECORD_BYTES, canvas);
  // Asking for 20 gives every coarse class, but the fine list ends at 5 because the chosen coarse
  // class has no more. The front of each list must be the class that the two-stage result picked.
  const Verdict verdict = classify_canvas(*bank, canvas, 20);
  ASSERT_EQ(verdict.coarse.size(), 20u);
  for (std::size_t k = 1; k < verdict.coarse.size(); ++k)
    EXPECT_GE(verdict.coarse[k - 1].percent, verdict.coarse[k].percent);
  EXPECT_EQ(verdict.coarse.front().index, verdict.result.coarse);
  ASSERT_EQ(verdict.fine.size(), 5u);
  EXPECT_EQ(verdict.fine.front().index, verdict.result.fine);
  // Comparing bits instead of values shows that the list carries the table's number itself, with
  // no rounding on the way.
  EXPECT_EQ(bits_of(verdict.fine.front().percent), bits_of(verdict.table[verdict.result.fine]));
}

// One JSON object a line: the status text, the name and the unrounded confidence; an
// error object for a picture that failed.
TEST(Classify, JsonGivesOneObjectPerPicture) {
  BankFolder f;
  write_bytes(f.path("bad.png"), {'h', 'i'});
  const Outcome text = run_cli({"classify", f.bank.string(), "--record", f.train.string() + ":2"});
  const Outcome o = run_cli({"classify", f.bank.string(), "--json", "--record", f.train.string() + ":2", f.path("bad.png")});
  EXPECT_EQ(o.status, 1);
  std::istringstream lines(o.out);
  std::string good, bad, more;
  std::getline(lines, good);
  std::getline(lines, bad);
  EXPECT_FALSE(std::getline(lines, more)) << more;
  const std::string status = text.out.substr(text.out.find(": ") + 2, text.out.find('\n') - text.out.find(": ") - 2);
  EXPECT_EQ(good.rfind("{\"file\":\"" + f.train.string() + "\",\"record\":2,\"status\":\"" + status + "\"", 0), 0u) << good;
  for (const char* field : {"\"name\":", "\"confidence\":", "\"coarse\":[{\"class\":", "\"fine\":[", "\"true_coarse_class\":12"})
    EXPECT_NE(good.find(field), std::string::npos) << field << " not in " << good;
  EXPECT_EQ(good.back(), '}');
  // fine_class is the position within the coarse class; the labels are the published ones.
  const auto number_after = [&good](const std::string& key) {
    const std::size_t at = good.find("\"" + key + "\":");
    return at == std::string::npos ? -100 : std::stoi(good.substr(at + key.size() + 3));
  };
  const int coarse = number_after("coarse_class"), fine = number_after("fine_class");
  ASSERT_TRUE(coarse >= 0 && coarse < 20 && fine >= 0 && fine < 5) << good;
  EXPECT_EQ(number_after("fine_position"), fine);
  EXPECT_EQ(number_after("coarse_label"), coarse);
  EXPECT_EQ(number_after("fine_label"), FINE_LABELS_OF_COARSE[coarse][fine]);
  EXPECT_NE(good.find("\"fine\":[{\"class\":" + std::to_string(fine) + ",\"label\":" +
                      std::to_string(FINE_LABELS_OF_COARSE[coarse][fine]) + ",\"name\":"),
            std::string::npos) << good;
  EXPECT_EQ(number_after("true_fine_label"), FINE_LABELS_OF_COARSE[12][0]);
  EXPECT_EQ(o.err.find(FIGURES_NOTE), std::string::npos) << "the note is for the text form";
  EXPECT_NE(text.err.find(FIGURES_NOTE), std::string::npos) << text.err;
  EXPECT_EQ(bad, "{\"file\":\"" + f.path("bad.png") + "\",\"error\":\"" + f.path("bad.png") +
                     ": is neither a PNG nor a JPEG picture\"}");
}

// Each bad picture is named on standard error, the good ones are still classified, and the
// exit status is 1.
TEST(Classify, BadPicturesAreReportedAndTheOthersStillNamed) {
  BankFolder f;
  const std::vector<uint8_t> png = png_of_record(f.records, 0);
  std::vector<uint8_t> pixels(40 * 30 * 3, 90);
  const std::vector<uint8_t> jpeg = jpeg_file(40, 30, JCS_RGB, pixels);
  write_bytes(f.path("good.png"), png);
  write_bytes(f.path("good.jpg"), jpeg);
  write_bytes(f.path("cut.png"), {png.begin(), png.begin() + static_cast<long>(png.size() / 2)});
  write_bytes(f.path("cut.jpg"), {jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)});
  write_bytes(f.path("text.png"), {'a', 'b', 'c', '\n'});
  write_bytes(f.path("empty.png"), {});
  std::filesystem::create_directory(f.folder / "folder.png");
  const Outcome o = run_cli({"classify", f.bank.string(), f.path("cut.png"), f.path("good.png"), f.path("cut.jpg"),
                         f.path("text.png"), f.path("good.jpg"), f.path("empty.png"), f.path("folder.png"),
                         f.path("missing.png"), "--record", f.train.string() + ":3"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "cnn-data: " + f.path("cut.png") + ": is not a readable PNG picture: the file ends early\n"
                   "cnn-data: " + f.path("cut.jpg") + ": is not a readable JPEG picture: Premature end of JPEG file\n"
                   "cnn-data: " + f.path("text.png") + ": is neither a PNG nor a JPEG picture\n"
                   "cnn-data: " + f.path("empty.png") + ": is empty, not a picture\n"
                   "cnn-data: " + f.path("folder.png") + ": is a folder, not a file\n"
                   "cnn-data: " + f.path("missing.png") + ": no such file\n"
                   "cnn-data: " + f.train.string() + ": has no record 3; it holds 3 (counted from 0)\n"
                   "cnn-data: " + FIGURES_NOTE + "\n");
  EXPECT_EQ(o.out.find(f.path("good.png") + ": "), 0u) << o.out;
  EXPECT_NE(o.out.find("\n" + f.path("good.jpg") + ": "), std::string::npos) << o.out;
}

// A bad bank stops classify and evaluate --bank with status 1 and the reason; neither the
// bank nor an existing report is changed.
TEST(Classify, BadBanksAreRefusedAndLeftAlone) {
  BankFolder f;
  const std::vector<uint8_t> good = read_bytes(f.bank);
  std::vector<uint8_t> flipped = good;
  flipped[good.size() / 3] ^= 0x04;
  std::vector<uint8_t> version = good;
  version[8] = 9;
  std::vector<uint8_t> magic = good;
  magic[1] = 'X';
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"empty.cnn", {}, "is empty, not a bank file"},
      {"header.cnn", {good.begin(), good.begin() + 30}, "is cut short: 30 of 905620 bytes, ending in the header"},
      {"weights.cnn", {good.begin(), good.begin() + 500}, "ending in network 0's convolution weights"},
      {"fc.cnn", {good.begin(), good.begin() + 800000}, "ending in network 20's fully connected weights"},
      {"checksum.cnn", {good.begin(), good.end() - 1}, "ending in the checksum"},
      {"flipped.cnn", flipped, "is damaged: its CRC-32 is"},
      {"version.cnn", version, "is a bank file of version 9; this program reads version 1"},
      {"magic.cnn", magic, "is not a bank file"},
      {"long.cnn", [&good] { auto b = good; b.resize(b.size() + (1 << 20)); return b; }(),
       "has 1048576 bytes after its checksum; a bank file is 905620 bytes"},
  };
  write_bytes(f.path("report.md"), {'o', 'l', 'd'});
  for (const Case& c : cases) {
    write_bytes(f.path(c.name), c.bytes);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"classify", f.path(c.name), "--record", f.train.string() + ":0"},
          std::vector<std::string>{"evaluate", "--bank", f.path(c.name), f.train.string(), "--report", f.path("report.md")}}) {
      const Outcome o = run_cli(args);
      EXPECT_EQ(o.status, 1) << c.name;
      EXPECT_EQ(o.out, "");
      EXPECT_EQ(o.err.find("cnn-data: " + f.path(c.name) + ": "), 0u) << o.err;
      EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
      EXPECT_EQ(read_bytes(f.path(c.name)), c.bytes);
    }
  }
  std::filesystem::create_directory(f.folder / "folder.cnn");
  const Outcome o = run_cli({"classify", f.path("folder.cnn"), "--record", f.train.string() + ":0"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "cnn-data: " + f.path("folder.cnn") + ": is a folder, not a file\n");
  EXPECT_EQ(read_bytes(f.path("report.md")), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

#ifndef _WIN32
// A picture whose pixels need more memory than the process may take (here under an
// address-space limit) is named and the next still classified.
// AddressSanitizer reserves more address space than the limit.
#if !defined(__SANITIZE_ADDRESS__)
TEST(Classify, PicturesBeyondMemoryAreNamedAndTheOthersGoOn) {
  BankFolder f;
  write_bytes(f.path("good.png"), png_of_record(f.records, 0));
  // A 16 x 16 baseline JPEG that says 8000 x 8000: within the pixel cap, 256 MB of pixels.
  std::vector<uint8_t> big = jpeg_file(16, 16, JCS_RGB, std::vector<uint8_t>(16 * 16 * 3, 90));
  for (std::size_t at = 2; at + 9 < big.size(); ++at)
    if (big[at] == 0xFF && big[at + 1] == 0xC0) {
      big[at + 5] = big[at + 7] = 8000 >> 8;
      big[at + 6] = big[at + 8] = 8000 & 0xFF;
      break;
    }
  write_bytes(f.path("big.jpg"), big);
  const Outcome o = run_command(f.folder, "ulimit -v 200000 && " + shell_quoted(CNN_DATA_EXE) + " classify " +
                                shell_quoted(f.bank) + " " + shell_quoted(f.path("big.jpg")) + " " +
                                shell_quoted(f.path("good.png")));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err.rfind("cnn-data: " + f.path("big.jpg") +
                            ": is not a readable JPEG picture: 8000 x 8000 pixels need more "
                            "memory than the system gives\n",
                        0),
            0u)
      << o.err;
  EXPECT_EQ(o.out.find(f.path("good.png") + ": "), 0u) << o.out;
}
#endif
#endif

#ifndef _WIN32
// A picture or a training file on standard input, by "-" or as a pipe behind /dev/stdin, is
// named as the same file is; standard input is read once, so a second "-" is refused.
TEST(Classify, PicturesAndRecordsComeFromStandardInput) {
  BankFolder f;
  write_bytes(f.path("good.png"), png_of_record(f.records, 1));
  const std::string exe = shell_quoted(CNN_DATA_EXE) + " classify " + shell_quoted(f.bank) + " ";
  const Outcome file = run_command(f.folder, exe + shell_quoted(f.path("good.png")));
  ASSERT_EQ(file.status, 0) << file.err;
  const std::string named = file.out.substr(file.out.find(": "));
  for (const char* given : {"-", "/dev/stdin"}) {
    const Outcome o =
        run_command(f.folder, "cat " + shell_quoted(f.path("good.png")) + " | " + exe + given);
    EXPECT_EQ(o.status, 0) << given << ": " << o.err;
    EXPECT_EQ(o.out, (given[0] == '-' ? "standard input" : given) + named) << given;
  }
  Outcome o = run_command(f.folder, "cat " + shell_quoted(f.train) + " | " + exe + "--record -:1");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.rfind("standard input:1: ", 0), 0u) << o.out;
  EXPECT_NE(o.out.find("  true class: "), std::string::npos) << o.out;
  o = run_command(f.folder, exe + "--record -:3 < " + shell_quoted(f.train));
  EXPECT_EQ(o.err, "cnn-data: standard input: has no record 3; it holds 3 (counted from 0)\n");
  // The bank itself from standard input, whole, and one a byte too long.
  const std::string classify = shell_quoted(CNN_DATA_EXE) + " classify ";
  o = run_command(f.folder, "cat " + shell_quoted(f.bank) + " | " + classify + "- " +
                                shell_quoted(f.path("good.png")));
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, file.out);
  o = run_command(f.folder, "(cat " + shell_quoted(f.bank) + "; echo) | " + classify + "- " +
                                shell_quoted(f.path("good.png")));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err.rfind("cnn-data: standard input: has more bytes after its checksum", 0), 0u) << o.err;
  o = run_command(f.folder, exe + "- - < " + shell_quoted(f.path("good.png")));
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err.rfind("cnn-data: classify: standard input ('-') can be only one of the inputs\n", 0), 0u)
      << o.err;
}

// The note on what the figures are comes only after figures.
TEST(Classify, NoNoteWhenNoPictureWasNamed) {
  BankFolder f;
  const Outcome o = run_cli({"classify", f.bank.string(), f.path("missing.png")});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "cnn-data: " + f.path("missing.png") + ": no such file\n");
  EXPECT_EQ(o.out, "");
#ifndef _WIN32
  // Under the name it was run by, each picture's message too.
  std::filesystem::create_symlink(CNN_DATA_EXE, f.folder / "my-data");
  write_bytes(f.path("good.png"), png_of_record(f.records, 0));
  const Outcome named = run_command(f.folder, shell_quoted(f.folder / "my-data") + " classify " +
                                                  shell_quoted(f.bank) + " " + shell_quoted(f.path("missing.png")) +
                                                  " " + shell_quoted(f.path("good.png")));
  EXPECT_EQ(named.err.rfind("my-data: " + f.path("missing.png") + ": no such file\nmy-data: ", 0), 0u)
      << named.err;
#endif
}

// A file name with bytes that are not UTF-8 and control characters: the JSON stays valid
// UTF-8 (a stray byte as \udcXX, a control as \u00XX) and standard error shows each as
// \xHH, as does the text report, so the name can neither break a record nor drive the
// terminal.
TEST(Classify, AnyFileNameGivesValidJsonAndPlainStandardError) {
  BankFolder f;
  const std::string name = "caf\xE9\x1B[2J\xC3\xA9.png";
  write_bytes(f.path(name), {'h', 'i'});
  write_bytes(f.path("caf\xE9.png"), png_of_record(f.records, 0));
  const Outcome o =
      run_cli({"classify", "--json", f.bank.string(), f.path(name), f.path("caf\xE9.png")});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "cnn-data: " + f.path("caf\\xE9\\x1B[2J\xC3\xA9.png") +
                       ": is neither a PNG nor a JPEG picture\n");
  const std::string folder = f.folder.path().string();
  const std::string json_name = folder + "/caf\\udce9\\u001b[2J\xC3\xA9.png";
  EXPECT_EQ(o.out.rfind("{\"file\":\"" + json_name + "\",\"error\":\"" + json_name +
                            ": is neither a PNG nor a JPEG picture\"}\n{\"file\":\"" + folder +
                            "/caf\\udce9.png\",\"status\":",
                        0),
            0u)
      << o.out;
  // The text report escapes the name as standard error does: a newline cannot split it.
  const std::string split = "one\ntwo\x1B[2J\xE9.png";
  write_bytes(f.path(split), png_of_record(f.records, 0));
  const Outcome text = run_cli({"classify", f.bank.string(), f.path(split)});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.rfind(f.path("one\\x0Atwo\\x1B[2J\\xE9.png") + ": ", 0), 0u) << text.out;
  EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\x1B'), 0) << text.out;
}
#endif

#ifndef _WIN32
// Standard output on a device that takes nothing (as a full disk): the reports are lost, so
// the commands that print them end with status 1 and say so.
TEST(Classify, AStandardOutputThatFailsEndsWithStatus1) {
  BankFolder f;
  write_bytes(f.path("good.png"), png_of_record(f.records, 0));
  const std::string exe = shell_quoted(CNN_DATA_EXE) + " ";
  for (const std::string& args :
       {"info " + shell_quoted(f.train),
        "classify " + shell_quoted(f.bank) + " " + shell_quoted(f.path("good.png")),
        "classify --json " + shell_quoted(f.bank) + " " + shell_quoted(f.path("good.png")),
        "evaluate --bank " + shell_quoted(f.bank) + " " + shell_quoted(f.train)}) {
    SCOPED_TRACE(args);
    const Outcome o = run_command(f.folder, exe + args + " > /dev/full");
    EXPECT_EQ(o.status, 1);
    const std::string said = "cnn-data: cannot write to standard output: No space left on device\n";
    ASSERT_GE(o.err.size(), said.size()) << o.err;
    EXPECT_EQ(o.err.substr(o.err.size() - said.size()), said);
  }
}
#endif

// evaluate --bank names the test pictures with the saved networks, no training, no
// progress line, and says where the networks came from.
TEST(Classify, EvaluateWithABankTrainsNothing) {
  BankFolder f;
  Outcome o;
  TempFolder capture;
  {
    // The inner block ends the redirection, whose destructor flushes stdout into the file, before
    // that file is read below.
    StdoutToFile to_file(capture / "stdout.txt");
    o = run_cli({"evaluate", "--bank", f.bank.string(), f.train.string(), "--report", f.path("report.md")});
  }
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(read_bytes(capture / "stdout.txt"), std::vector<uint8_t>{});
  const std::vector<uint8_t> report = read_bytes(f.path("report.md"));
  const std::string text(report.begin(), report.end());
  EXPECT_NE(text.find("The 21 networks were loaded from the bank file `" + f.bank.string() + "`."),
            std::string::npos) << text;
  // The training file serves as the test file here, hence its 3 records.
  EXPECT_NE(text.find("Each of the 3 pictures of `" + f.train.string() + "`"), std::string::npos);
}

// With --out, evaluate --bank draws the matrix, the mistakes and the kernels; a saved bank
// keeps no progress figures, so there is no training-error picture, and the report links
// none.
TEST(Classify, EvaluateWithABankDrawsNoTrainingError) {
  BankFolder f;
  Outcome o;
  TempFolder capture;
  {
    StdoutToFile to_file(capture / "stdout.txt");
    o = run_cli({"evaluate", "--bank", f.bank.string(), f.train.string(), "--out", f.path("out"),
                 "--report", f.path("report.md")});
  }
  ASSERT_EQ(o.status, 0) << o.err;
  // The whole set is compared, so an extra picture fails as well as a missing one.
  EXPECT_EQ(listing(f.folder / "out"),
            (std::set<std::string>{"confusion.png", "mistakes.png", "kernels.png"}));
  // A successful run also writes to standard error: the list of pictures, with their full paths.
  EXPECT_NE(o.err.find("out/mistakes.png and " + f.path("out/kernels.png") + "\n"),
            std::string::npos)
      << o.err;
  const std::vector<uint8_t> report = read_bytes(f.path("report.md"));
  const std::string text(report.begin(), report.end());
  // The report lies beside the folder "out", so its link is relative to the report and not the
  // path given to --out.
  EXPECT_NE(text.find("![learned kernels](out/kernels.png)"), std::string::npos) << text;
  EXPECT_EQ(text.find("training error"), std::string::npos) << text;
}

// train --out checks its picture folder with the other outputs, before any training.
TEST(Classify, TrainChecksItsPictureFolderFirst) {
  BankFolder f;
  const std::set<std::string> before = listing(f.folder.path());
  // The captured output goes to a folder of its own; inside f.folder it would change the listing
  // compared below.
  TempFolder capture;
  Outcome o;
  {
    StdoutToFile to_file(capture / "stdout.txt");
    // train.bin is a regular file, so no folder can be made below it. The bank path is a good one,
    // which leaves --out as the only thing to refuse.
    o = run_cli({"train", f.train.string(), f.path("new.cnn"), "--out", f.path("train.bin/pictures")});
  }
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "cnn-data: " + f.path("train.bin/pictures") + ": " + f.train.string() +
                       " is a file, not a folder\n");
  EXPECT_EQ(read_bytes(capture / "stdout.txt"), std::vector<uint8_t>{});
  EXPECT_EQ(listing(f.folder.path()), before);
}

// train checks its files before any training: a bad TRAIN, a BANK that is TRAIN, a folder
// or in a missing folder: status 1, no progress line, nothing written.
TEST(Classify, TrainChecksItsFilesFirst) {
  BankFolder f;
  write_bytes(f.path("trailing.bin"), test_records({{1, 1}}, 5));
  std::filesystem::create_directory(f.folder / "folder.cnn");
  struct Case {
    std::string train, bank, message, progress_lines = "", out = "";
  };
  const Case cases[] = {
      {f.path("missing.bin"), f.path("new.cnn"), f.path("missing.bin") + ": no such file"},
      {f.train.string(), f.path("new.cnn"), f.train.string() + ": is the input file", f.train.string()},
      {f.train.string(), f.path("new.cnn"), f.path("folder.cnn") + ": is a folder", f.path("folder.cnn")},
      {f.train.string(), f.path("new.cnn"),
       f.path("new.cnn") + ": is both the bank and the progress lines; give each output its own name",
       f.path("new.cnn")},
      {f.train.string(), f.path("new.cnn"), f.path("nowhere/lines.txt") + ": its folder",
       f.path("nowhere/lines.txt")},
      // The progress lines where the picture folder is still to be made.
      {f.train.string(), f.path("new.cnn"),
       f.path("pictures") + ": is both the progress lines and a folder of the picture kernels.png (" +
           f.path("pictures/kernels.png") + "); give each output its own name",
       f.path("pictures"), f.path("pictures")},
      {f.path("trailing.bin"), f.path("new.cnn"), f.path("trailing.bin") + ": 3079 bytes is not a whole number"},
      {f.train.string(), f.train.string(), f.train.string() + ": is the input file"},
      {f.train.string(), f.path("folder.cnn"), f.path("folder.cnn") + ": is a folder"},
      {f.train.string(), f.path("nowhere/new.cnn"), f.path("nowhere/new.cnn") + ": its folder"},
      // Longer than a file system's 255-byte names: found now, not at the rename after.
      {f.train.string(), f.path(std::string(300, 'b') + ".cnn"),
       f.path(std::string(300, 'b') + ".cnn") + ": cannot create a file in its folder"},
  };
  const std::set<std::string> before = listing(f.folder.path());
  TempFolder capture;
  for (const Case& c : cases) {
    Outcome o;
    {
      StdoutToFile to_file(capture / "stdout.txt");
      std::vector<std::string> args = {"train", c.train, c.bank, "--jobs", "2"};
      if (!c.progress_lines.empty()) args.insert(args.end(), {"--progress-lines", c.progress_lines});
      if (!c.out.empty()) args.insert(args.end(), {"--out", c.out});
      o = run_cli(args);
    }
    EXPECT_EQ(o.status, 1) << c.message;
    EXPECT_EQ(o.err.find("cnn-data: " + c.message), 0u) << o.err;
    EXPECT_EQ(read_bytes(capture / "stdout.txt"), std::vector<uint8_t>{});
    EXPECT_EQ(listing(f.folder.path()), before);
  }
  EXPECT_EQ(read_bytes(f.train), f.records);
}

// Mistakes in the arguments are found before any file is opened: none of the names here is
// created, and yet the status is EXIT_USAGE and not the 1 of a missing file. Only the start of
// each message is compared, so the rest may change.
TEST(Classify, BadCommandLinesExitWithStatus2) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"classify"}, "classify: expected BANK and at least one PICTURE or --record FILE:N"},
      {{"classify", "b.cnn"}, "classify: expected BANK and at least one PICTURE or --record FILE:N"},
      {{"classify", "b.cnn", "p.png", "--top", "0"}, "--top takes a whole number from 1 to 20, not '0'"},
      {{"classify", "b.cnn", "p.png", "--top"}, "classify: --top needs a value"},
      {{"classify", "b.cnn", "--record", "train.bin"}, "--record takes FILE:N, not 'train.bin'"},
      {{"classify", "b.cnn", "--record", "train.bin:x"}, "--record's N takes a whole number"},
      {{"classify", "b.cnn", "p.png", "--jobs", "2"}, "classify: unknown option --jobs"},
      {{"train", "t.bin"}, "train: expected TRAIN BANK, got 1 argument(s)"},
      {{"train", "t.bin", "b.cnn", "--jobs", "x"}, "--jobs takes a whole number"},
      {{"evaluate", "--bank", "b.cnn", "a", "b"}, "evaluate --bank BANK: expected TEST, got 2 argument(s)"},
  };
  for (const Case& c : cases) {
    const Outcome o = run_cli(c.args);
    EXPECT_EQ(o.status, EXIT_USAGE) << c.message;
    EXPECT_EQ(o.err.find("cnn-data: " + c.message), 0u) << o.err;
  }
}

// --maps draws, for each item named, maps_picture of that item's pass as maps-N.png, N its
// place on the command line; an item that fails leaves its number out. Standard output is
// what it is without --maps. A maps folder that cannot take the pictures stops classify
// before anything is named.
TEST(Classify, MapsDrawEachNamedItemsPassIntoTheFolder) {
  BankFolder f;
  write_bytes(f.path("good.png"), png_of_record(f.records, 2));
  const std::vector<std::string> items = {f.path("good.png"), f.path("missing.png"), "--record",
                                          f.train.string() + ":1"};
  std::vector<std::string> args = {"classify", f.bank.string()};
  args.insert(args.end(), items.begin(), items.end());
  const Outcome plain = run_cli(args);
  args.insert(args.end(), {"--maps", f.path("maps")});
  const Outcome o = run_cli(args);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, plain.out);
  EXPECT_NE(o.err.find("cnn-data: wrote " + f.path("maps") + "/maps-1.png and " + f.path("maps") +
                       "/maps-3.png\n"), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists(f.folder / "maps" / "maps-2.png"));

  auto bank = std::make_unique<NetworkBank>();
  restore_bank(read_bank_file(f.bank), *bank);
  const struct {
    ClassifyItem item;
    std::string file, title;
  } drawn[] = {{{f.path("good.png"), -1}, "maps-1.png", f.path("good.png")},
               {{f.train, 1}, "maps-3.png", f.train.string() + ":1"}};
  for (const auto& d : drawn) {
    const ItemCanvas canvas = canvas_of(d.item);
    const Verdict verdict = classify_canvas(*bank, canvas.canvas, CLASSIFY_DEFAULT_TOP);
    const Image expected = maps_picture(*bank, canvas.canvas, verdict, d.title);
    const Image written = read_png(f.folder / "maps" / d.file);
    ASSERT_EQ(written.width, expected.width) << d.file;
    ASSERT_EQ(written.height, expected.height) << d.file;
    EXPECT_EQ(written.pixels, expected.pixels) << d.file;
  }

  write_bytes(f.path("a-file"), {'x'});
  const Outcome refused = run_cli({"classify", f.bank.string(), f.path("good.png"), "--maps", f.path("a-file")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find(f.path("a-file")), std::string::npos) << refused.err;
}
