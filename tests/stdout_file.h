// Sends file descriptor 1 to a file while the object lives, without touching the C stream
// stdout: bytes still in its buffer only reach the file when something flushes them.
#pragma once

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define CNN_TEST_OPEN _open
#define CNN_TEST_DUP _dup
#define CNN_TEST_DUP2 _dup2
#define CNN_TEST_CLOSE _close
#else
#include <fcntl.h>
#include <unistd.h>
#define CNN_TEST_OPEN open
#define CNN_TEST_DUP dup
#define CNN_TEST_DUP2 dup2
#define CNN_TEST_CLOSE close
#endif

class StdoutToFile {
 public:
  explicit StdoutToFile(const std::filesystem::path& path) {
    std::fflush(stdout);
    const int fd = CNN_TEST_OPEN(path.string().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot open " + path.string());
    saved_ = CNN_TEST_DUP(1);
    CNN_TEST_DUP2(fd, 1);
    CNN_TEST_CLOSE(fd);
  }
  ~StdoutToFile() {
    std::fflush(stdout);
    CNN_TEST_DUP2(saved_, 1);
    CNN_TEST_CLOSE(saved_);
  }
  StdoutToFile(const StdoutToFile&) = delete;
  StdoutToFile& operator=(const StdoutToFile&) = delete;

 private:
  int saved_ = -1;
};
