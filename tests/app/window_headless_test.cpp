// The headless screen: the messages it sends, its status lines and its screenshot, with
// the training replaced by one that only builds the networks.
#include <gtest/gtest.h>

#include <sstream>

#include "app/frame.h"
#include "app/window_headless.h"
#include "classifier/build_network.h"
#include "draw/image_drawing.h"
#include "net/random.h"
#include "png_read.h"
#include "temp_folder.h"
#include "test_records.h"

namespace {

// Runs run_headless on a one-record training file in a scratch folder and checks its exit status,
// printed lines and screenshot. SetUp writes that file and gives the app a training function that
// builds the networks, counts its runs and notes stray files. A test then sets options and calls
// run, which hands back the captured output as lines. The training function and the tests share
// the fixture's counters and folder, and both count files to notice leftovers.
int files_in(const std::filesystem::path& folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    random_reset();
    folder = scratch.path();
    app.file = folder / "train.bin";
    // A fatal failure in SetUp keeps the test body from running, so no test starts without its
    // training file.
    ASSERT_TRUE(write_bytes(app.file, make_records(1)));
    // Captures the fixture itself, so what is noted during the run can be read by the test
    // afterwards; app is a member and cannot outlive it.
    app.train = [this](NetworkBank& bank, const std::function<void(int32_t)>& after_each,
                       const std::filesystem::path&, int32_t, std::span<const uint8_t>) {
      training_runs += 1;
      temporary_during_training = files_in(folder) != 1;  // train.bin alone
      for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
        build_network(bank[index], index, PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH);
        after_each(index);
      }
    };
    options.headless = true;
  }

  // Runs the screen; its standard output split into lines.
  std::vector<std::string> run(int& status) {
    ::testing::internal::CaptureStdout();
    status = run_headless(app, options);
    std::istringstream out(::testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    // getline drops the newline and adds no empty line after the last one, so the size of the
    // result is the number of lines printed.
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    return lines;
  }

  TempFolder scratch;
  std::filesystem::path folder;
  App app;
  Options options;
  int training_runs = 0;
  bool temporary_during_training = false;
};

TEST_F(Headless, PaintsOnceBeforeAndOnceAfterTrainingWithoutKeys) {
  int status = -1;
  const std::vector<std::string> lines = run(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(training_runs, 1);
  // Comparing the whole list also shows that the after_each calls made during training print no
  // status line.
  EXPECT_EQ(lines, (std::vector<std::string>{"status: Loading Training data 1 of 21",
                                             "status: results: ? 0.0 confidence"}));
}

TEST_F(Headless, PaintsAfterEachKeyThatInvalidates) {
  // Five keys but two paints: Space and Other add no line, so the two lines printed without keys
  // plus one each for Tab and Enter make 4.
  options.keys = {Key::Tab, Key::Space, Key::Other, Key::Enter, Key::Space};
  int status = -1;
  const std::vector<std::string> lines = run(status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "status: Loading Training data 1 of 21");
  EXPECT_EQ(lines[1], "status: results: ? 0.0 confidence");
  EXPECT_EQ(lines[2], "status: results: ? 0.0 confidence");  // Tab
  // rfind from position 0 can match only at the start, so this is a prefix test; the result itself
  // is left open.
  EXPECT_EQ(lines[3].rfind("status: results: ", 0), 0u);      // Enter
  EXPECT_NE(lines[3], "status: results: ? 0.0 confidence");
  EXPECT_EQ(app.state.client_width, HEADLESS_CLIENT_WIDTH);
  EXPECT_EQ(app.state.client_height, HEADLESS_CLIENT_HEIGHT);
}

// The last paint came after Enter: the white canvas of the final Space is not shown, the
// picture of the record that Tab chose is, under the last status line.
TEST_F(Headless, ScreenshotIsTheLastPaintedClientArea) {
  options.keys = {Key::Tab, Key::Enter, Key::Space};
  options.screenshot = folder / "shot.png";
  int status = -1;
  const std::vector<std::string> lines = run(status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(lines.size(), 4u);

  const std::vector<uint8_t> record = make_records(1);
  Canvas canvas;
  // Sets the fourth byte of each pixel, which the loop leaves alone: p = 1 writes bytes 4, 5 and 6
  // as blue, green and red, and byte 7 stays 255.
  canvas.bytes.fill(255);
  for (int32_t p = 0; p < CANVAS_SIDE * CANVAS_SIDE; ++p) {
    canvas.bytes[4 * p + 0] = record[BLUE_OFFSET + p];
    canvas.bytes[4 * p + 1] = record[GREEN_OFFSET + p];
    canvas.bytes[4 * p + 2] = record[RED_OFFSET + p];
  }
  Image stretched = make_image(HEADLESS_CLIENT_WIDTH, HEADLESS_CLIENT_HEIGHT);
  stretch_canvas(stretched, canvas, 32, 32, HEADLESS_CLIENT_WIDTH, HEADLESS_CLIENT_HEIGHT);
  // Cuts off "status: ", 8 characters, which leaves the text that was drawn into the picture.
  const std::string status_line = lines[3].substr(8);
  const Rect client{0, 0, HEADLESS_CLIENT_WIDTH, HEADLESS_CLIENT_HEIGHT};
  const Rect box = status_text_box(status_line.c_str(), client);

  const Image shot = read_png(options.screenshot);
  ASSERT_EQ(shot.width, HEADLESS_CLIENT_WIDTH);
  ASSERT_EQ(shot.height, HEADLESS_CLIENT_HEIGHT);
  // Every canvas pixel outside the text's box, exactly; inside it black text on white.
  int64_t dark = 0, white = 0;
  for (int32_t y = 0; y < shot.height; ++y)
    for (int32_t x = 0; x < shot.width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * shot.width + x);
      // right and bottom are the first column and row outside the box, which is treated as
      // starting at the top left corner.
      if (x >= box.right || y >= box.bottom) {
        ASSERT_EQ(shot.pixels[at], stretched.pixels[at]) << x << "," << y;
        continue;
      }
      const Rgb c = colour_of(shot.pixels[at]);
      // Equal channels admit the grey edges of smoothed letters but no coloured picture pixel
      // showing through.
      ASSERT_TRUE(c[0] == c[1] && c[1] == c[2]) << x << "," << y;
      // Adds 1 for a true comparison; greys from 96 up to just below white count as neither dark
      // nor white.
      dark += c[0] < 96;
      white += c == WHITE;
    }
  // Bounds the box, since an empty one would leave the text unchecked and a huge one would hide
  // the picture from the exact comparison.
  EXPECT_GT(box.right, 100);
  EXPECT_GT(box.bottom, 10);
  EXPECT_LT(box.bottom, 24);
  EXPECT_GT(dark, 100);
  EXPECT_GT(white, dark);
  Image expected = stretched;
  draw_status_text(draw_into(expected).get(), status_line.c_str(), client);
  EXPECT_EQ(shot.pixels, expected.pixels);
  // The canvas pixel at (31, 31) of record 0 is 248 in all three channels, near white but not
  // equal to it, so a blank white canvas would be noticed here.
  EXPECT_NE(shot.pixels.back(), 0x00FFFFFFu);  // picture
  EXPECT_FALSE(temporary_during_training);
  EXPECT_EQ(files_in(folder), 2);  // train.bin and the screenshot, no temporary file
}

TEST_F(Headless, UnwritableScreenshotFailsBeforeTraining) {
  // The folder "missing" is never created, so no file can be opened in it.
  options.screenshot = folder / "missing" / "shot.png";
  ::testing::internal::CaptureStderr();
  int status = -1;
  const std::vector<std::string> lines = run(status);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(training_runs, 0);
  // Not even the loading line may appear: the screenshot path has to be tried before the first
  // paint.
  EXPECT_TRUE(lines.empty());
  EXPECT_NE(errors.find("cannot write"), std::string::npos) << errors;
}

}  // namespace
