// The size a picture's header declares, read without decoding: the same as the decoders find,
// and the cap refuses what declares more, PNG and JPEG alike, naming the size.
#include "picture/picture_header.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "picture/picture_decode.h"
#include "picture/picture_bombs.h"

namespace {

// A JPEG with an application segment of `filler` bytes before its frame header.
std::vector<uint8_t> jpeg_with_segment(std::size_t filler) {
  std::vector<uint8_t> file = jpeg_file(24, 10, JCS_RGB, std::vector<uint8_t>(24 * 10 * 3, 70));
  // An APP5 marker, then a big-endian 16-bit length that counts its own two bytes: a filler of
  // 3000 gives 3002, stored as 0x0B 0xBA. The field holds at most 65535, so `filler` must not pass
  // 65533.
  std::vector<uint8_t> segment = {0xFF, 0xE5, static_cast<uint8_t>((filler + 2) >> 8),
                                  static_cast<uint8_t>(filler + 2)};
  segment.resize(segment.size() + filler, 0xFF);  // fill bytes inside: not markers
  // Offset 2 is just past the two-byte start-of-image marker, which has to stay first in the file.
  file.insert(file.begin() + 2, segment.begin(), segment.end());
  return file;
}

}  // namespace

// Each case has unequal sides, so swapping width and height fails. 33 x 5 and 17 x 40 are not
// multiples of 8 either, so a size rounded up to whole JPEG blocks would show.
TEST(DeclaredPictureSize, IsWhatTheDecoderFinds) {
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"RGB PNG", png_of_pixels(7, 3, std::vector<uint8_t>(7 * 3 * 3, 9))},
      {"grey JPEG", jpeg_file(33, 5, JCS_GRAYSCALE, std::vector<uint8_t>(33 * 5, 200))},
      {"progressive JPEG", jpeg_file(17, 40, JCS_RGB, std::vector<uint8_t>(17 * 40 * 3, 20), true)},
      {"JPEG with a segment before its frame", jpeg_with_segment(3000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PictureDecoding decoded = decode_picture(c.bytes);
    // Both ASSERTs guard the dereferences below; a failure ends the whole test, leaving the later
    // cases unrun.
    ASSERT_TRUE(decoded.picture) << decoded.error;
    const std::optional<PictureSize> size = declared_picture_size(c.bytes);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, decoded.picture->width);
    EXPECT_EQ(size->height, decoded.picture->height);
  }
}

TEST(DeclaredPictureSize, NothingWithoutAWholeHeader) {
  const std::vector<uint8_t> png = png_of_pixels(2, 2, std::vector<uint8_t>(12, 0));
  const std::vector<uint8_t> jpeg = jpeg_file(8, 8, JCS_GRAYSCALE, std::vector<uint8_t>(64, 0));
  std::vector<uint8_t> scan_first = jpeg;
  const std::size_t frame = jpeg_marker(scan_first, 0xC0);
  scan_first[frame + 1] = 0xDA;  // a scan where the frame header was
  // A PNG's height ends at byte 24 (8 signature, 4 length, 4 type, 4 width, 4 height), so 23 bytes
  // lack only its last byte.
  EXPECT_FALSE(declared_picture_size(std::vector<uint8_t>(png.begin(), png.begin() + 23)));
  // From the marker on: 2 marker bytes, 2 of length, 1 of precision, 2 of height, 2 of width.
  // Keeping 8 cuts off the width's low byte.
  EXPECT_FALSE(declared_picture_size(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + frame + 8)));
  EXPECT_FALSE(declared_picture_size(scan_first));
  EXPECT_FALSE(declared_picture_size(std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}));
}

TEST(PictureSizeProblem, TheCapRefusesPngAndJpegAlikeWithTheSize) {
  // The limit is inclusive: 8192 x 8192 passes, and one more row is refused.
  EXPECT_EQ(picture_size_problem({8192, 8192}), "");
  EXPECT_EQ(picture_size_problem({8192, 8193}), "8192 x 8193 pixels is more than this program takes");
  // Both sides are the largest 32-bit value; their product taken in 32 bits would wrap to 1 and
  // look tiny.
  EXPECT_EQ(picture_size_problem({4294967295, 4294967295}),
            "4294967295 x 4294967295 pixels is more than this program takes");
  const std::vector<uint8_t> png = png_declaring(20000, 20000);
  // Reading the size does not apply the cap: the oversized value is still returned, and refusing
  // it is left to picture_size_problem.
  EXPECT_EQ(declared_picture_size(png)->width, 20000);
  EXPECT_EQ(decode_picture(png).error,
            "is not a readable PNG picture: 20000 x 20000 pixels is more than this program takes");
  EXPECT_EQ(decode_picture(jpeg_declaring(9000, 8000)).error,
            "is not a readable JPEG picture: 9000 x 8000 pixels is more than this program takes");
  EXPECT_EQ(picture_size_problem(*declared_picture_size(jpeg_declaring(9000, 8000))),
            "9000 x 8000 pixels is more than this program takes");
}

// The page refuses from the first bytes what classify refuses, with classify's reason.
TEST(PictureHeaderProblem, IsClassifysReasonBeforeDecoding) {
  const std::vector<uint8_t> png = png_declaring(20000, 20000);
  const std::vector<uint8_t> small = png_of_pixels(2, 2, std::vector<uint8_t>(12, 0));
  const std::vector<uint8_t> bomb = jpeg_declaring(9000, 8000);
  // `file_bytes` is given apart from `head`, so a file over the cap is tested with a large count
  // and a tiny PNG, without making such a file.
  const struct {
    const char* what;
    uint64_t file_bytes;
    std::vector<uint8_t> head;
    std::string problem;
  } cases[] = {
      {"a small PNG", small.size(), small, ""},
      {"empty", 0, {}, "is empty, not a picture"},
      {"a GIF", 10, {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "is neither a PNG nor a JPEG picture"},
      {"a PNG over the file cap", MAX_PICTURE_FILE_BYTES + 1, small,
       "is 268435457 bytes, more than the 268435456 a picture may hold"},
      {"a PNG cut in its header", 20, std::vector<uint8_t>(small.begin(), small.begin() + 20),
       "is not a readable PNG picture: its header declares no picture size"},
      {"a PNG declaring 20000 x 20000", png.size(), png, decode_picture(png).error},
      {"a JPEG declaring 9000 x 8000", bomb.size(), bomb, decode_picture(bomb).error},
  };
  for (const auto& c : cases)
    EXPECT_EQ(picture_header_problem(c.file_bytes, c.head), c.problem) << c.what;
  // The table's last two cases compare against decode_picture's own error, so they would still
  // agree if both texts changed together; this literal pins the wording.
  EXPECT_EQ(picture_header_problem(png.size(), png),
            "is not a readable PNG picture: 20000 x 20000 pixels is more than this program takes");
}
