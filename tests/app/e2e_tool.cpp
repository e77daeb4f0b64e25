// Helper of the end-to-end window tests:
//   e2e_tool records FILE N          writes a training file of N test records
//   e2e_tool progress-lines FILE     progress lines a full training on FILE prints
//   e2e_tool check-screenshot PNG FILE
//       checks that the PNG shows, stretched over its client area, the record of FILE that
//       the first Tab after training picks; the client area may sit inside a frame.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "classifier/bank.h"
#include "classifier/training/progress.h"
#include "classifier/training/run_training.h"
#include "dataset/canvas.h"
#include "dataset/training_file.h"
#include "net/random.h"
#include "png_read.h"
#include "test_records.h"

namespace {

constexpr int32_t CONV_WEIGHT_DRAWS = 600;
constexpr int32_t FC_INPUTS = 1568;
constexpr int32_t TEXT_ROWS = 24;  // the status line's band at the top, whatever the font

bool read_file(const char* path, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  bytes.clear();
  uint8_t buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(file);
  return true;
}

// Per network: its list length L, steps L × ⌈100,000 / L⌉, a line per 1,000 steps.
int64_t progress_lines(const std::vector<uint8_t>& bytes) {
  const int64_t count = static_cast<int64_t>(bytes.size()) / RECORD_BYTES;
  int64_t lines = 0;
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    int64_t length = 0;
    for (int64_t r = 0; r < count; ++r)
      if (index == COARSE_NETWORK || bytes[static_cast<std::size_t>(r * RECORD_BYTES)] == index)
        length += 1;
    if (length == 0) continue;
    const int64_t passes = (MIN_TRAINING_STEPS + length - 1) / length;
    lines += passes * length / STEPS_PER_PROGRESS_LINE;
  }
  return lines;
}

// The draw after every weight draw of the 21 networks.
int64_t first_tab_record(int64_t count) {
  const int64_t weight_draws =
      int64_t{NETWORK_COUNT} * CONV_WEIGHT_DRAWS +
      int64_t{FC_INPUTS} * (COARSE_CLASSES + int64_t{COARSE_NETWORK} * FINE_PER_COARSE);
  random_reset();
  for (int64_t k = 0; k < weight_draws; ++k) random_draw();
  return random_draw() % count;
}

bool close_colour(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
    if (d > 2 || d < -2) return false;
  }
  return true;
}

// Tries every client area (left, top, right border = bottom border = left) and scores
// the centres of the stretched source pixels below the text band.
int check_screenshot(const char* png_path, const char* file_path) {
  std::vector<uint8_t> bytes;
  if (!read_file(file_path, bytes)) {
    std::fprintf(stderr, "e2e_tool: cannot read %s\n", file_path);
    return 2;
  }
  const int64_t count = static_cast<int64_t>(bytes.size()) / RECORD_BYTES;
  if (count == 0) {
    std::fprintf(stderr, "e2e_tool: %s holds no record\n", file_path);
    return 2;
  }
  Image shot;
  try {
    shot = read_png(png_path);
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "e2e_tool: %s\n", error.what());
    return 2;
  }
  const int64_t index = first_tab_record(count);
  const uint8_t* record = &bytes[static_cast<std::size_t>(index * RECORD_BYTES)];

  double best_share = 0.0;
  int32_t best_border = 0, best_top = 0;
  for (int32_t border = 0; border <= 16; ++border) {
    for (int32_t top = border; top <= 48; ++top) {
      const int32_t width = shot.width - 2 * border, height = shot.height - top - border;
      if (width < CANVAS_SIDE || height < 2 * TEXT_ROWS) continue;
      int32_t samples = 0, matches = 0;
      for (int32_t sy = 0; sy < CANVAS_SIDE; ++sy) {
        const int32_t y = (2 * sy + 1) * height / (2 * CANVAS_SIDE);
        if (y < TEXT_ROWS) continue;
        for (int32_t sx = 0; sx < CANVAS_SIDE; ++sx) {
          const int32_t x = (2 * sx + 1) * width / (2 * CANVAS_SIDE);
          const int32_t p = sy * CANVAS_SIDE + sx;
          const uint32_t want = uint32_t{record[RED_OFFSET + p]} << 16 |
                                uint32_t{record[GREEN_OFFSET + p]} << 8 | record[BLUE_OFFSET + p];
          const uint32_t got =
              shot.pixels[static_cast<std::size_t>((top + y) * shot.width + border + x)];
          samples += 1;
          matches += close_colour(got, want) ? 1 : 0;
        }
      }
      const double share = static_cast<double>(matches) / samples;
      if (share > best_share) {
        best_share = share;
        best_border = border;
        best_top = top;
      }
    }
  }
  std::printf("record %lld of %lld; best client area at (%d, %d) in %d x %d: %.1f%% of the "
              "sampled pixels match\n",
              static_cast<long long>(index), static_cast<long long>(count), best_border, best_top,
              shot.width, shot.height, 100.0 * best_share);
  return best_share >= 0.98 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "records" && argc == 4) {
    const int n = std::atoi(argv[3]);
    if (n <= 0 || !write_bytes(argv[2], make_records(n))) {
      std::fprintf(stderr, "e2e_tool: cannot write %d records to %s\n", n, argv[2]);
      return 2;
    }
    return 0;
  }
  if (command == "progress-lines" && argc == 3) {
    std::vector<uint8_t> bytes;
    if (!read_file(argv[2], bytes)) {
      std::fprintf(stderr, "e2e_tool: cannot read %s\n", argv[2]);
      return 2;
    }
    std::printf("%lld\n", static_cast<long long>(progress_lines(bytes)));
    return 0;
  }
  if (command == "check-screenshot" && argc == 4) return check_screenshot(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: e2e_tool records FILE N | progress-lines FILE | check-screenshot PNG FILE\n");
  return 2;
}
