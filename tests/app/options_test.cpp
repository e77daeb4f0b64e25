// The command line of cnn-demo.
#include <gtest/gtest.h>

#include "app/options.h"

namespace {

// Feeds argument lists to parse_options and checks both halves of the ParsedOptions it returns: an
// empty error with the parsed options for good lines, a telling error for bad ones. The two large
// tests loop over tables, so a new case is one more row. The code path test depends on the
// machine, since it asks kernel_path_runs which outcome to expect, and the usage test searches two
// help texts for option names.
TEST(Options, ValidCommandLines) {
  struct Case {
    std::vector<std::string> args;
    bool headless, help;
    std::vector<Key> keys;
    const char* screenshot;
    // Rows without --jobs expect 1, the default; 0 is a value of its own that must come through
    // unchanged.
    int32_t jobs;
    // Last and with a default, so that rows without --bank can leave it out and expect an empty
    // path.
    const char* bank = "";
  };
  // A repeated option keeps its last value: --keys Tab --keys Space gives Space alone, not both.
  // The word after --bank is taken as its value even when it looks like an option, so "--bank -h"
  // names a file and help stays false. Among the keys, Return counts as Enter and "tab" as Tab,
  // while x, 7 and Escape become Key::Other.
  const Case cases[] = {
      {{}, false, false, {}, "", 1},
      {{"--jobs", "0"}, false, false, {}, "", 0},
      {{"--jobs", "16"}, false, false, {}, "", 16},
      {{"--help"}, false, true, {}, "", 1},
      {{"--headless"}, true, false, {}, "", 1},
      {{"--headless", "--keys", "Tab,Enter,Space,x,Escape,Return,other,7,tab"},
       true, false,
       {Key::Tab, Key::Enter, Key::Space, Key::Other, Key::Other, Key::Enter, Key::Other,
        Key::Other, Key::Tab},
       "", 1},
      {{"--keys", "Tab", "--screenshot", "out.png", "--headless", "--jobs", "2"},
       true, false, {Key::Tab}, "out.png", 2},
      {{"--headless", "--keys", "Tab", "--keys", "Space"}, true, false, {Key::Space}, "", 1},
      {{"--headless", "--screenshot", "shots/Window.PNG"}, true, false, {}, "shots/Window.PNG", 1},
      {{"--bank", "b.cnn"}, false, false, {}, "", 1, "b.cnn"},
      {{"--jobs", "2", "--"}, false, false, {}, "", 2},
      {{"--bank", "-h"}, false, false, {}, "", 1, "-h"},
      {{"--headless", "--bank", "a.cnn", "--jobs", "3", "--bank", "b.cnn"}, true, false, {}, "", 3, "b.cnn"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    // Names the row in each failure of this pass: {"--jobs", "0"} is shown as "--jobs 0 ". The
    // trace ends with the loop body.
    SCOPED_TRACE(line);
    const ParsedOptions parsed = parse_options(c.args);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.headless, c.headless);
    EXPECT_EQ(parsed.options.help, c.help);
    EXPECT_EQ(parsed.options.keys, c.keys);
    EXPECT_EQ(parsed.options.screenshot, std::filesystem::path(c.screenshot));
    EXPECT_EQ(parsed.options.jobs, c.jobs);
    EXPECT_EQ(parsed.options.bank, std::filesystem::path(c.bank));
  }
}

TEST(Options, BadCommandLinesSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    // Just a part of the message, so two rows may check two places of one message, as the
    // "kernels" rows do, and leave the text between them open.
    const char* error_part;
  };
  // The number for --jobs is checked by spelling as well as by range: 1025 is too large, but "-0"
  // and "00005" are refused although their values would fit. Every comma separates two names, so
  // "Tab," ends in an empty name and is an error. ".png" is refused because it is all ending and
  // no name.
  const Case cases[] = {
      {{"--window"}, "unknown option '--window'"},
      {{"--", "--help"}, "unexpected argument '--help' after --"},
      {{"headless"}, "unknown option 'headless'"},
      {{"--headless", "--keys", "Tab,Entr"}, "unknown key name 'Entr'"},
      {{"--headless", "--keys", "Tab,,Space"}, "unknown key name ''"},
      {{"--headless", "--keys", ""}, "unknown key name ''"},
      {{"--headless", "--keys", "Tab,"}, "unknown key name ''"},
      {{"--headless", "--keys", "@"}, "unknown key name '@'"},
      {{"--headless", "--keys"}, "--keys needs a value"},
      {{"--jobs"}, "--jobs needs a value"},
      {{"--code-path"}, "--code-path needs a value"},
      {{"--code-path", "kernels"}, "--code-path takes reference, portable"},
      {{"--code-path", "kernels"}, ", not 'kernels'"},
      {{"--code-path", "AVX2"}, "not 'AVX2'"},
      {{"--code-path", ""}, "not ''"},
      {{"--jobs", "-1"}, "--jobs takes a whole number from 0 to 1024, not '-1'"},
      {{"--jobs", "two"}, "not 'two'"},
      {{"--jobs", "1025"}, "not '1025'"},
      {{"--jobs", ""}, "not ''"},
      {{"--jobs", "00005"}, "not '00005'"},
      {{"--jobs", "-0"}, "not '-0'"},
      {{"--headless", "--screenshot", ""}, "--screenshot needs a file name"},
      {{"--headless", "--screenshot", "shot.jpg"},
       "--screenshot writes a PNG picture: give it a name ending in .png, not 'shot.jpg'"},
      {{"--headless", "--screenshot", "data/train.bin"},
       "--screenshot writes a PNG picture: give it a name ending in .png, not 'data/train.bin'"},
      {{"--headless", "--screenshot", ".png"},
       "--screenshot writes a PNG picture: give it a name ending in .png, not '.png'"},
      {{"--bank"}, "--bank needs a value"},
      {{"--bank", ""}, "--bank needs a file name"},
      {{"--bank", "-"}, "--bank needs a file name, not '-'"},
      {{"--keys", "Tab"}, "--keys needs --headless"},
      {{"--screenshot", "a.png"}, "--screenshot needs --headless"},
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = parse_options(c.args);
    // No expected part is empty, so a bad line that is accepted with an empty error fails here
    // too.
    EXPECT_NE(parsed.error.find(c.error_part), std::string::npos)
        << "error: '" << parsed.error << "', expected it to contain '" << c.error_part << "'";
  }
}

// Every path that runs here can be chosen; the default is the fastest. One that does not
// run here is refused with the reason.
TEST(Options, CodePath) {
  // Compared with what best_kernel_path reports, not with a fixed path, so the check holds on
  // processors with different abilities.
  EXPECT_EQ(parse_options({}).options.code_path, best_kernel_path());
  for (const KernelPath path :
       {KernelPath::Reference, KernelPath::Portable, KernelPath::Avx2, KernelPath::Avx512}) {
    const ParsedOptions parsed = parse_options({"--code-path", kernel_path_name(path)});
    if (kernel_path_runs(path)) {
      EXPECT_EQ(parsed.error, "") << kernel_path_name(path);
      EXPECT_EQ(parsed.options.code_path, path);
    } else {
      // The whole message is compared here: option, path name, colon, then the reason that
      // kernel_path_problem gives for the same path.
      EXPECT_EQ(parsed.error, "--code-path " + std::string(kernel_path_name(path)) + ": " +
                                  kernel_path_problem(path));
    }
  }
}

// The Windows program's usage names what it takes, --jobs and --bank, and no option of the
// Linux program's alone; the general usage names every option.
TEST(Options, UsageTextsNameTheirOptions) {
  const std::string windows = windows_usage_text(), general = usage_text();
  for (const char* option : {"--jobs N", "--bank FILE"}) {
    EXPECT_NE(windows.find(option), std::string::npos) << option;
    EXPECT_NE(general.find(option), std::string::npos) << option;
  }
  for (const char* option : {"--headless", "--keys", "--screenshot", "--code-path"}) {
    // Searched without a value name, so any mention of the option in the Windows text fails.
    EXPECT_EQ(windows.find(option), std::string::npos) << option;
    EXPECT_NE(general.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(windows.back(), '\n');
}

}  // namespace
