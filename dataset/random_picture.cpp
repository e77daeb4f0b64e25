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
void show_random_picture(Canvas& canvas, const std::filesystem::path& path) {
  const std::optional<TrainingFile> file = read_training_file(path);
  if (!file) return;
  const int64_t count = record_count(*file);
  if (count == 0) return;
  const int64_t index = random_draw() % count;
  copy_record_picture(file->bytes.data() + index * RECORD_BYTES, canvas);
}
