// Files that declare or inflate to far more than they hold: each cap refuses them with its
// reason before the work or the memory they ask for, and lets through what stays within it.
#include "picture/picture_decode.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "data_files.h"
#include "picture/picture_file.h"

#include "picture/jpeg_read.h"
#include "picture/picture_bombs.h"

// Every call to zlib's inflate in this process, libpng's among them, comes here first and
// counts the bytes it gives, so a test can tell what was inflated.
uint64_t inflated_bytes = 0;

extern "C" int inflate(z_streamp stream, int flush) {
  using Inflate = int (*)(z_streamp, int);
  static const auto next = reinterpret_cast<Inflate>(dlsym(RTLD_NEXT, "inflate"));
  const uInt room = stream->avail_out;
  const int status = next(stream, flush);
  inflated_bytes += room - stream->avail_out;
  return status;
}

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
      // Within the pixel cap: 512 MiB of coefficients, over libjpeg's memory cap.
      {"progressive CMYK JPEG declaring 8192 x 8192", jpeg_declaring(8192, 8192, JCS_CMYK),
       "is not a readable JPEG picture: 8192 x 8192 pixels in 4 components need more than the "
       "268435456 bytes of memory this program gives a JPEG's decoding"},
      // Within both: its data ends where a marker comes, long before its rows.
      {"progressive JPEG declaring 2048 x 2048", jpeg_declaring(2048, 2048),
       "is not a readable JPEG picture: Corrupt JPEG data: premature end of data segment"},
      {"progressive JPEG of the most scans", jpeg_repeating_scans(512, MAX_JPEG_SCANS - 6), ""},
      {"progressive JPEG of one scan more", jpeg_repeating_scans(512, MAX_JPEG_SCANS - 5),
       "is not a readable JPEG picture: more than 100 scans, the most this program reads"},
      {"progressive JPEG of 1,000 scans", jpeg_repeating_scans(512, 1000),
       "is not a readable JPEG picture: more than 100 scans, the most this program reads"},
      {"PNG declaring 8192 x 8192 with one pixel of data", png_declaring(8192, 8192),
       "is not a readable PNG picture: its image data holds fewer bytes than its rows take"},
      {"PNG declaring 8193 x 8192", png_declaring(8193, 8192),
       "is not a readable PNG picture: 8193 x 8192 pixels is more than this program takes"},
      {"PNG declaring 20000 x 20000", png_declaring(20000, 20000),
       "is not a readable PNG picture: 20000 x 20000 pixels is more than this program takes"},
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
  // The 30000 x 30000 JPEG alone would take 5.4 GB of coefficients, the CMYK one 512 MiB,
  // the 20000 x 20000 PNG 1.6 GB of pixels and the 8192 x 8192 one 256 MiB. Measured: 8 MB,
  // 30 MB under AddressSanitizer.
  EXPECT_LT(peak_resident_bytes(), int64_t{64} << 20);
}

// Text chunks before the image data are skipped, not inflated: 400 of them, each a MiB of
// text, would take 400 MiB of inflating (8 GiB for a file of 1,000 such chunks of 8 MiB).
TEST(DecodePicture, InflatesNoTextChunk) {
  const std::vector<uint8_t> file = png_with_text_chunks(200);
  inflated_bytes = 0;
  const PictureDecoding decoded = decode_picture(file);
  ASSERT_TRUE(decoded.picture) << decoded.error;
  EXPECT_EQ(decoded.picture->rgba, (std::vector<uint8_t>{200, 10, 10, 255}));
  // The image data alone: its row of 4 bytes, inflated twice (the cap's count, then libpng).
  EXPECT_EQ(inflated_bytes, 8u);
}

// A picture file is refused on its first bytes or its size before the rest is read: a
// sparse file of 1 GiB past the cap costs no memory, a FIFO is never opened and the endless
// /dev/zero is read no further than its first bytes.
TEST(ReadPicture, RefusesOnTheFirstBytesAndTheSizeBeforeReadingTheRest) {
  TempFolder folder;
  const std::vector<uint8_t> png = png_inflating_past_rows(0);
  write_bytes(folder / "small.png", png);
  const auto sparse = [&folder](const char* name, std::vector<uint8_t> start, uintmax_t size) {
    write_bytes(folder / name, start);
    std::filesystem::resize_file(folder / name, size);
    return folder / name;
  };
  const std::filesystem::path big = sparse("big.jpg", {0xFF, 0xD8, 0xFF}, uintmax_t{1} << 30);
  const std::filesystem::path most = sparse("most.png", png, MAX_PICTURE_FILE_BYTES);
  const std::filesystem::path text = sparse("text.png", {'h', 'i'}, uintmax_t{1} << 30);
  ASSERT_EQ(mkfifo((folder / "fifo.png").c_str(), 0600), 0);
  const auto error_of = [](const std::function<std::vector<uint8_t>()>& read) {
    try {
      read();
      return std::string();
    } catch (const std::runtime_error& error) {
      return std::string(error.what());
    }
  };
  EXPECT_EQ(read_picture_file(folder / "small.png"), png);
  const struct {
    std::filesystem::path file;
    std::string error;
  } cases[] = {
      {big, big.string() + ": is 1073741824 bytes, more than the 268435456 a picture may hold"},
      {most, ""},
      {text, text.string() + ": is neither a PNG nor a JPEG picture"},
      {folder / "fifo.png", (folder / "fifo.png").string() + ": is a FIFO, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(error_of([&c] { return read_picture_file(c.file); }), c.error);
  }
  EXPECT_EQ(error_of([] {
              InputFile zeros = open_input("/dev/zero");
              return read_picture_bytes(zeros);
            }),
            "/dev/zero: is neither a PNG nor a JPEG picture");
  EXPECT_LT(peak_resident_bytes(), int64_t{400} << 20);
}
