/*
 * Checks that pictures written as PNG files come back unchanged through a separate reader, and
 * that writing leaves nothing else in the folder, whether it succeeds or fails. Errors are
 * expected as std::runtime_error.
 */
#include "draw/png_write.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "png_read.h"
#include "temp_folder.h"

namespace {

// Binary mode keeps the bytes as they are on systems that translate line ends. A file that cannot
// be opened gives an empty vector.
std::vector<uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WritePng, AnotherDecoderReadsBackEveryPixel) {
  const TempFolder scratch;
  const std::filesystem::path& folder = scratch.path();
  Image image = make_image(7, 5);
  // Gives the 35 pixels different colours, with a different step in each channel: pixel 0 is
  // 0A0B0C, pixel 1 is 0D1013. Swapped channels, rows or columns would therefore show.
  for (std::size_t k = 0; k < image.pixels.size(); ++k)
    image.pixels[k] = static_cast<uint32_t>(k * 0x030507 + 0x0A0B0C) & 0x00FFFFFFu;
  write_png(folder / "p.png", image);
  const Image back = read_png(folder / "p.png");
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 5);
  EXPECT_EQ(back.pixels, image.pixels);
  EXPECT_EQ(file_bytes(folder / "p.png"), encode_png(image));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);
}

// A folder in the way fails naming the file, and the folder's contents stay.
TEST(WritePng, FailureNamesTheFileAndLeavesNoTemporary) {
  const TempFolder scratch;
  const std::filesystem::path& folder = scratch.path();
  std::filesystem::create_directory(folder / "taken.png");
  // Stays empty if write_png does not throw, and then the search for the file name below fails the
  // test.
  std::string message;
  try {
    write_png(folder / "taken.png", make_image(4, 4));
  } catch (const std::runtime_error& error) {
    message = error.what();
  }
  EXPECT_NE(message.find("taken.png"), std::string::npos) << message;
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.png"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(EncodePng, RefusesAnEmptyPicture) { EXPECT_THROW(encode_png(Image{}), std::runtime_error); }

}  // namespace
