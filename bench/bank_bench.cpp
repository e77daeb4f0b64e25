// Starting from a saved bank instead of training: loading the whole bank file, naming one
// picture with it, and the SHA-256 that ties a bank to its training file.
//   bank_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "classifier/bank_file.h"
#include "classifier/bank_store.h"
#include "classifier/build_network.h"
#include "draw/png_write.h"
#include "io/sha256.h"
#include "net/random.h"
#include "picture/picture_decode.h"
#include "picture/picture_scale.h"
#include "tools/classify_pictures.h"

namespace {

// A bank of the program's networks with their initial weights, saved once in the system's
// temporary folder.
const std::filesystem::path& bank_file() {
  static const std::filesystem::path path = [] {
    std::filesystem::path p = std::filesystem::temp_directory_path() /
                              ("bank-bench-" + std::to_string(std::random_device{}()) + ".cnn");
    auto bank = std::make_unique<NetworkBank>();
    for (int32_t index = 0; index < NETWORK_COUNT; ++index)
      build_network((*bank)[index], index, 32, 32, 3);
    write_bank_file(p, save_bank(*bank, {}, random_state()));
    return p;
  }();
  return path;
}

// An 8-bit RGB PNG of a width × height gradient.
std::vector<uint8_t> png_picture(int32_t width, int32_t height) {
  Image image = make_image(width, height);
  for (std::size_t p = 0; p < image.pixels.size(); ++p)
    image.pixels[p] = pixel_value({static_cast<uint8_t>(3 * p * 7 / 3),
                                   static_cast<uint8_t>((3 * p + 1) * 7 / 3),
                                   static_cast<uint8_t>((3 * p + 2) * 7 / 3)});
  return encode_png(image);
}

// Reading, checking (CRC-32 and every size) and installing all 21 networks.
void BM_LoadBank(benchmark::State& state) {
  const std::filesystem::path& path = bank_file();
  for (auto _ : state) {
    auto bank = std::make_unique<NetworkBank>();
    restore_bank(read_bank_file(path), *bank);
    benchmark::DoNotOptimize(bank->back().layers.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bank_file_size()));
}
BENCHMARK(BM_LoadBank)->Unit(benchmark::kMillisecond);

// One picture file's bytes to its name: decoding, scaling to the canvas, both stages.
void BM_ClassifyPicture(benchmark::State& state) {
  auto bank = std::make_unique<NetworkBank>();
  restore_bank(read_bank_file(bank_file()), *bank);
  const std::vector<uint8_t> file =
      png_picture(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  for (auto _ : state) {
    const PictureDecoding decoded = decode_picture(file);
    Canvas canvas;
    picture_to_canvas(*decoded.picture, canvas);
    const Verdict verdict = classify_canvas(*bank, canvas, CLASSIFY_DEFAULT_TOP);
    benchmark::DoNotOptimize(verdict.result.fine);
  }
}
BENCHMARK(BM_ClassifyPicture)->Args({32, 32})->Args({640, 480})->Unit(benchmark::kMillisecond);

// The training file of 50,000 records (153.7 MB) that cnn-demo --bank hashes at start, on
// the portable path (0) and with the SHA extensions (1).
void BM_Sha256TrainingFile(benchmark::State& state) {
  const Sha256Path path = state.range(0) == 0 ? Sha256Path::Portable : Sha256Path::ShaNi;
  if (!sha256_path_runs(path)) {
    state.SkipWithError("this path does not run here");
    return;
  }
  const std::vector<uint8_t> file(std::size_t{3074} * 50000, 0x5A);
  for (auto _ : state) {
    Sha256 hash(path);
    hash.update(file);
    benchmark::DoNotOptimize(hash.finish());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_Sha256TrainingFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The saved bank goes with the process.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove(bank_file(), ignored);
  return 0;
}
