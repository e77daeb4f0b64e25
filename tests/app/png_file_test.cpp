// Screenshots as PNG files.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/png_file.h"
#include "png_read.h"

namespace {

// Writes frames with write_png into gtest's temporary folder. One test reads the file back through
// read_png and compares size and pixels, the other passes a stream that refuses writing. The tests
// open and close the streams themselves.
std::filesystem::path temp_file(const char* name) {
  return std::filesystem::path(::testing::TempDir()) / name;
}

TEST(WritePng, RoundTripsEveryPixel) {
  Frame frame = make_frame(7, 5);
  // Red, green and blue differ within each pixel (pixel 1 is 0x0D1013), so swapped channels would
  // show.
  for (std::size_t k = 0; k < frame.pixels.size(); ++k)
    frame.pixels[k] = static_cast<uint32_t>(k * 0x030507 + 0x0A0B0C) & 0x00FFFFFFu;
  const std::filesystem::path path = temp_file("round_trip.png");
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(write_png(file, frame));
  // Closing flushes the buffered bytes, which read_png needs as it opens the path anew.
  std::fclose(file);

  Frame read;
  std::string error;
  ASSERT_TRUE(read_png(path, read, error)) << error;
  EXPECT_EQ(read.width, 7);
  EXPECT_EQ(read.height, 5);
  EXPECT_EQ(read.pixels, frame.pixels);
}

TEST(WritePng, ReportsAFileThatCannotBeWritten) {
  const std::filesystem::path path = temp_file("read_only.png");
  std::FILE* create = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(create, nullptr);
  std::fclose(create);
  // Mode "rb" needs an existing file, hence the creation above.
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(write_png(file, make_frame(300, 300)));
  std::fclose(file);
}

}  // namespace
