// libpng's full reader with its expanding transformations: every bit depth and colour type
// becomes 8-bit RGBA, the samples taken as stored (no gamma or colour profile applied, as
// the training pictures are plain bytes). libpng reports fatal errors by longjmp, so the
// decoding frame holds no object with a destructor.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

#include "picture/png_read.h"

namespace {

struct PngSource {
  std::span<const uint8_t> bytes;
  std::size_t at = 0;
  char message[200] = "";
};

void on_error(png_structp png, png_const_charp message) {
  PngSource& source = *static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source.message, sizeof source.message, "%s", message);
  png_longjmp(png, 1);
}

// The bytes of the filtered rows the image data must hold: a filter byte and the packed
// samples per row, per pass when interlaced.
uint64_t row_data_bytes(png_structp png, png_infop info) {
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const uint64_t bits = uint64_t{png_get_channels(png, info)} * png_get_bit_depth(png, info);
  const auto rows_of = [bits](uint64_t columns, uint64_t rows) {
    return columns == 0 ? 0 : rows * (1 + (columns * bits + 7) / 8);
  };
  if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) return rows_of(width, height);
  uint64_t total = 0;
  for (int pass = 0; pass < 7; ++pass)
    total += rows_of(PNG_PASS_COLS(width, pass), PNG_PASS_ROWS(height, pass));
  return total;
}

// What the zlib stream of the IDAT chunks inflates to, counted without keeping the bytes
// and stopped once past `limit`.
struct ImageDataSize {
  uint64_t bytes = 0;
  // zlib refused the stream, or the file ends inside a chunk: libpng then says which.
  bool damaged = false;
};

ImageDataSize inflated_size(std::span<const uint8_t> bytes, uint64_t limit) {
  ImageDataSize size;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {0, true};
  uint8_t out[1 << 14];
  int status = Z_OK;
  for (std::size_t at = 8; at + 12 <= bytes.size() && status == Z_OK && size.bytes <= limit;) {
    const uint8_t* chunk = bytes.data() + at;
    const std::size_t length = std::size_t{chunk[0]} << 24 | std::size_t{chunk[1]} << 16 |
                               std::size_t{chunk[2]} << 8 | chunk[3];
    if (length > bytes.size() - at - 12) {
      size.damaged = true;
      break;
    }
    if (std::memcmp(chunk + 4, "IDAT", 4) == 0) {
      z.next_in = const_cast<Bytef*>(chunk + 8);
      z.avail_in = static_cast<uInt>(length);
      while (z.avail_in > 0 && status == Z_OK && size.bytes <= limit) {
        z.next_out = out;
        z.avail_out = sizeof out;
        status = inflate(&z, Z_NO_FLUSH);
        size.bytes += sizeof out - z.avail_out;
      }
    }
    at += 12 + length;
  }
  inflateEnd(&z);
  size.damaged = size.damaged || (status != Z_OK && status != Z_STREAM_END);
  return size;
}

// Warnings (a damaged ancillary chunk, which libpng skips) leave a usable picture.
void on_warning(png_structp, png_const_charp) {}

void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
  PngSource& source = *static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source.bytes.size() - source.at) png_error(png, "the file ends early");
  std::memcpy(out, source.bytes.data() + source.at, count);
  source.at += count;
}

// The picture's pixels and a pointer a row; false when memory is short. No exception may
// cross libpng's frames.
bool make_room(RgbaPicture& picture, std::vector<png_bytep>& rows) {
  try {
    picture.rgba.resize(std::size_t(picture.width) * picture.height * 4);
    rows.resize(std::size_t(picture.height));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Fills `picture`, or leaves the reason in `source.message` and returns false.
bool decode_into(PngSource& source, RgbaPicture& picture, std::vector<png_bytep>& rows) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, on_error, on_warning);
  if (png == nullptr) {
    std::snprintf(source.message, sizeof source.message, "libpng cannot start");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, read_from_memory);
  // Every ancillary chunk but tRNS is skipped unread but for its checksum: text, profiles and
  // the like change no sample taken here, and zTXt, iTXt and iCCP would each be inflated.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // Into a plain buffer first: png_error jumps over every destructor of this frame.
  char too_large[96];
  size_problem_text({width, height}, too_large, sizeof too_large);
  if (too_large[0] != '\0') png_error(png, too_large);
  // Both before the picture's memory is taken: a file of a few bytes may declare millions
  // of pixels, and libpng finds the data short only at its end.
  const uint64_t row_bytes = row_data_bytes(png, info);
  const ImageDataSize data = inflated_size(source.bytes, row_bytes + MAX_PNG_DATA_PAST_ROWS);
  if (data.bytes > row_bytes + MAX_PNG_DATA_PAST_ROWS)
    png_error(png, "its image data inflates to far more than its rows take");
  if (!data.damaged && data.bytes < row_bytes)
    png_error(png, "its image data holds fewer bytes than its rows take");
  png_set_expand(png);     // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_scale_16(png);   // 16 bits to 8, rounded
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // only where there is no alpha yet
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t{width} * 4)
    png_error(png, "unexpected row layout after conversion");
  picture.width = static_cast<int32_t>(width);
  picture.height = static_cast<int32_t>(height);
  if (!make_room(picture, rows))
    png_error(png, "the picture needs more memory than the system gives");
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = picture.rgba.data() + std::size_t{y} * width * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

PictureDecoding decode_png(std::span<const uint8_t> bytes) {
  PngSource source{bytes};
  RgbaPicture picture;
  std::vector<png_bytep> rows;
  if (!decode_into(source, picture, rows))
    return {std::nullopt, unreadable_picture(true, source.message)};
  return {std::move(picture), ""};
}
