// libjpeg(-turbo) reports fatal errors through a callback that must not return; it jumps
// back with longjmp, so the decoding frame holds no object with a destructor.
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "picture/jpeg_read.h"

namespace {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void on_error(j_common_ptr info) {
  JpegErrors& errors = *reinterpret_cast<JpegErrors*>(info->err);
  info->err->format_message(info, errors.message);
  std::longjmp(errors.jump, 1);
}

// A file cut short is only a warning to libjpeg, which pads the rest with grey: here it is
// an error. Other warnings (stray bytes between markers) leave a usable picture.
void on_message(j_common_ptr info, int level) {
  if (level == -1 && info->err->msg_code == JWRN_JPEG_EOF) on_error(info);
}

// Adobe's CMYK JPEGs store the inks inverted, the others as they are.
uint8_t cmyk_channel(uint8_t ink, uint8_t black, bool inverted) {
  if (!inverted) {
    ink = static_cast<uint8_t>(255 - ink);
    black = static_cast<uint8_t>(255 - black);
  }
  return static_cast<uint8_t>((ink * black + 127) / 255);
}

// Fills `picture`, or leaves the reason in `errors.message` and returns false.
bool decode_into(std::span<const uint8_t> bytes, JpegErrors& errors, RgbaPicture& picture,
                 std::vector<uint8_t>& row) {
  jpeg_decompress_struct info;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = on_error;
  errors.manager.emit_message = on_message;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  if (int64_t{info.output_width} * info.output_height > MAX_PICTURE_PIXELS) {
    std::snprintf(errors.message, sizeof errors.message,
                  "%u x %u pixels is more than this program takes", info.output_width,
                  info.output_height);
    jpeg_destroy_decompress(&info);
    return false;
  }
  picture.width = static_cast<int32_t>(info.output_width);
  picture.height = static_cast<int32_t>(info.output_height);
  picture.rgba.resize(std::size_t(picture.width) * picture.height * 4);
  const int channels = info.output_components;
  row.resize(std::size_t(picture.width) * channels);
  const bool inverted = info.saw_Adobe_marker;
  while (info.output_scanline < info.output_height) {
    uint8_t* out = picture.rgba.data() + std::size_t(info.output_scanline) * picture.width * 4;
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    for (int32_t x = 0; x < picture.width; ++x, out += 4) {
      const uint8_t* in = row.data() + std::size_t(x) * channels;
      for (int c = 0; c < 3; ++c) out[c] = cmyk ? cmyk_channel(in[c], in[3], inverted) : in[c];
      out[3] = 255;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

PictureDecoding decode_jpeg(std::span<const uint8_t> bytes) {
  JpegErrors errors{};
  RgbaPicture picture;
  std::vector<uint8_t> row;
  if (!decode_into(bytes, errors, picture, row))
    return {std::nullopt, std::string("is not a readable JPEG picture: ") + errors.message};
  return {std::move(picture), ""};
}
