/*
 * Follows an evaluation from its input files to its report and pictures, leaving out the training
 * between them. Record checks come first, then the reading step that must find bad inputs and bad
 * output places without touching the disk, and last the writing step, fed with a bank whose
 * answers are known in advance. The options given to the reading step are handed on to the writing
 * step with the bytes that were read, so both work from the same paths.
 */
#include "tools/evaluate.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "classifier/evaluation_fixture.h"
#include "failure_of.h"
#include "figures/error_chart.h"
#include "figures/heat_map.h"
#include "figures/kernel_picture.h"
#include "figures/mistake_sheet.h"
#include "picture_fixture.h"
#include "tool_fixture.h"

namespace {


// Every label in range: two records of each coarse class.
std::vector<Labels> every_class_twice() {
  // Both records of a class carry the same labels, because 20 is a multiple of 5: records 7 and 27
  // are both coarse 7, fine 2. The file covers each coarse class but only one fine position in
  // each.
  std::vector<Labels> labels;
  for (uint8_t k = 0; k < 40; ++k)
    labels.push_back({static_cast<uint8_t>(k % 20), static_cast<uint8_t>(k % 5)});
  return labels;
}

}  // namespace

TEST(CheckRecords, NamesTheFileAndTheFirstBadRecord) {
  struct Case {
    std::vector<uint8_t> bytes;
    // The text is compared in full and not as a part, so the ending in brackets and the hint have
    // to be there or be absent exactly as written.
    const char* message;  // "" when the file is good
  };
  // Two records and 5 bytes make 2 * 3074 + 5 = 6153. The number of bad records is given in the
  // cases with two of them and left out in the case with one. The hint about convert belongs to
  // the case that starts with fine position 7, which could be a global fine label; the case that
  // starts with coarse label 255 has none, although a bad fine position follows.
  const Case cases[] = {
      {test_records({{0, 0}, {19, 4}}), ""},
      {{}, "x.bin: holds no record"},
      {std::vector<uint8_t>(100, 0),
       "x.bin: 100 bytes is not a whole number of 3074-byte records (0 records and 100 bytes "
       "over)"},
      {test_records({{0, 0}, {1, 1}}, 5),
       "x.bin: 6153 bytes is not a whole number of 3074-byte records (2 records and 5 bytes over)"},
      {test_records({{0, 0}, {20, 1}}),
       "x.bin: record 1 (at byte 3074): coarse label 20 is over 19"},
      {test_records({{0, 0}, {0, 0}, {4, 7}, {25, 0}}),
       "x.bin: record 2 (at byte 6148): fine position 7 is over 4 (2 records with labels out of "
       "range); a file in the published layout needs 'cnn-data convert' first"},
      {test_records({{255, 0}, {4, 9}}),
       "x.bin: record 0 (at byte 0): coarse label 255 is over 19 (2 records with labels out of "
       "range)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(failure_of([&] { check_records(c.bytes, "x.bin"); }), c.message);
}

// Each problem is found by reading alone: nothing is trained, nothing written.
TEST(ReadEvaluationInputs, EveryProblemBeforeTraining) {
  TempFolder folder;
  write_bytes(folder / "train.bin", test_records(every_class_twice()));
  write_bytes(folder / "test.bin", test_records({{3, 2}, {5, 0}}));
  // One record and 1000 loose bytes, 4074 in all.
  write_bytes(folder / "short.bin", test_records({{3, 2}}, 1000));
  // Fine label 37 is beyond the positions 0 to 4, as in a file that hasn't been converted. Record
  // 0 would pass, so the message has to name record 1.
  write_bytes(folder / "published.bin", test_records({{3, 2}, {11, 37}}));
  write_bytes(folder / "a-file", {1, 2, 3});
  std::filesystem::create_directory(folder / "a-folder");
  // Taken before the cases are built, as the state the folder must be in again at the end.
  const std::set<std::string> before = listing(folder.path());

  // Fills in the inputs alone. The outputs keep their defaults until a case sets one, so each case
  // differs from a good set of options in one respect.
  auto options = [&](const std::string& train, const std::string& test) {
    EvaluateOptions o;
    o.train = folder / train;
    o.test = folder / test;
    return o;
  };
  struct Case {
    EvaluateOptions options;
    std::string message;
  };
  std::vector<Case> cases = {
      {options("missing.bin", "test.bin"), (folder / "missing.bin").string() + ": no such file"},
      {options("train.bin", "missing.bin"), (folder / "missing.bin").string() + ": no such file"},
      {options("train.bin", "short.bin"),
       (folder / "short.bin").string() + ": 4074 bytes is not a whole number"},
      {options("short.bin", "test.bin"),
       (folder / "short.bin").string() + ": 4074 bytes is not a whole number"},
      {options("train.bin", "published.bin"),
       (folder / "published.bin").string() +
           ": record 1 (at byte 3074): fine position 37 is over 4"},
      {options("a-folder", "test.bin"),
       (folder / "a-folder").string() + ": is a folder, not a file"},
  };
  // From here on a case is added with its message first, and its output option is then set through
  // cases.back(), so each assignment must stay behind its own push_back.
  cases.push_back({options("train.bin", "test.bin"), "is the input file"});
  cases.back().options.report = folder / "test.bin";
  cases.push_back({options("train.bin", "test.bin"),
                   (folder / "a-folder").string() + ": is a folder; give a file name"});
  cases.back().options.report = folder / "a-folder";
  cases.push_back({options("train.bin", "test.bin"),
                   (folder / "a-file").string() + ": is a file, not a folder"});
  cases.back().options.out_dir = folder / "a-file";
  cases.push_back({options("train.bin", "test.bin"),
                   (folder / "a-file").string() + " is a file, not a folder"});
  // The error names the part of the path that is in the way, a-file, and not the folder notes that
  // is missing below it. The next case has nothing in the way, so there the missing folder is
  // named.
  cases.back().options.report = folder / "a-file" / "notes" / "report.md";
  cases.push_back({options("train.bin", "test.bin"),
                   (folder / "notes").string() + " does not exist"});
  cases.back().options.report = folder / "notes" / "report.md";
  cases.push_back({options("train.bin", "test.bin"),
                   (folder / "a-file").string() + " is a file, not a folder"});
  cases.back().options.out_dir = folder / "a-file" / "pictures";
  // Outputs that meet: one would replace the other, or leave no folder for it.
  const std::filesystem::path o = folder / "o";
  const std::string apart = "; give each output its own name";
  cases.push_back({options("train.bin", "test.bin"),
                   (o / CONFUSION_FILE).string() + ": is both the report and the picture " +
                       CONFUSION_FILE + apart});
  cases.back().options.out_dir = o;
  cases.back().options.report = o / CONFUSION_FILE;
  cases.push_back({options("train.bin", "test.bin"),
                   o.string() + ": is both the report and a folder of the picture " +
                       CONFUSION_FILE + " (" + (o / CONFUSION_FILE).string() + ")" + apart});
  cases.back().options.out_dir = o;
  cases.back().options.report = o;
  cases.push_back({options("train.bin", "test.bin"),
                   o.string() + ": is both the report and a folder of the picture " +
                       CONFUSION_FILE + " (" + (o / "sub" / CONFUSION_FILE).string() + ")" + apart});
  // The clash reaches further up as well: the report would take the name o, which has to be a
  // folder for o/sub and the picture in it to exist.
  cases.back().options.out_dir = o / "sub";
  cases.back().options.report = o;
  cases.push_back({options("train.bin", "test.bin"),
                   (o / "." / KERNELS_FILE).string() + ": is both the progress lines and the picture " +
                       KERNELS_FILE + apart});
  // The same file spelled in two ways, with and without a "." in the path, must still be seen as
  // one. The message shows the spelling of the output it names second, here the picture's.
  cases.back().options.out_dir = o / ".";
  cases.back().options.progress_lines = o / KERNELS_FILE;
  cases.push_back({options("train.bin", "test.bin"),
                   (folder / "." / "r.md").string() +
                       ": is both the report and the progress lines" + apart});
  cases.back().options.report = folder / "r.md";
  cases.back().options.progress_lines = folder / "." / "r.md";
  cases.push_back({options("train.bin", "test.bin"),
                   (folder / "a-folder" / CONFUSION_FILE).string() + ": is a folder"});
  cases.back().options.out_dir = folder / "a-folder";
  // Made only now, after the listing was taken, and present while the cases run. The case that
  // gives a-folder as the report isn't disturbed, as that path is a folder either way.
  std::filesystem::create_directory(folder / "a-folder" / CONFUSION_FILE);
  for (const Case& c : cases) {
    const std::string message = failure_of([&] { read_evaluation_inputs(c.options); });
    // The path in the message differs from run to run, so the expected text is built from the
    // folder and looked for as a part of the whole. The empty text of a call that didn't fail
    // can't contain it.
    EXPECT_NE(message.find(c.message), std::string::npos) << message << "\nexpected: " << c.message;
  }
  // Takes away the test's own folder, so that whatever difference remains would come from the
  // function under test.
  std::filesystem::remove(folder / "a-folder" / CONFUSION_FILE);
  EXPECT_EQ(listing(folder.path()), before);

  EvaluateOptions good = options("train.bin", "test.bin");
  // Two levels that don't exist yet are accepted for the pictures, whereas a report needs its
  // folder to be there. The listing below shows that the folders aren't made at this stage.
  good.out_dir = folder / "new" / "out";
  good.report = folder / "report.md";
  const EvaluationInputs inputs = read_evaluation_inputs(good);
  EXPECT_EQ(inputs.train, read_bytes(folder / "train.bin"));
  EXPECT_EQ(inputs.test, read_bytes(folder / "test.bin"));
  good.report = good.out_dir / "report.md";  // into the folder made for the pictures
  // The result isn't needed: an exception would fail the test. The report's folder is missing here
  // as in the notes case above, but it is the one the pictures will bring into being.
  read_evaluation_inputs(good);
  EXPECT_EQ(listing(folder.path()), before);
}

// A bank that names every picture (0, 0): the report's figures follow from the labels, the
// pictures are those of the evaluation, and the report links them from its own folder.
TEST(WriteEvaluationOutputs, ReportAndPicturesOfAKnownBank) {
  TempFolder folder;
  // With the answer (0, 0) for each picture, records 0, 1 and 3 have the right coarse class, 3 of
  // 5 or 60.0 %. Of those, records 0 and 3 are right in the fine class too, 2 of 3 or 66.7 %, and
  // 2 of 5 end to end, 40.0 %. Record 1 is the first mistake on the sheet.
  const std::vector<uint8_t> test = test_records({{0, 0}, {0, 3}, {7, 0}, {0, 0}, {19, 4}});
  write_bytes(folder / "test.bin", test);
  write_bytes(folder / "train.bin", test_records(every_class_twice()));
  EvaluateOptions options;
  options.train = folder / "train.bin";
  options.test = folder / "test.bin";
  options.out_dir = folder / "pictures";  // made with the pictures
  // The report's folder has to be made by hand, since it isn't created for the user as the one for
  // the pictures is.
  std::filesystem::create_directory(folder / "notes");
  options.report = folder / "notes" / "report.md";
  // Nothing is trained here, so this number only has to turn up in the report's text, next to the
  // 12 seconds passed in below.
  options.jobs = 2;
  const EvaluationInputs inputs = read_evaluation_inputs(options);
  auto bank = uniform_bank(0.0f);
  ConfidenceTable table{};
  const Evaluation e = evaluate(*bank, inputs.test, table);
  TrainingCurves curves;
  // Made-up curves of two points each, shifted by the network's number so that no two are alike;
  // network 0 goes from 40 to 30, network 1 from 39 to 29.
  for (int32_t index = 0; index < NETWORK_COUNT; ++index)
    curves[index] = {{1000, 40.0 - index}, {2000, 30.0 - index}};
  std::ostringstream out;
  write_evaluation_outputs(e, inputs, options, 12.0, {*bank, &curves}, out);
  // With a report file given, nothing may go to the stream as well.
  EXPECT_EQ(out.str(), "");

  const std::vector<uint8_t> bytes = read_bytes(folder / "notes" / "report.md");
  const std::string report(bytes.begin(), bytes.end());
  // The links start with "../pictures/" because a Markdown viewer resolves them from the report's
  // own folder, notes, which lies beside pictures.
  for (const char* line : {
           "| coarse class (20 classes) | 3 | 5 | 60.0 % | 5.0 % |",
           "| fine class, given the right coarse class (5 classes) | 2 | 3 | 66.7 % | 20.0 % |",
           "| fine class, end to end (100 classes) | 2 | 5 | 40.0 % | 1.0 % |",
           "- right answers: 50.0 % over 2 pictures",
           "![coarse confusion matrix](../pictures/confusion.png)",
           "![wrongly named pictures](../pictures/mistakes.png)",
           "![learned kernels](../pictures/kernels.png)",
           "![training error](../pictures/training-error.png)",
           "| 1 | 1 | aquatic_mammals / seal | aquatic_mammals / beaver | 50.0 % |",
       })
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  EXPECT_NE(report.find("(40 records; 2 networks at once, 12 s)"), std::string::npos);

  // The decoded pixels are compared and not the file's bytes, so the test doesn't depend on how
  // the PNG was compressed.
  const Image confusion = read_png(folder / "pictures" / CONFUSION_FILE);
  EXPECT_EQ(confusion.pixels, confusion_heat_map(e).pixels);
  const Image mistakes = read_png(folder / "pictures" / MISTAKES_FILE);
  // The wrongly named pictures come from the test records and the class pictures from the training
  // records, so the two buffers mustn't be exchanged.
  EXPECT_EQ(mistakes.pixels,
            mistake_sheet(surest_mistakes(e, MISTAKE_ROWS), inputs.test, inputs.train,
                          ClassPicturesFrom::Training).pixels);
  EXPECT_EQ(read_png(folder / "pictures" / KERNELS_FILE).pixels, kernels_picture(*bank).pixels);
  EXPECT_EQ(read_png(folder / "pictures" / TRAINING_ERROR_FILE).pixels,
            training_error_chart(curves).pixels);
  // Comparing the whole set also rules out a leftover file beside the four pictures.
  EXPECT_EQ(listing(folder / "pictures"), (std::set<std::string>{CONFUSION_FILE, MISTAKES_FILE,
                                                                  KERNELS_FILE, TRAINING_ERROR_FILE}));
  EXPECT_EQ(listing(folder / "notes"), (std::set<std::string>{"report.md"}));
}

// Without --report the report goes to the stream, after whatever it held, with the picture
// paths as given; without --out it has no pictures.
TEST(WriteEvaluationOutputs, ReportToStandardOutputWithPathsAsGiven) {
  TempFolder folder;
  // Lets the test use relative names, as a user would type them. It is declared after the folder
  // and so destroyed before it, which means the working directory is released before its folder
  // goes.
  WorkingDirectory here(folder.path());
  write_bytes("test.bin", test_records({{0, 0}, {4, 1}}));
  write_bytes("train.bin", test_records(every_class_twice()));
  EvaluateOptions options;
  options.train = "train.bin";
  options.test = "test.bin";
  const EvaluationInputs inputs = read_evaluation_inputs(options);
  auto bank = uniform_bank(0.0f);
  ConfidenceTable table{};
  const Evaluation e = evaluate(*bank, inputs.test, table);

  std::ostringstream plain;
  // There are no training curves to pass in this test, so the pointer is null.
  write_evaluation_outputs(e, inputs, options, 1.0, {*bank, nullptr}, plain);
  EXPECT_EQ(plain.str().rfind("# Evaluation of the two-stage classifier\n", 0), 0u);
  EXPECT_EQ(plain.str().find("## Pictures"), std::string::npos);

  options.out_dir = "out";
  std::ostringstream out;
  // Stands for progress output already in the stream. The report must follow it directly and not
  // replace it.
  out << "case 1000 err=1.000000\n";
  write_evaluation_outputs(e, inputs, options, 1.0, {*bank, nullptr}, out);
  EXPECT_EQ(out.str().rfind("case 1000 err=1.000000\n# Evaluation", 0), 0u);
  // A report on standard output has no folder to count from, so the link keeps the path given with
  // --out.
  EXPECT_NE(out.str().find("![coarse confusion matrix](out/confusion.png)"), std::string::npos);
  // Looks through the full path, which shows that the relative "out" was made inside the working
  // directory.
  EXPECT_TRUE(std::filesystem::exists(folder / "out" / CONFUSION_FILE));
}
