// libjpeg(-turbo) reports fatal errors through a callback that must not return; it jumps
// back with longjmp, so the decoding frame holds no object with a destructor.
#include <csetjmp>
#include <cstdio>
#include <new>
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

// Back to the decoding frame with the reason already in `errors.message`.
[[noreturn]] void refuse(JpegErrors& errors) { std::longjmp(errors.jump, 1); }

// libjpeg finds its memory short only where a progressive file's coefficients would go to
// a backing store, which this build has not: said as the cap it is.
[[noreturn]] void on_error(j_common_ptr info) {
  JpegErrors& errors = *reinterpret_cast<JpegErrors*>(info->err);
  if (info->err->msg_code == JERR_NO_BACKING_STORE) {
    const auto decompress = reinterpret_cast<j_decompress_ptr>(info);
    std::snprintf(errors.message, sizeof errors.message,
                  "%u x %u pixels in %d components need more than the %lld bytes of memory "
                  "this program gives a JPEG's decoding",
                  decompress->image_width, decompress->image_height,
                  decompress->num_components, static_cast<long long>(MAX_JPEG_MEMORY));
  } else {
    info->err->format_message(info, errors.message);
  }
  std::longjmp(errors.jump, 1);
}

// Data that ends early is only a warning to libjpeg, which pads the rest with grey: here it
// is an error, whether the file ends ("premature end of JPEG file") or a marker comes before
// the data a header promised ("premature end of data segment"). Other warnings (stray bytes
// between markers) leave a usable picture.
void on_message(j_common_ptr info, int level) {
  const int code = info->err->msg_code;
  if (level == -1 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) on_error(info);
}

// Called once an iMCU row while scans are read: a progressive file may repeat its scans
// without end, each one a pass over every coefficient, so their number is capped.
void on_progress(j_common_ptr common) {
  auto info = reinterpret_cast<j_decompress_ptr>(common);
  if (info->input_scan_number <= MAX_JPEG_SCANS) return;
  JpegErrors& errors = *reinterpret_cast<JpegErrors*>(info->err);
  std::snprintf(errors.message, sizeof errors.message,
                "more than %d scans, the most this program reads", MAX_JPEG_SCANS);
  refuse(errors);
}

// Adobe's CMYK JPEGs store the inks inverted, the others as they are.
uint8_t cmyk_channel(uint8_t ink, uint8_t black, bool inverted) {
  if (!inverted) {
    ink = static_cast<uint8_t>(255 - ink);
    black = static_cast<uint8_t>(255 - black);
  }
  return static_cast<uint8_t>((ink * black + 127) / 255);
}

// The picture's pixels and one row of samples; false when memory is short. No exception
// may cross libjpeg's frames.
bool make_room(RgbaPicture& picture, std::vector<uint8_t>& row, int channels) {
  try {
    picture.rgba.resize(std::size_t(picture.width) * picture.height * 4);
    row.resize(std::size_t(picture.width) * channels);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Fills `picture`, or leaves the reason in `errors.message` and returns false.
bool decode_into(std::span<const uint8_t> bytes, JpegErrors& errors, RgbaPicture& picture,
                 std::vector<uint8_t>& row) {
  jpeg_decompress_struct info;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = on_error;
  errors.manager.emit_message = on_message;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = on_progress;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = MAX_JPEG_MEMORY;
  info.progress = &progress;
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // Before jpeg_start_decompress, which for a progressive file takes memory for every
  // coefficient of the declared size and reads all its scans.
  jpeg_calc_output_dimensions(&info);
  size_problem_text({info.output_width, info.output_height}, errors.message, sizeof errors.message);
  if (errors.message[0] != '\0') refuse(errors);
  // A progressive file's scans are all read here, so one whose data ends early is refused
  // before the picture's memory is taken.
  jpeg_start_decompress(&info);
  picture.width = static_cast<int32_t>(info.output_width);
  picture.height = static_cast<int32_t>(info.output_height);
  const int channels = info.output_components;
  if (!make_room(picture, row, channels)) {
    std::snprintf(errors.message, sizeof errors.message,
                  "%u x %u pixels need more memory than the system gives", info.output_width,
                  info.output_height);
    refuse(errors);
  }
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
    return {std::nullopt, unreadable_picture(false, errors.message)};
  return {std::move(picture), ""};
}
