// The writer against what only a POSIX system makes easy to set up: device nodes, FIFOs,
// sockets, symbolic links and signals.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "data_files.h"
#include "failure_of.h"
#include "io/atomic_file.h"
#include "io/file_system.h"
#include "io/read_file.h"

namespace fs = std::filesystem;

namespace {

// A node of the kind asked for at `path`; false when this system or user cannot make one
// (device nodes need root).
bool make_node(const std::string& kind, const fs::path& path) {
  if (kind == "fifo") return mkfifo(path.c_str(), 0600) == 0;
  if (kind == "character device")  // the numbers of /dev/null
    return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool bound = bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(socket_fd);
  return bound;
}

}  // namespace

// Each special node given as OUT is refused, by the writer and by the check made before long
// work, and is still the same node afterwards with nothing beside it.
TEST(WriteFileAtomically, RefusesANodeThatIsNotAFileAndLeavesIt) {
  const struct {
    std::string kind, message;
    bool (*still)(const fs::path&);
  } cases[] = {
      {"fifo", "is a FIFO, not a file; give a file name",
       [](const fs::path& p) { return fs::is_fifo(p); }},
      {"socket", "is a socket, not a file; give a file name",
       [](const fs::path& p) { return fs::is_socket(p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    TempFolder folder;
    const fs::path node = folder / "out.bin";
    if (!make_node(c.kind, node)) {
      std::printf("cannot make a %s here (%s): case skipped\n", c.kind.c_str(), std::strerror(errno));
      continue;
    }
    bool called = false;
    EXPECT_EQ(failure_of([&] { write_file_atomically(node, [&](std::FILE*) { called = true; }); }),
              node.string() + ": " + c.message);
    EXPECT_EQ(failure_of([&] { check_output_file(node); }), node.string() + ": " + c.message);
    EXPECT_FALSE(called);
    EXPECT_TRUE(c.still(node));
    EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"out.bin"}));
  }
}

// A character device (/dev/null, /dev/full) holds no file to keep: it is written in place,
// with no temporary file beside it, and the reason of a failed write is the device's.
TEST(WriteFileAtomically, WritesACharacterDeviceInPlace) {
  TempFolder folder;
  const fs::path node = folder / "null";
  if (!make_node("character device", node)) GTEST_SKIP() << "no device node here: " << std::strerror(errno);
  const uint8_t bytes[] = {1, 2, 3};
  bool called = false;
  check_output_file(node);
  check_not_input(node, node);  // writing a device replaces nothing
  write_file_atomically(node, [&](std::FILE* file) {
    called = true;
    put_bytes(file, bytes, sizeof bytes);
  });
  EXPECT_TRUE(called);
  EXPECT_TRUE(fs::is_character_file(node));
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"null"}));
  if (fs::is_character_file("/dev/full")) {
    EXPECT_EQ(failure_of([&] {
                write_file_atomically("/dev/full", [&](std::FILE* file) {
                  for (int k = 0; k < 10000; ++k) put_bytes(file, bytes, sizeof bytes);
                });
              }),
              "/dev/full: write failed: No space left on device");
  }
}

// The same through a symbolic link to the node: the link is not a way around the check.
TEST(WriteFileAtomically, RefusesALinkToAFifo) {
  TempFolder folder;
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
  fs::create_symlink(folder / "fifo", folder / "out.bin");
  EXPECT_NE(failure_of([&] { write_file_atomically(folder / "out.bin", [](std::FILE*) {}); })
                .find("is a FIFO"),
            std::string::npos);
  EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
  EXPECT_TRUE(fs::is_symlink(folder / "out.bin"));
}

// Creation is exclusive and never goes through a link: whatever holds the name (a file, a
// link to a file, a link to nowhere) stays as it was, and so does the link's target.
TEST(CreateNewFile, NeverOpensWhatIsAlreadyThere) {
  TempFolder folder;
  const std::vector<uint8_t> precious(100, 7);
  write_bytes(folder / "target", precious);
  write_bytes(folder / "file", precious);
  fs::create_symlink(folder / "target", folder / "link");
  fs::create_symlink(folder / "nowhere", folder / "dangling");
  for (const char* name : {"file", "link", "dangling"}) {
    SCOPED_TRACE(name);
    std::error_code error;
    EXPECT_EQ(create_new_file(folder / name, error), nullptr);
    EXPECT_EQ(error, std::errc::file_exists);
  }
  EXPECT_EQ(read_bytes(folder / "target"), precious);
  EXPECT_EQ(read_bytes(folder / "file"), precious);
  EXPECT_FALSE(fs::exists(folder / "nowhere"));

  std::error_code error;
  std::FILE* made = create_new_file(folder / "new", error);
  ASSERT_NE(made, nullptr) << error.message();
  std::fclose(made);
  const mode_t umask_now = umask(0);
  umask(umask_now);
  EXPECT_EQ(static_cast<mode_t>(fs::status(folder / "new").permissions()), 0666 & ~umask_now);
}

// Names an earlier writer used beside OUT, "OUT.tmp" as a file or as a link, are not this
// writer's to touch: they and the link's target keep their contents.
TEST(WriteFileAtomically, LeavesFilesItDidNotMake) {
  TempFolder folder;
  const std::vector<uint8_t> precious(100, 7), bytes(10, 4);
  write_bytes(folder / "target", precious);
  write_bytes(folder / "a.png.tmp", precious);
  fs::create_symlink(folder / "target", folder / "b.png.tmp");
  for (const char* out : {"a.png", "b.png"}) {
    check_output_file(folder / out);
    write_file_atomically(folder / out,
                          [&](std::FILE* file) { put_bytes(file, bytes.data(), bytes.size()); });
    EXPECT_EQ(read_bytes(folder / out), bytes);
  }
  EXPECT_EQ(read_bytes(folder / "target"), precious);
  EXPECT_EQ(read_bytes(folder / "a.png.tmp"), precious);
  EXPECT_TRUE(fs::is_symlink(folder / "b.png.tmp"));
  EXPECT_EQ(listing(folder.path()),
            (std::set<std::string>{"target", "a.png.tmp", "b.png.tmp", "a.png", "b.png"}));
}

// A signal in the middle of a write, in a child process: the child ends by that signal, its
// temporary file is gone, and OUT holds its earlier contents.
TEST(WriteFileAtomically, SignalMidWriteRemovesTheTemporaryFile) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
    SCOPED_TRACE(strsignal(signal_number));
    TempFolder folder;
    const std::vector<uint8_t> old_bytes(40, 1);
    write_bytes(folder / "out.bin", old_bytes);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      // A test runner may hand down an ignored signal, which the writer rightly leaves
      // ignored; a program started from a terminal has the default action.
      struct sigaction current {};
      sigaction(signal_number, nullptr, &current);
      if (current.sa_handler == SIG_IGN) signal(signal_number, SIG_DFL);
      const std::vector<uint8_t> some(100000, 9);
      write_file_atomically(folder / "out.bin", [&](std::FILE* file) {
        put_bytes(file, some.data(), some.size());
        std::fflush(file);
        (void)!write(ready[1], "w", 1);
        for (;;) pause();
      });
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    EXPECT_EQ(listing(folder.path()).size(), 2u);  // OUT and the temporary file
    kill(child, signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"out.bin"}));
    EXPECT_EQ(read_bytes(folder / "out.bin"), old_bytes);
  }
}

// A write past the file size limit (ulimit -f): the kernel's SIGXFSZ ends the child, and
// its temporary file is gone as after SIGTERM.
TEST(WriteFileAtomically, WritePastTheFileSizeLimitRemovesTheTemporaryFile) {
  TempFolder folder;
  const std::vector<uint8_t> old_bytes(40, 1);
  write_bytes(folder / "out.bin", old_bytes);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{50000, 50000};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::vector<uint8_t> many(200000, 9);
    write_file_atomically(folder / "out.bin", [&](std::FILE* file) {
      put_bytes(file, many.data(), many.size());
      std::fflush(file);
    });
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"out.bin"}));
  EXPECT_EQ(read_bytes(folder / "out.bin"), old_bytes);
}

// A set of two outputs in a child process, ended by SIGTERM before its commit or during it
// (the signal already waiting when the renames start): both files old, or both new, and no
// temporary file left either way.
TEST(FileSet, AnInterruptionLeavesTheOldSetOrTheNewOneWhole) {
  for (const bool during_commit : {false, true}) {
    SCOPED_TRACE(during_commit ? "during the commit" : "before the commit");
    TempFolder folder;
    const std::vector<uint8_t> old_bytes(40, 1), new_bytes(50, 2);
    write_bytes(folder / "a.png", old_bytes);
    write_bytes(folder / "b.png", old_bytes);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGTERM, SIG_DFL);
      FileSet set;
      for (const char* name : {"a.png", "b.png"})
        stage_file(set, folder / name,
                   [&](std::FILE* file) { put_bytes(file, new_bytes.data(), new_bytes.size()); });
      if (during_commit) {
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        sigprocmask(SIG_BLOCK, &term, nullptr);
      }
      kill(getpid(), SIGTERM);
      commit_files(set);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"a.png", "b.png"}));
    const std::vector<uint8_t>& expected = during_commit ? new_bytes : old_bytes;
    EXPECT_EQ(read_bytes(folder / "a.png"), expected);
    EXPECT_EQ(read_bytes(folder / "b.png"), expected);
  }
}

// A set given up before its commit (an exception on the way) removes its temporary files and
// leaves the outputs as they were.
TEST(FileSet, DestroyedBeforeItsCommitLeavesTheOutputs) {
  TempFolder folder;
  const std::vector<uint8_t> old_bytes(40, 1), new_bytes(50, 2);
  write_bytes(folder / "a.png", old_bytes);
  {
    FileSet set;
    stage_file(set, folder / "a.png",
               [&](std::FILE* file) { put_bytes(file, new_bytes.data(), new_bytes.size()); });
    stage_file(set, folder / "b.png",
               [&](std::FILE* file) { put_bytes(file, new_bytes.data(), new_bytes.size()); });
    EXPECT_EQ(listing(folder.path()).size(), 3u);  // a.png and two temporary files
  }
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"a.png"}));
  EXPECT_EQ(read_bytes(folder / "a.png"), old_bytes);
}

// The output's name is checked at its own length: the longest a Linux file system takes
// (255 bytes) passes, one more fails before any work, with the system's reason.
TEST(CheckOutputFile, RefusesANameTooLongForTheFileSystem) {
  TempFolder folder;
  EXPECT_NO_THROW(check_output_file(folder / std::string(255, 'a')));
  EXPECT_NE(failure_of([&] { check_output_file(folder / std::string(256, 'a')); })
                .find("cannot create a file in its folder: File name too long"),
            std::string::npos);
  EXPECT_TRUE(listing(folder.path()).empty());
}

// An input without a size (here a FIFO) is read up to its limit and no further.
TEST(ReadWholeFile, StopsAnUnsizedInputAtItsLimit) {
  TempFolder folder;
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::size_t length : {std::size_t{1000}, std::size_t{1001}}) {
    SCOPED_TRACE(length);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int out = open(fifo.c_str(), O_WRONLY);
      const char bytes[100] = {};
      for (std::size_t k = 0; k < length; k += 100) (void)!write(out, bytes, sizeof bytes);
      _exit(0);
    }
    std::string message;
    std::size_t got = 0;
    try {
      got = read_whole_file(fifo, 1000).size();
    } catch (const std::runtime_error& error) {
      message = error.what();
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (length <= 1000) {
      EXPECT_EQ(message, "");
      EXPECT_EQ(got, length);
    } else {
      EXPECT_EQ(message, fifo.string() +
                             ": not a regular file, and longer than 1000 bytes, the most read "
                             "from a pipe or a device");
    }
  }
}
