#include "io/standard_output.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

std::atomic<int> first_error{0};  // errno of the first failed flush; 0: none yet

void remember(int error) {
  int expected = 0;
  first_error.compare_exchange_strong(expected, error);
}

void flush_and_remember() {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) remember(errno);
}

// Unbuffered itself: stdio buffers, and says at once when a write fails.
class StandardOutputBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    errno = 0;
    const std::size_t written = std::fwrite(text, 1, static_cast<std::size_t>(count), stdout);
    if (written != static_cast<std::size_t>(count)) remember(errno);
    return static_cast<std::streamsize>(written);
  }
  int sync() override {
    flush_and_remember();
    return std::ferror(stdout) ? -1 : 0;
  }
};

}  // namespace

void flush_standard_output() { flush_and_remember(); }

std::streambuf* standard_output_buffer() {
  static StandardOutputBuffer buffer;
  return &buffer;
}

// stdout first: std::cout, in step with stdio, flushes stdout too, and a second flush of a
// buffer the first could not write succeeds with nothing left to write.
std::string standard_output_problem() {
  flush_and_remember();
  std::cout.flush();
  flush_and_remember();
  if (!std::ferror(stdout) && std::cout.good()) return "";
  const int error = first_error.load();
  return "cannot write to standard output: " +
         std::string(error != 0 ? std::strerror(error) : "a write failed");
}
