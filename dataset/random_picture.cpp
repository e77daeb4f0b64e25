#include "dataset/training_file.h"
#include "net/random.h"

void copy_record_picture(const uint8_t* record, Canvas& canvas) {
  for (int64_t p = 0; p < PLANE_BYTES; ++p) {
    canvas.bytes[4 * p + 0] = record[BLUE_OFFSET + p];
    canvas.bytes[4 * p + 1] = record[GREEN_OFFSET + p];
    canvas.bytes[4 * p + 2] = record[RED_OFFSET + p];
  }
}

// Record r mod count, r one draw. The draw comes after the read and only when there is a
// record to show.
ShownPicture show_random_picture(Canvas& canvas, const std::filesystem::path& path) {
  ShownPicture shown;
  const std::optional<TrainingFile> file = read_training_file(path);
  if (!file) return shown;
  shown.records = record_count(*file);
  if (shown.records == 0) return shown;
  shown.record = random_draw() % shown.records;
  const uint8_t* record = file->bytes.data() + shown.record * RECORD_BYTES;
  copy_record_picture(record, canvas);
  shown.coarse = record[0];
  shown.fine = record[1];
  return shown;
}
