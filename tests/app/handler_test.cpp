// The message handler through a recording stand-in of the window services, with the
// training replaced by one that only builds the networks, so every test stays fast.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/handler.h"
#include "app/key_notes.h"
#include "app/status_text.h"
#include "bits.h"
#include "classifier/bank.h"
#include "classifier/build_network.h"
#include "dataset/labels.h"
#include "dataset/random_picture.h"
#include "net/random.h"
#include "recording_services.h"
#include "temp_folder.h"
#include "test_records.h"

namespace {

using Calls = std::vector<std::string>;

// How the recording spells an invalidation of the whole client area that open_window sets, with
// the background kept. It fits only tests that leave the window at 220 × 260.
const std::string KEEP_TEXT_RECT = "invalidate_rect 0 0 220 260 keep";

// Fills all four bytes of each pixel, so filled_canvas(255) is what a cleared canvas must equal,
// fourth byte included.
Canvas filled_canvas(uint8_t value) {
  Canvas canvas;
  canvas.bytes.fill(value);
  return canvas;
}

// Compares every byte, so a change to the unused fourth byte of a pixel counts as a difference
// too.
bool same_canvas(const Canvas& a, const Canvas& b) { return a.bytes == b.bytes; }

// What the stand-in training saw: one entry per call, and per network the count and the
// calls recorded when `after_each` returned.
struct TrainingLog {
  int32_t runs = 0;
  std::filesystem::path file;
  // Starts at a value that no test sets, so a job count that was never handed over cannot pass for
  // the right one.
  int32_t jobs = -1;
  // Starts true, so expecting false holds only if the training ran and found the state still
  // untrained.
  bool trained_during_run = true;
  std::vector<int32_t> counts_after_each;
  // The length of the recording each time; it shows whether a repaint was asked for inside each
  // callback or only once at the end.
  std::vector<std::size_t> calls_after_each;
};

// Tests send messages through handle_message and compare the ordered list in recording.calls with
// the expected one. Google Test makes a new fixture for each test, so app, recording, log and
// folder start fresh; the random generator is shared by the process and is reset in SetUp.
class Handler : public ::testing::Test {
 protected:
  // The stand-in builds every network as the real schedule does, in index order, so the
  // weights match a real run's initial ones, and takes no training step.
  void SetUp() override {
    // The initial weights come from the shared generator, so without this they would depend on
    // which tests ran before.
    random_reset();
    app.services = recording_services(recording);
    // The last parameter, the file's contents, is ignored and the file is never opened, so a test
    // may name a path that does not exist.
    app.train = [this](NetworkBank& bank, const std::function<void(int32_t)>& after_each,
                       const std::filesystem::path& file, int32_t jobs, std::span<const uint8_t>) {
      log.runs += 1;
      log.file = file;
      log.jobs = jobs;
      // Read before the first network is built, so it holds the state as it was when the training
      // began.
      log.trained_during_run = app.state.trained;
      for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
        build_network(bank[index], index, PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH);
        // Must come before the two log lines below: the callback raises trained_count and asks for
        // the repaint, and the log records the state it leaves. For index 0 both entries are 1.
        after_each(index);
        log.counts_after_each.push_back(app.state.trained_count);
        log.calls_after_each.push_back(recording.calls.size());
      }
    };
  }

  void send(MessageKind kind) { handle_message(app, {kind}); }
  void press(Key key) { handle_message(app, {MessageKind::KeyDown, key}); }
  void size(int32_t width, int32_t height) {
    handle_message(app, {MessageKind::Size, Key::Other, width, height});
  }

  // A created 220 × 260 window, trained when asked, with the recording emptied.
  void open_window(bool trained) {
    // The order is that of a real window: creation, first size, then the tick that trains. The
    // recording is emptied last, so a test sees only the calls it causes itself.
    send(MessageKind::Create);
    size(WINDOW_WIDTH, WINDOW_HEIGHT);
    if (trained) send(MessageKind::Timer);
    recording.calls.clear();
  }

  // The status text that the next paint draws.
  std::string painted_text() {
    // Whatever was recorded before is lost here, so a test must check its own calls before it asks
    // for the painted text.
    recording.calls.clear();
    send(MessageKind::Paint);
    // The prefix up to the opening quote is 11 characters long and rfind finds the closing quote.
    // In draw_text "AB" 0 0 220 260 that quote is at 13, so 13 - 11 = 2 characters are taken.
    for (const std::string& call : recording.calls)
      if (call.rfind("draw_text \"", 0) == 0) return call.substr(11, call.rfind('"') - 11);
    // Matches no status text, so a paint that draws no text fails the comparison with a readable
    // reason.
    return "(no draw_text)";
  }

  // A file of `records` records in the test's temporary folder, used by the handler.
  void use_records(int32_t records) {
    app.file = scratch / "train.bin";
    ASSERT_TRUE(write_bytes(app.file, make_records(records)));
  }

  TempFolder scratch;
  App app;
  Recording recording;
  TrainingLog log;
};

TEST_F(Handler, CreatePlacesWindowStartsTimerAndWhitensCanvas) {
  // Any value but 255 would do: the canvas must be white because creation cleared it, not because
  // it began that way.
  app.state.canvas = filled_canvas(0x12);
  send(MessageKind::Create);
  EXPECT_EQ(recording.calls, (Calls{"set_window_pos 200 200 220 260", "set_timer 1 16"}));
  EXPECT_TRUE(same_canvas(app.state.canvas, filled_canvas(255)));
  EXPECT_EQ(app.state.bitmap_width, 32);
  EXPECT_EQ(app.state.bitmap_height, 32);
  EXPECT_FALSE(app.state.trained);
  EXPECT_EQ(app.state.trained_count, 0);
  // Creation only starts the timer; the training waits for the first tick.
  EXPECT_EQ(log.runs, 0);
}

TEST_F(Handler, InitialStateIsTheTablesOne) {
  const AppState state;
  EXPECT_FALSE(state.trained);
  EXPECT_EQ(state.trained_count, 0);
  EXPECT_EQ(state.coarse_result, -1);
  EXPECT_EQ(state.fine_result, -1);
  EXPECT_EQ(state.client_width, 0);
  EXPECT_EQ(state.client_height, 0);
  EXPECT_EQ(rect_text(state.text_rect), "0 0 1 1");
}

// A size message makes no window call at all. It only stores the numbers, and the next paint uses
// them: the source stays 32 × 32 while the stretch target and the text rectangle follow the client
// area.
TEST_F(Handler, SizeSetsStretchTargetAndTextRect) {
  struct Case {
    int32_t width, height;
  };
  send(MessageKind::Create);
  for (const Case& c : {Case{220, 260}, Case{204, 221}, Case{1, 1}, Case{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    recording.calls.clear();
    size(c.width, c.height);
    EXPECT_TRUE(recording.calls.empty());
    EXPECT_EQ(app.state.client_width, c.width);
    EXPECT_EQ(app.state.client_height, c.height);
    EXPECT_EQ(rect_text(app.state.text_rect), "0 0 " + std::to_string(c.width) + " " +
                                                  std::to_string(c.height));
    send(MessageKind::Paint);
    const std::string w = std::to_string(c.width), h = std::to_string(c.height);
    EXPECT_EQ(recording.calls, (Calls{"begin_paint", "draw_canvas 32 32 " + w + " " + h,
                                      "draw_text \"Loading Training data 1 of 21\" 0 0 " + w +
                                          " " + h,
                                      "end_paint"}));
  }
}

// The canvas is stretched over the whole client area, so text drawn before it would be covered.
TEST_F(Handler, PaintDrawsTheCanvasThenTheText) {
  open_window(false);
  // Byte 5 is the green of the second pixel (4 × 1 + 1). Changing it makes the canvas differ from
  // a cleared one, so the comparison below shows that the current canvas is what gets drawn.
  app.state.canvas.bytes[5] = 7;
  send(MessageKind::Paint);
  EXPECT_EQ(recording.calls,
            (Calls{"begin_paint", "draw_canvas 32 32 220 260",
                   "draw_text \"Loading Training data 1 of 21\" 0 0 220 260", "end_paint"}));
  EXPECT_TRUE(same_canvas(recording.drawn_canvas, app.state.canvas));
}

// While untrained the text names the network in progress, trained_count + 1, and ignores any
// results. Once trained, a -1 in either result gives the question mark, and the confidence is
// rounded to one decimal: 87.26 reads 87.3 and 0.04 reads 0.0.
TEST_F(Handler, StatusTextInEachState) {
  struct Case {
    bool trained;
    int32_t trained_count, coarse, fine;
    float confidence;  // table entry `fine`
    const char* text;
  };
  const Case cases[] = {
      {false, 0, -1, -1, 0.0f, "Loading Training data 1 of 21"},
      {false, 5, -1, -1, 0.0f, "Loading Training data 6 of 21"},
      {false, 20, 3, 2, 50.0f, "Loading Training data 21 of 21"},
      {true, 21, -1, -1, 0.0f, "results: ? 0.0 confidence"},
      {true, 21, 4, -1, 0.0f, "results: ? 0.0 confidence"},
      {true, 21, -1, 2, 75.0f, "results: ? 0.0 confidence"},
      {true, 21, 18, 3, 87.26f, "results: pickup truck 87.3 confidence"},
      {true, 21, 19, 0, 100.0f, "results: lawn - mower 100.0 confidence"},
      {true, 21, 0, 4, 5.0f, "results: whale 5.0 confidence"},
      {true, 21, 5, 1, 0.04f, "results: computer keyboard 0.0 confidence"},
  };
  // The window is left untrained because the loop sets the state directly, case by case.
  open_window(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    app.state.trained = c.trained;
    app.state.trained_count = c.trained_count;
    app.state.coarse_result = c.coarse;
    app.state.fine_result = c.fine;
    // Every other entry is -1, so a confidence read from the wrong place, such as the coarse
    // index, would show as -1.0.
    app.table.fill(-1.0f);
    // A fine result of -1 is no index into the table, so nothing is written for it.
    if (c.fine >= 0) app.table[c.fine] = c.confidence;
    EXPECT_EQ(painted_text(), c.text);
  }
}

// Twelve bytes hold 11 characters and the terminator, so the long text is cut after "results: co".
// The buffer starts full of x, so the terminator can only come from format_status.
TEST_F(Handler, StatusTextIsBoundedByItsBuffer) {
  AppState state;
  state.trained = true;
  state.coarse_result = 5;
  state.fine_result = 1;
  ConfidenceTable table{};
  char text[12];
  std::fill(std::begin(text), std::end(text), 'x');
  format_status(state, table, text, sizeof text);
  EXPECT_STREQ(text, "results: co");
}

TEST_F(Handler, FirstTickTrainsEveryNetworkInvalidatingAfterEach) {
  open_window(false);
  app.file = "some/where.bin";
  app.jobs = 3;
  send(MessageKind::Timer);
  EXPECT_EQ(log.runs, 1);
  EXPECT_EQ(log.file, std::filesystem::path("some/where.bin"));
  EXPECT_EQ(log.jobs, 3);
  EXPECT_FALSE(log.trained_during_run);
  std::vector<int32_t> counts;
  std::vector<std::size_t> calls;
  // After network k the count is k and k calls have been recorded. Repaints saved up for the end
  // would leave zeros in the second list.
  for (int32_t k = 1; k <= NETWORK_COUNT; ++k) {
    counts.push_back(k);
    calls.push_back(static_cast<std::size_t>(k));
  }
  EXPECT_EQ(log.counts_after_each, counts);
  EXPECT_EQ(log.calls_after_each, calls);
  EXPECT_EQ(recording.calls, Calls(NETWORK_COUNT, KEEP_TEXT_RECT));
  EXPECT_TRUE(app.state.trained);
  EXPECT_EQ(app.state.trained_count, NETWORK_COUNT);
  EXPECT_EQ(painted_text(), "results: ? 0.0 confidence");
}

// The X11 backend trains on a thread of its own with the tick alone: its repaints go to the
// window's invalidate_rect, and it works with the app's services gone.
TEST_F(Handler, TrainingTickAsksTheWindowForRepaintsOnly) {
  open_window(false);
  const TrainingTick tick = training_tick(app);
  // With the services emptied, a repaint can reach the recording only through what the tick took
  // beforehand.
  app.services = {};
  run_training_tick(tick);
  EXPECT_EQ(log.runs, 1);
  EXPECT_EQ(log.counts_after_each.size(), static_cast<std::size_t>(NETWORK_COUNT));
  EXPECT_EQ(recording.calls, Calls(NETWORK_COUNT, KEEP_TEXT_RECT));
  EXPECT_TRUE(app.state.trained);
  // painted_text sends a paint through the app's services, so they must be back first.
  app.services = recording_services(recording);
  EXPECT_EQ(painted_text(), "results: ? 0.0 confidence");
}

TEST_F(Handler, LaterTicksDoNothing) {
  open_window(true);
  for (int k = 0; k < 3; ++k) send(MessageKind::Timer);
  EXPECT_EQ(log.runs, 1);
  EXPECT_TRUE(recording.calls.empty());
  EXPECT_EQ(app.state.trained_count, NETWORK_COUNT);
}

TEST_F(Handler, DestroyPostsQuitWithZero) {
  open_window(false);
  send(MessageKind::Destroy);
  EXPECT_EQ(recording.calls, (Calls{"post_quit 0"}));
}

TEST_F(Handler, TabShowsARecordAndInvalidatesTextRectWithoutErasing) {
  // With a single record the random choice can only fall on record 0, which makes the expected
  // canvas known.
  use_records(1);
  open_window(true);
  press(Key::Tab);
  EXPECT_EQ(recording.calls, (Calls{KEEP_TEXT_RECT}));
  const std::vector<uint8_t> record = make_records(1);
  Canvas expected = filled_canvas(255);
  // The record keeps each colour in a plane of its own, while the canvas interleaves them: pixel
  // 33 goes to bytes 132 to 134. Byte 135 must stay 255.
  for (int32_t p = 0; p < CANVAS_SIDE * CANVAS_SIDE; ++p) {
    expected.bytes[4 * p + 0] = record[BLUE_OFFSET + p];
    expected.bytes[4 * p + 1] = record[GREEN_OFFSET + p];
    expected.bytes[4 * p + 2] = record[RED_OFFSET + p];
  }
  EXPECT_TRUE(same_canvas(app.state.canvas, expected));
  // Showing a picture does not classify it, so the result is still unknown.
  EXPECT_EQ(painted_text(), "results: ? 0.0 confidence");
  EXPECT_EQ(app.state.shown.record, 0);
  EXPECT_EQ(app.state.shown.coarse, record[0]);
  EXPECT_EQ(app.state.shown.fine, record[1]);
}

TEST_F(Handler, EnterClassifiesTheCanvasAndInvalidatesTextRectWithoutErasing) {
  use_records(3);
  open_window(true);
  press(Key::Tab);
  const Canvas shown = app.state.canvas;
  recording.calls.clear();
  press(Key::Enter);
  EXPECT_EQ(recording.calls, (Calls{KEEP_TEXT_RECT}));

  // The same networks, built from the same draws, classifying the same picture.
  random_reset();
  NetworkBank reference;
  for (int32_t index = 0; index < NETWORK_COUNT; ++index)
    build_network(reference[index], index, PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH);
  ConfidenceTable table{};
  const ClassResult expected = classify_two_stage(reference, shown, table);
  // Both must be real classes, as they index the label names and the table further down.
  ASSERT_GE(expected.coarse, 0);
  ASSERT_GE(expected.fine, 0);
  EXPECT_EQ(app.state.coarse_result, expected.coarse);
  EXPECT_EQ(app.state.fine_result, expected.fine);
  // Both tables come from the same weights and picture, so they must agree bit for bit, with no
  // tolerance.
  EXPECT_TRUE(same_bits(app.table.data(), table.data(), COARSE_CLASSES));
  EXPECT_TRUE(same_canvas(app.state.canvas, shown));

  char text[STATUS_TEXT_BYTES];
  std::snprintf(text, sizeof text, "results: %s %3.1f confidence",
                label_name(expected.coarse, expected.fine),
                static_cast<double>(table[expected.fine]));
  EXPECT_EQ(painted_text(), text);
}

TEST_F(Handler, EnterBeforeTrainingDoesNothing) {
  open_window(false);
  const AppState before = app.state;
  press(Key::Enter);
  EXPECT_TRUE(recording.calls.empty());
  EXPECT_EQ(app.state.coarse_result, -1);
  EXPECT_EQ(app.state.fine_result, -1);
  EXPECT_TRUE(same_canvas(app.state.canvas, before.canvas));
  for (float entry : app.table) EXPECT_SAME_BITS(entry, 0.0f);
  // A bank still without layers shows that Enter did not start the training itself.
  EXPECT_TRUE(app.bank[COARSE_NETWORK].layers.empty());
  EXPECT_EQ(painted_text(), "Loading Training data 1 of 21");
}

// The window keeps showing the old picture until something else causes a paint.
TEST_F(Handler, SpaceClearsTheCanvasWithoutInvalidating) {
  use_records(1);
  open_window(true);
  press(Key::Tab);
  app.state.canvas.bytes[3] = 0;  // clearing writes the fourth byte too
  recording.calls.clear();
  ASSERT_EQ(app.state.shown.record, 0);
  press(Key::Space);
  EXPECT_TRUE(recording.calls.empty());
  EXPECT_TRUE(same_canvas(app.state.canvas, filled_canvas(255)));
  EXPECT_EQ(app.state.shown.record, -1);
  EXPECT_EQ(app.state.shown.coarse, -1);
}

TEST_F(Handler, OtherKeysChangeNothing) {
  use_records(1);
  open_window(true);
  // Tab and Enter first give the state a picture and a result, so that there is something an
  // unknown key could wrongly change.
  press(Key::Tab);
  press(Key::Enter);
  recording.calls.clear();
  const AppState before = app.state;
  const ConfidenceTable table = app.table;
  press(Key::Other);
  EXPECT_TRUE(recording.calls.empty());
  EXPECT_TRUE(same_canvas(app.state.canvas, before.canvas));
  EXPECT_EQ(app.state.coarse_result, before.coarse_result);
  EXPECT_EQ(app.state.fine_result, before.fine_result);
  EXPECT_TRUE(same_bits(app.table.data(), table.data(), COARSE_CLASSES));
}

// What the user is told beside the status line: the key hint once training is done, the
// record Tab drew with its true class, and Enter's top three per stage, led by the classes
// the status line names. Keys before training tell nothing.
TEST_F(Handler, TellsTheKeyHintAndWhatTabAndEnterDid) {
  std::vector<std::string> told;
  app.tell = [&told](const std::string& line) { told.push_back(line); };
  use_records(45);
  open_window(false);
  press(Key::Enter);
  EXPECT_TRUE(told.empty());
  send(MessageKind::Timer);
  ASSERT_EQ(told, (std::vector<std::string>{key_hint()}));
  // A second tick must not repeat the hint.
  send(MessageKind::Timer);
  EXPECT_EQ(told.size(), 1u);

  const std::vector<uint8_t> records = make_records(45);
  for (int press_count = 0; press_count < 3; ++press_count) {
    told.clear();
    press(Key::Tab);
    ASSERT_EQ(told.size(), 1u);
    // The record is drawn at random, so it is found by comparing pictures. The first match wins,
    // which needs the pictures of the 45 records to differ from one another.
    int64_t shown = -1;  // the record whose picture is on the canvas
    for (int64_t r = 0; r < 45 && shown < 0; ++r) {
      Canvas picture = filled_canvas(255);
      copy_record_picture(records.data() + r * RECORD_BYTES, picture);
      if (same_canvas(picture, app.state.canvas)) shown = r;
    }
    ASSERT_GE(shown, 0);
    const int32_t coarse = records[shown * RECORD_BYTES], fine = records[shown * RECORD_BYTES + 1];
    EXPECT_EQ(told[0], "Tab: record " + std::to_string(shown) + " of 45, true class " +
                           coarse_name(coarse) + " / " + label_name(coarse, fine));
  }

  told.clear();
  press(Key::Enter);
  ASSERT_EQ(told.size(), 1u);
  const std::string& enter = told[0];
  ASSERT_GE(app.state.coarse_result, 0);
  ASSERT_GE(app.state.fine_result, 0);
  // Taking off the first 9 characters and the last 11 leaves the name and the number: "results:
  // whale 5.0 confidence" gives "whale 5.0", looked for as "; fine whale 5.0, ".
  const std::string status = painted_text();  // "results: NAME P confidence"
  const std::string fine_first =
      "; fine " + status.substr(9, status.size() - 9 - std::string(" confidence").size()) + ", ";
  EXPECT_EQ(enter.rfind(std::string("Enter: coarse ") + coarse_name(app.state.coarse_result) + " ",
                        0),
            0u)
      << enter;
  EXPECT_NE(enter.find(fine_first), std::string::npos) << enter << "\n" << status;
  std::size_t commas = 0;
  // Three names in a stage are parted by two commas, so two stages make four, as long as no class
  // name holds a comma.
  for (char c : enter) commas += c == ',' ? 1 : 0;
  EXPECT_EQ(commas, 4u) << enter;  // three names in each stage
}

TEST(KeyNotes, TabWithoutAPictureOrWithLabelsOutOfRange) {
  // A default ShownPicture stands for no record, and the note then names the file instead.
  EXPECT_EQ(tab_note(ShownPicture{}, "data/train.bin"), "Tab: data/train.bin holds no picture to show");
  // One bad label is enough: coarse 3 is valid, but with fine 42 the class is unknown and both
  // numbers are given.
  EXPECT_EQ(tab_note(ShownPicture{7, 10, 3, 42}, "x.bin"),
            "Tab: record 7 of 10, true class unknown: labels 3 and 42 are out of range");
  EXPECT_EQ(tab_note(ShownPicture{0, 1, 19, 4}, "x.bin"),
            "Tab: record 0 of 1, true class vehicles_2 / tractor");
}

}  // namespace
