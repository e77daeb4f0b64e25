// cnn-data convert interrupted in the middle of its output: the real program, reading a FIFO
// this test feeds, so the signal comes while the temporary file is half written.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tool_fixture.h"

namespace {

// The hidden temporary file beside OUT, or "" while there is none.
std::string temporary_in(const std::filesystem::path& folder) {
  for (const std::string& name : listing(folder))
    if (name.front() == '.') return name;
  return "";
}

}  // namespace

TEST(CnnDataProgram, SignalDuringConvertLeavesNoTemporaryFileAndTheEarlierOutput) {
  for (const int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal_number));
    TempFolder folder;
    const std::filesystem::path fifo = folder / "published.fifo", out = folder / "train.bin";
    const std::vector<uint8_t> earlier(100, 1);
    write_bytes(out, earlier);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // As started from a terminal: a runner may hand down the signal ignored.
      signal(signal_number, SIG_DFL);
      execl(CNN_DATA_EXE, CNN_DATA_EXE, "convert", fifo.c_str(), out.c_str(), nullptr);
      _exit(127);
    }
    const int feed = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(feed, 0);
    // More than one buffer of records, so some reach the temporary file; the FIFO then stays
    // open and empty, and the program waits in the middle of its write.
    const std::vector<uint8_t> records = test_records(std::vector<Labels>(200, {4, 0}));
    ASSERT_EQ(write(feed, records.data(), records.size()), static_cast<ssize_t>(records.size()));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string temporary;
    while (std::chrono::steady_clock::now() < give_up &&
           ((temporary = temporary_in(folder.path())).empty() ||
            std::filesystem::file_size(folder / temporary) == 0))
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_NE(temporary, "") << "no temporary file appeared";

    kill(child, signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(feed);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"published.fifo", "train.bin"}));
    EXPECT_EQ(read_bytes(out), earlier);
  }
}
