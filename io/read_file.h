// Reading an input file, whole or piece by piece, in bounded memory. Every failure is a
// std::runtime_error whose message names the file and the reason.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The most read from an input whose length is not known beforehand (a pipe, a FIFO, a
// character device such as /dev/zero): 1 GiB. A longer one is an error, not a read without end.
constexpr uint64_t UNSIZED_INPUT_LIMIT = uint64_t{1} << 30;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// An input open for reading. `size` is known for a regular file, found before the first
// byte is read; other inputs are read up to `limit` bytes.
struct InputFile {
  std::filesystem::path path;
  std::unique_ptr<std::FILE, FileCloser> file;
  std::optional<uint64_t> size;
  uint64_t limit = UNSIZED_INPUT_LIMIT;
  uint64_t consumed = 0;  // bytes read so far
};

// Opens `path` for one reading, front to back; "-" is standard input, an input without a
// size. Fails when it is missing or out of reach (naming the system's reason), a folder, or
// cannot be opened. A named FIFO's open waits for a writer, as any reader's does.
InputFile open_input(const std::filesystem::path& path, uint64_t limit = UNSIZED_INPUT_LIMIT);

// Opens `path`, to be read more than once or at an offset, when it is a regular file.
// Anything else (a FIFO, a device, a folder) is refused by its type before it is opened: a
// FIFO could not be read again, and its open would wait for a writer.
InputFile open_regular_file(const std::filesystem::path& path);

// Reads up to `count` bytes into `bytes`: fewer only at the end of the input. Fails on a read
// error, and when an input without a size goes past its limit.
std::size_t read_some(InputFile& input, uint8_t* bytes, std::size_t count);

// Appends the rest of `input` to `bytes`, which holds what was read of it so far: a regular
// file up to the size it had when opened, another input up to its limit.
void read_rest(InputFile& input, std::vector<uint8_t>& bytes);

// Bytes of a regular file, its first ones unless said otherwise, and the file's length.
struct FileStart {
  std::vector<uint8_t> bytes;
  uint64_t size = 0;
};

// At most `count` bytes from the start of a regular file, refused as open_regular_file
// refuses.
FileStart read_file_start(const std::filesystem::path& path, uint64_t count = UINT64_MAX);

// At most `count` bytes of a regular file from byte `offset` on, reached by a seek (none when
// the file is shorter), refused as open_regular_file refuses; `size` is the whole file's.
FileStart read_file_at(const std::filesystem::path& path, uint64_t offset, uint64_t count);

// Whether `path` is read as a stream, once, as it comes and without a seek: "-" (standard
// input) or a FIFO, named (mkfifo) or a pipe given by name (/dev/stdin, /dev/fd/N). Where one
// front-to-back reading serves, a stream is read so; where the file is read again or at an
// offset, open_regular_file refuses it.
bool is_input_stream(const std::filesystem::path& path);

// The first of `inputs` naming a stream that an earlier one names too ("-" twice, or a FIFO
// under two names), or nothing: the second reading would find the stream spent, or wait for
// a writer that never comes. Only the streams among them are compared.
std::optional<std::filesystem::path> stream_named_twice(
    const std::vector<std::filesystem::path>& inputs);

// At most `count` bytes from the start of a stream (is_input_stream), without a seek; `size`
// is what it gave. A stream longer than UNSIZED_INPUT_LIMIT with no count short of it fails.
FileStart read_stream_start(const std::filesystem::path& path, uint64_t count);

// `bytes` resized to `size` bytes, new ones 0; fails naming the file and the size when the
// memory cannot be had.
void make_room(std::vector<uint8_t>& bytes, uint64_t size, const std::filesystem::path& path);

// The whole file. Memory for a regular file is taken once, for its size; a failure to get it
// names the file and the size.
std::vector<uint8_t> read_whole_file(const std::filesystem::path& path,
                                     uint64_t limit = UNSIZED_INPUT_LIMIT);
