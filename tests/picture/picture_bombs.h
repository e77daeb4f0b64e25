// Small files that declare or inflate to far more than they hold, for the decoders' caps:
// a progressive JPEG of a huge declared size, one that repeats its last scan, a PNG whose
// image data inflates far past its rows, one of a huge declared size and one of many
// compressed text chunks.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <cstring>
#include <vector>

#include "picture/picture_files.h"

// Where a JPEG's marker 0xFF `code` starts; the file's size when there is none.
inline std::size_t jpeg_marker(const std::vector<uint8_t>& file, uint8_t code) {
  for (std::size_t at = 2; at + 1 < file.size(); ++at)
    if (file[at] == 0xFF && file[at + 1] == code) return at;
  return file.size();
}

// A 16 x 16 progressive JPEG whose frame header then says `width` x `height`: RGB, or CMYK
// (4 components, none subsampled).
inline std::vector<uint8_t> jpeg_declaring(uint16_t width, uint16_t height,
                                           J_COLOR_SPACE space = JCS_RGB) {
  const std::size_t channels = space == JCS_CMYK ? 4 : 3;
  std::vector<uint8_t> file =
      jpeg_file(16, 16, space, std::vector<uint8_t>(16 * 16 * channels, 90), true);
  const std::size_t frame = jpeg_marker(file, 0xC2);  // FF C2, length, precision, Y, X
  file[frame + 5] = static_cast<uint8_t>(height >> 8);
  file[frame + 6] = static_cast<uint8_t>(height);
  file[frame + 7] = static_cast<uint8_t>(width >> 8);
  file[frame + 8] = static_cast<uint8_t>(width);
  return file;
}

// A `side` x `side` grey progressive JPEG of one colour, its last scan written `repeats` more
// times: libjpeg warns of each repetition and reads it again over every coefficient.
inline std::vector<uint8_t> jpeg_repeating_scans(int side, int repeats) {
  std::vector<uint8_t> file = jpeg_file(
      side, side, JCS_GRAYSCALE, std::vector<uint8_t>(std::size_t(side) * side, 128), true);
  const std::size_t end = file.size() - 2;  // FF D9
  std::size_t last = end;
  while (last > 0 && !(file[last] == 0xFF && file[last + 1] == 0xDA)) --last;
  const std::vector<uint8_t> scan(file.begin() + static_cast<long>(last),
                                  file.begin() + static_cast<long>(end));
  file.resize(end);
  for (int k = 0; k < repeats; ++k) file.insert(file.end(), scan.begin(), scan.end());
  file.push_back(0xFF), file.push_back(0xD9);
  return file;
}

// The scans of a JPEG file: its start-of-scan markers.
inline int jpeg_scans(const std::vector<uint8_t>& file) {
  int scans = 0;
  for (std::size_t at = 2; at + 1 < file.size(); ++at)
    scans += file[at] == 0xFF && file[at + 1] == 0xDA;
  return scans;
}

inline void put_png_chunk(std::vector<uint8_t>& file, const char* type,
                          const std::vector<uint8_t>& data) {
  const uint32_t length = static_cast<uint32_t>(data.size());
  for (int k = 3; k >= 0; --k) file.push_back(static_cast<uint8_t>(length >> (8 * k)));
  const std::size_t start = file.size();
  file.insert(file.end(), type, type + 4);
  file.insert(file.end(), data.begin(), data.end());
  const uint32_t crc = static_cast<uint32_t>(
      ::crc32(0, file.data() + start, static_cast<uInt>(file.size() - start)));
  for (int k = 3; k >= 0; --k) file.push_back(static_cast<uint8_t>(crc >> (8 * k)));
}

// A 1 x 1 RGBA PNG whose one zlib stream holds its row (filter byte and one red pixel) and
// then `mebibytes` MiB of zeros that no row takes; the stream and its checksum are valid.
inline std::vector<uint8_t> png_inflating_past_rows(int mebibytes) {
  const std::vector<uint8_t> row = {0, 255, 0, 0, 255};
  const std::vector<uint8_t> zeros(std::size_t{1} << 20, 0);
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);  // raw: blocks can be repeated
  auto compress = [&z](const std::vector<uint8_t>& in, int flush) {
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(in.size())) + 64);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  // A full flush forgets what came before, so each MiB of zeros compresses alike.
  std::vector<uint8_t> stream = {0x78, 0x01};
  const std::vector<uint8_t> first = compress(row, Z_FULL_FLUSH);
  stream.insert(stream.end(), first.begin(), first.end());
  const std::vector<uint8_t> block = compress(zeros, Z_FULL_FLUSH);
  uLong adler = adler32(1, row.data(), static_cast<uInt>(row.size()));
  const uLong zeros_adler = adler32(1, zeros.data(), static_cast<uInt>(zeros.size()));
  for (int k = 0; k < mebibytes; ++k) {
    stream.insert(stream.end(), block.begin(), block.end());
    adler = adler32_combine(adler, zeros_adler, static_cast<z_off_t>(zeros.size()));
  }
  const std::vector<uint8_t> last = compress({}, Z_FINISH);
  stream.insert(stream.end(), last.begin(), last.end());
  deflateEnd(&z);
  for (int k = 3; k >= 0; --k) stream.push_back(static_cast<uint8_t>(adler >> (8 * k)));

  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  put_png_chunk(file, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0});
  put_png_chunk(file, "IDAT", stream);
  put_png_chunk(file, "IEND", {});
  return file;
}

// An RGB PNG whose header says `width` x `height` and whose image data holds one row of
// one pixel.
inline std::vector<uint8_t> png_declaring(uint32_t width, uint32_t height) {
  const std::vector<uint8_t> row = {0, 200, 10, 10};
  std::vector<uint8_t> data(compressBound(4));
  uLongf length = static_cast<uLongf>(data.size());
  compress2(data.data(), &length, row.data(), 4, 9);
  data.resize(length);
  std::vector<uint8_t> header;
  for (uint32_t side : {width, height})
    for (int k = 3; k >= 0; --k) header.push_back(static_cast<uint8_t>(side >> (8 * k)));
  header.insert(header.end(), {8, 2, 0, 0, 0});
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  put_png_chunk(file, "IHDR", header);
  put_png_chunk(file, "IDAT", data);
  put_png_chunk(file, "IEND", {});
  return file;
}

// A 1 x 1 RGB PNG with `chunks` zTXt and as many compressed iTXt chunks before its image
// data, each inflating to a MiB of zeros.
inline std::vector<uint8_t> png_with_text_chunks(int chunks) {
  const std::vector<uint8_t> zeros(std::size_t{1} << 20, 0);
  std::vector<uint8_t> text(compressBound(static_cast<uLong>(zeros.size())));
  uLongf length = static_cast<uLongf>(text.size());
  compress2(text.data(), &length, zeros.data(), static_cast<uLong>(zeros.size()), 9);
  text.resize(length);
  std::vector<uint8_t> ztxt = {'k', 0, 0};           // keyword, compression method
  std::vector<uint8_t> itxt = {'k', 0, 1, 0, 0, 0};  // keyword, compressed, method, no tags
  ztxt.insert(ztxt.end(), text.begin(), text.end());
  itxt.insert(itxt.end(), text.begin(), text.end());
  const std::vector<uint8_t> picture = png_declaring(1, 1);
  const std::size_t image_data = 8 + 25;  // after the signature and the header chunk
  std::vector<uint8_t> file(picture.begin(), picture.begin() + image_data);
  for (int k = 0; k < chunks; ++k) {
    put_png_chunk(file, "zTXt", ztxt);
    put_png_chunk(file, "iTXt", itxt);
  }
  file.insert(file.end(), picture.begin() + image_data, picture.end());
  return file;
}
