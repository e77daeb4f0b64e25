#include "dataset/random_picture.h"

#include <fstream>

#include "net/random.h"

void copy_record_picture(const uint8_t* record, Canvas& canvas) {
  for (int64_t p = 0; p < PLANE_BYTES; ++p) {
    canvas.bytes[4 * p + 0] = record[BLUE_OFFSET + p];
    canvas.bytes[4 * p + 1] = record[GREEN_OFFSET + p];
    canvas.bytes[4 * p + 2] = record[RED_OFFSET + p];
  }
}

// Record r mod count, r one draw: the file system's length gives the count, and only the
// record drawn is read. The draw comes only when there is a record to show; a record that
// then cannot be read (the file shrank, a read error) leaves the canvas as it was.
ShownPicture show_random_picture(Canvas& canvas, const std::filesystem::path& path) {
  ShownPicture shown;
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::status(path, error))) return shown;
  const uintmax_t length = std::filesystem::file_size(path, error);
  if (error) return shown;
  std::ifstream file(path, std::ios::binary);
  if (!file) return shown;
  shown.records = static_cast<int64_t>(length / RECORD_BYTES);
  if (shown.records == 0) return shown;
  const int64_t drawn = random_draw() % shown.records;
  uint8_t record[RECORD_BYTES];
  file.seekg(static_cast<std::streamoff>(drawn * RECORD_BYTES));
  if (!file.read(reinterpret_cast<char*>(record), RECORD_BYTES)) return shown;
  shown.record = drawn;
  copy_record_picture(record, canvas);
  shown.coarse = record[0];
  shown.fine = record[1];
  return shown;
}
