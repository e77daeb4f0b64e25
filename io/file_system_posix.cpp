#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <limits>

#include "io/file_system.h"
#include "io/interrupt_cleanup.h"

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// SIGXFSZ: a write past the file size limit (ulimit -f) ends the process as SIGTERM would.
constexpr std::array<int, 4> CLEANUP_SIGNALS = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

void unlink_name(const char* name) { unlink(name); }

// Only async-signal-safe calls: unlink, then the signal again. SA_RESETHAND has put back the
// default action, and the signal stays blocked until the handler returns, so the process
// then ends exactly as it would have without the handler.
extern "C" void remove_and_reraise(int signal_number) {
  remove_armed_files(unlink_name);
  raise(signal_number);
}

}  // namespace

void install_interrupt_cleanup() {
  for (int signal_number : CLEANUP_SIGNALS) {
    struct sigaction previous {};
    if (sigaction(signal_number, nullptr, &previous) != 0) continue;
    const bool takes_default =
        (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_DFL;
    if (!takes_default) continue;  // ignored (nohup, a background job) or someone else's
    struct sigaction action {};
    action.sa_handler = remove_and_reraise;
    sigemptyset(&action.sa_mask);
    for (int other : CLEANUP_SIGNALS) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal_number, &action, nullptr);
  }
}

void hold_interrupts(bool hold) {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal_number : CLEANUP_SIGNALS) sigaddset(&signals, signal_number);
  pthread_sigmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &signals, nullptr);
}

std::FILE* create_new_file(const std::filesystem::path& path, std::error_code& error) {
  const int descriptor =
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    error = last_error();
    return nullptr;
  }
  std::FILE* file = fdopen(descriptor, "wb");
  if (!file) {
    error = last_error();
    close(descriptor);
    unlink(path.c_str());
    return nullptr;
  }
  error.clear();
  return file;
}

std::error_code seek_file(std::FILE* file, uint64_t offset) {
  if (offset > uint64_t(std::numeric_limits<off_t>::max()))
    return std::make_error_code(std::errc::value_too_large);
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 ? std::error_code()
                                                                 : last_error();
}

std::error_code sync_file(std::FILE* file) {
  return fsync(fileno(file)) == 0 ? std::error_code() : last_error();
}

std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : last_error();
}

// A file system that cannot flush a folder says EINVAL; its renames need no flush.
std::error_code sync_folder(const std::filesystem::path& folder) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return last_error();
  const bool synced = fsync(descriptor) == 0 || errno == EINVAL;
  const std::error_code error = synced ? std::error_code() : last_error();
  close(descriptor);
  return error;
}

std::FILE* open_standard_input(std::error_code& error) {
  const int descriptor = dup(STDIN_FILENO);
  std::FILE* file = descriptor < 0 ? nullptr : fdopen(descriptor, "rb");
  if (file == nullptr) {
    error = last_error();
    if (descriptor >= 0) close(descriptor);
  }
  return file;
}

bool is_standard_input(const std::filesystem::path& path) {
  struct stat named {}, input {};
  return stat(path.c_str(), &named) == 0 && fstat(STDIN_FILENO, &input) == 0 &&
         named.st_dev == input.st_dev && named.st_ino == input.st_ino;
}

bool same_node(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat first {}, second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void binary_standard_output() {}
