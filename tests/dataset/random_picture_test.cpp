/*
 * Checks how a picture from a training file is put on a canvas: a random draw picks the record,
 * and its separate red, green and blue planes become blue, green, red and a fourth byte per pixel.
 * Each canvas starts with a known pattern, so bytes that should stay as they were can be told from
 * bytes written. The generator is shared state, so the tests reset it before relying on its
 * numbers.
 */
#include <gtest/gtest.h>

#include "data_files.h"
#include "dataset/random_picture.h"
#include "net/random.h"

namespace {

// Every byte distinct from any picture byte pattern, the fourth of each pixel marked.
Canvas marked_canvas() {
  Canvas canvas;
  for (int32_t k = 0; k < CANVAS_BYTES; ++k)
    canvas.bytes[k] = static_cast<uint8_t>(k % 4 == 3 ? 0xA5 : k * 13);
  return canvas;
}

void expect_picture_of(const Canvas& canvas, uint32_t seed, const std::string& what) {
  for (uint32_t p = 0; p < 1024; ++p) {
    // Pixel 33, for example, has canvas bytes 132 to 135: the first three come from picture bytes
    // 2081, 1057 and 33, and the fourth keeps its mark.
    ASSERT_EQ(canvas.bytes[4 * p + 0], picture_byte(seed, 2048 + p)) << what << ", blue " << p;
    ASSERT_EQ(canvas.bytes[4 * p + 1], picture_byte(seed, 1024 + p)) << what << ", green " << p;
    ASSERT_EQ(canvas.bytes[4 * p + 2], picture_byte(seed, p)) << what << ", red " << p;
    ASSERT_EQ(canvas.bytes[4 * p + 3], 0xA5) << what << ", fourth byte " << p;
  }
}

}  // namespace

TEST(ClearCanvas, MakesEveryByteWhite) {
  Canvas canvas = marked_canvas();
  clear_canvas(canvas);
  for (int32_t k = 0; k < CANVAS_BYTES; ++k) ASSERT_EQ(canvas.bytes[k], 255) << "byte " << k;
}

TEST(ShowRandomPicture, CopiesRecordOfEachDrawModuloCountBlueGreenRed) {
  TempFolder folder;
  write_bytes(folder / "train.bin",
              test_records({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {6, 1}}, 99));
  // Records the first seven draws, then resets so that the six calls below meet the same numbers.
  random_reset();
  std::vector<int32_t> draws;
  for (int call = 0; call < 7; ++call) draws.push_back(random_draw());
  random_reset();
  for (int call = 0; call < 6; ++call) {
    Canvas canvas = marked_canvas();
    const ShownPicture picture = show_random_picture(canvas, folder / "train.bin");
    const uint32_t shown = static_cast<uint32_t>(draws[call] % 7);
    expect_picture_of(canvas, shown, "call " + std::to_string(call));
    EXPECT_EQ(picture.record, shown);
    EXPECT_EQ(picture.records, 7);
    EXPECT_EQ(picture.coarse, static_cast<int32_t>(shown));  // the labels of the record drawn
    EXPECT_EQ(picture.fine, static_cast<int32_t>(shown % 5));
  }
  // After six calls the seventh number must be next; a call that drew twice, or not at all, would
  // shift it.
  EXPECT_EQ(random_draw(), draws[6]) << "one draw per call";
}

TEST(ShowRandomPicture, WithoutWholeRecordLeavesCanvasAndDrawsNothing) {
  TempFolder folder;
  write_bytes(folder / "empty.bin", {});
  write_bytes(folder / "short.bin", std::vector<uint8_t>(3073, 7));
  std::filesystem::create_directory(folder / "a folder");
  for (const char* name : {"missing.bin", "empty.bin", "short.bin", "a folder"}) {
    random_reset();
    Canvas canvas = marked_canvas();
    const ShownPicture picture = show_random_picture(canvas, folder / name);
    EXPECT_EQ(picture.record, -1) << name;
    EXPECT_EQ(canvas.bytes, marked_canvas().bytes) << name;
    // 41 is the first number after a reset, so getting it here shows that the failed call used
    // none.
    EXPECT_EQ(random_draw(), 41) << name << ": the generator moved";
  }
}
