// Files that declare or inflate to far more than they hold: each cap refuses them with its
// reason before the work or the memory they ask for, and lets through what stays within it.
#include "picture/picture_decode.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "picture/jpeg_read.h"
#include "picture/picture_bombs.h"

namespace {

// The most memory this process has held so far, in bytes.
int64_t peak_resident_bytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return int64_t{usage.ru_maxrss} * 1024;
}

}  // namespace

TEST(DecodePicture, RefusesBombsBeforeTheirWorkAndMemory) {
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string error;  // empty: decodes
  } cases[] = {
      {"progressive JPEG declaring 30000 x 30000", jpeg_declaring(30000, 30000),
       "is not a readable JPEG picture: 30000 x 30000 pixels is more than this program takes"},
      {"progressive JPEG declaring 65500 x 65500", jpeg_declaring(65500, 65500),
       "is not a readable JPEG picture: 65500 x 65500 pixels is more than this program takes"},
      {"progressive JPEG of the most scans", jpeg_repeating_scans(512, MAX_JPEG_SCANS - 6), ""},
      {"progressive JPEG of one scan more", jpeg_repeating_scans(512, MAX_JPEG_SCANS - 5),
       "is not a readable JPEG picture: more than 100 scans, the most this program reads"},
      {"progressive JPEG of 1,000 scans", jpeg_repeating_scans(512, 1000),
       "is not a readable JPEG picture: more than 100 scans, the most this program reads"},
      {"1 x 1 PNG whose data ends with its row", png_inflating_past_rows(0), ""},
      {"1 x 1 PNG inflating 64 MiB past its row", png_inflating_past_rows(64),
       "is not a readable PNG picture: its image data inflates to far more than its rows take"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PictureDecoding decoded = decode_picture(c.bytes);
    EXPECT_EQ(decoded.error, c.error);
    EXPECT_EQ(decoded.picture.has_value(), c.error.empty());
  }
  // Standard progression for grey: six scans, so the repeats above give 100 and 101.
  EXPECT_EQ(jpeg_scans(jpeg_repeating_scans(512, 0)), 6);
  EXPECT_EQ(jpeg_scans(jpeg_repeating_scans(512, MAX_JPEG_SCANS - 6)), MAX_JPEG_SCANS);
  // The 30000 x 30000 one alone would take 5.4 GB of coefficients.
  EXPECT_LT(peak_resident_bytes(), int64_t{400} << 20);
}
