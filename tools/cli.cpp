/*
 * Turns the program's argument list into one call of a data tool command and an exit status.
 * run_cnn_data answers requests for help and the version first, then hands the whole list, command
 * name still at the front, to one command function; the commands that run networks get it through
 * take_code_path, which switches the kernels before the command starts. Each command function
 * sorts the arguments, checks their number and values, and only then calls the function that does
 * the work. A wrong command line is thrown as UsageError from wherever it is noticed, and
 * run_cnn_data's handlers turn it, or a std::exception from the work, into a message and a status.
 * The help is held in tables that the general and the per-command help both print from.
 */
#include "tools/cli.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>

#include "classifier/training/parallel_schedule.h"
#include "classifier/version_text.h"
#include "figures/sheet.h"
#include "host/terminal.h"
#include "io/counted.h"
#include "io/png_name.h"
#include "io/printable_text.h"
#include "io/standard_stream.h"
#include "io/read_file.h"
#include "io/whole_number.h"
#include "net/kernel_path.h"
#include "tools/classify_pictures.h"
#include "tools/convert.h"
#include "tools/evaluate.h"
#include "tools/info.h"
#include "tools/synth.h"
#include "tools/train.h"

namespace {

// Begins with a space because general_help puts "usage: " and the program's name directly in front
// of it. It ends with the "commands:" heading, so the entries of COMMAND_HELP must follow at once.
constexpr const char* USAGE_HEAD = R"( COMMAND ARGUMENTS

Makes and checks the training file the demo reads, data/train.bin: records of 3,074 bytes,
the coarse class 0-19, the fine class's position 0-4 within it, then the red, green and
blue planes of a 32 x 32 picture.

commands:
)";

// An entry here only documents a command: run_cnn_data picks the function by its own chain of
// comparisons, so a new command needs an entry in both places.
struct CommandHelp {
  // Compared whole with the first argument in command_help, so it must be spelled exactly as
  // run_cnn_data spells the command.
  const char* name;
  // command_help cuts the usage line out of this text, so its layout matters: two spaces, the form
  // with single spaces only, then at least two spaces or a line break. A double space inside the
  // form would cut the usage line short there.
  const char* text;  // its lines of the general help
};

// In the order the general help lists them.
constexpr CommandHelp COMMAND_HELP[] = {
    {"convert", R"(  convert IN OUT         convert a file of the published CIFAR-100 binary version
                         (second byte: fine label 0-99) to the program's layout
)"},
    {"synth", R"(  synth OUT [--records N] [--seed S]
                         write a synthetic data set of N records (default 10000, at most
                         1000000) from seed S (default 1): 100 classes, each with its own
                         colours, shape and texture; the same N and S give the same file
)"},
    {"info", R"(  info FILE              count the records per class, trailing bytes and labels out of
                         range, and say whether the program can train on FILE; exit
                         status 1 when it is not ready for training
)"},
    {"sheet", R"(  sheet FILE OUT.png     draw the first 4 pictures of every class as a PNG: a row per
                         coarse class, five groups of columns for fine positions 0-4
)"},
    {"train", R"(  train TRAIN BANK [--jobs N] [--out DIR] [--progress-lines FILE] [--report-figures FILE]
                         train the 21 networks on TRAIN exactly as the program does (the
                         same progress lines on standard output, the same display on
                         standard error) and save them, with the random generator's state, to
                         the bank file BANK; TRAIN and BANK are checked before training.
                         cnn-demo --bank BANK then starts without training when TRAIN is
                         its data/train.bin
                         --out DIR  also draw DIR/kernels.png and DIR/training-error.png,
                                    as evaluate does
                         --progress-lines FILE  the progress lines into FILE instead,
                                    so a terminal shows only the display
                         --report-figures FILE  also write every progress report's
                                    figures to FILE as CSV: network, step, running
                                    mean error, the mean error of those 1,000 steps
                                    alone, how many of their pictures the network
                                    named right before learning from them, done
)"},
    {"classify", R"(  classify BANK PICTURE... [--top K] [--json] [--record FILE:N] [--maps DIR]
                         name PNG or JPEG pictures with the saved bank, as Enter names the
                         canvas: transparency over white, scaled to 32 x 32 (area
                         averaging to shrink, bilinear to enlarge). Prints per picture the
                         status line's "NAME P confidence", the coarse network's best K
                         classes and the best K fine classes of the coarse class chosen;
                         each figure is that network's own output in percent, not a
                         probability (the stages are separate networks)
                         --top K        classes listed per stage (default 3)
                         --json         one JSON object per picture instead; fine_class
                                        and fine_position: the position 0-4 within the
                                        coarse class; coarse_label and fine_label: the
                                        published labels 0-19 and 0-99; a file name's
                                        bytes that are not UTF-8 are written as
                                        \udc80-\udcff, one a byte (Python's
                                        "surrogateescape")
                         --record FILE:N  also classify record N (from 0) of a training
                                        file, as Tab puts it on the canvas, with its
                                        true class; may be given more than once
                         --maps DIR     also draw DIR/maps-1.png, maps-2.png, ... one per
                                        picture in order: both networks' 8 feature maps
                                        after the rectifier and after the pooling, each
                                        beside its kernel, and every output as a bar
                         A picture that cannot be read is reported and the others are
                         still classified; the exit status is then 1
)"},
    {"evaluate", R"(  evaluate TRAIN TEST [--jobs N] [--out DIR] [--report FILE.md] [--progress-lines FILE]
  evaluate --bank BANK TEST [--out DIR] [--report FILE.md]
                         train the 21 networks on TRAIN exactly as the program does, name
                         every picture of TEST as Enter does, and report the accuracies
                         (coarse, fine within the right coarse class, end to end, each
                         beside its chance level), a table per coarse class and the
                         confidence of right and wrong answers, in Markdown.
                         --jobs N   networks trained at once, as the program's --jobs
                                    (default 1; 0: one per usable core); the results are
                                    the same
                         --out DIR  also draw DIR/confusion.png, the coarse confusion
                                    matrix; DIR/mistakes.png, wrongly named pictures
                                    beside pictures of their true and named classes;
                                    DIR/kernels.png, the learned kernels of every
                                    network; DIR/training-error.png, each network's
                                    mean error against its steps (not with --bank)
                         --report FILE.md  write the report to FILE.md
                         Standard output carries the program's progress lines, "case N
                         err=E" every 1,000 steps, exactly as the program prints them,
                         then the report unless --report sends it to a file;
                         --progress-lines FILE sends the progress lines there. Standard
                         error shows networks done, steps, time taken and time left:
                         one line redrawn in place on a terminal, a line per network
                         otherwise. Both files and every output are checked before
                         training.
                         --bank BANK  evaluate a bank saved by train instead of training;
                                    mistakes.png then takes its class pictures from TEST
)"},
};

// Printed by general_help alone; the help of a single command leaves these two lines out.
constexpr const char* HELP_LINE =
    "  --help                 show this text\n"
    "  --version              the version and the code paths this processor runs\n";

// Holds a vector and a string, one of them joined from built_path_names() at start-up, so the
// table of notes is const and not constexpr like COMMAND_HELP.
struct HelpNote {
  // Views of string literals, which live as long as the program. A name that matches no
  // COMMAND_HELP entry raises no error: the note just stays out of that command's help.
  std::vector<std::string_view> commands;  // the commands it is about
  std::string text;
};

// The paragraphs after the commands, each shown too with the help of a command it names.
const HelpNote HELP_NOTES[] = {
    {{"train", "classify", "evaluate"},
     "train, classify and evaluate also take --code-path PATH: " + built_path_names() + R"(;
default the fastest this processor runs (--version says which). reference is the literal
loops, tens of times slower. Every path gives the same bits, so the same progress lines,
banks and answers.
)"},
    {{"convert", "synth", "sheet", "train", "evaluate"},
     R"(convert, synth, sheet, train and evaluate write to a temporary file beside the output and rename it into
place only when it is complete, so a failure leaves any earlier output as it was. evaluate
puts its pictures and its report in place together once all are written: Ctrl+C or a kill
leaves the earlier set or the new one, never a mix. Standard output and a device such as
/dev/null hold no file: they are written as the bytes come.
)"},
    {{"convert", "synth", "info", "sheet", "train", "classify", "evaluate"},
     R"("-" is standard input where a file is read (a training, test or bank file, a picture,
--record -:N), once a command, and standard output for convert's and synth's OUT,
--progress-lines and --report. A FIFO (mkfifo, /dev/stdin, <(...)) is read as a stream
too, waiting for its writer, and like "-" named once a command. Results
alone go to standard output; what a command did goes to standard error.
)"},
    {{"convert", "synth", "sheet", "evaluate"},
     R"(convert, synth and sheet refuse an output in a folder that does not exist, as cp does;
evaluate makes its --out folder.
)"},
    {{"convert", "synth", "info", "sheet", "train", "classify", "evaluate"},
     R"("--" ends the options: the arguments after it are file names, even one that begins with
"--". --help asks for this text anywhere before it, -h only first or right after the command.
)"},
    {{"convert", "synth", "info", "sheet", "train", "classify", "evaluate"},
     R"(exit status: 0 done, 1 the input or a file failed (info: the file is not ready for
training), 2 the command line was wrong
)"},
};

// Deliberately not derived from std::exception, so run_cnn_data can tell a wrong command line,
// which ends with EXIT_USAGE and a pointer to --help, from failed work, which ends with 1. Nothing
// else in this file catches it, so it must be thrown only from code that runs inside
// run_cnn_data's try block.
struct UsageError {
  std::string message;
};

// Positional arguments and --name value options of one subcommand, after the name.
struct Arguments {
  // In command-line order, wherever options stood between them: "train A --jobs 2 B" gives A and
  // B.
  std::vector<std::string> positional;
  // Repeats are kept in the order given. The commands assign while looping over them, so the last
  // one wins: "--jobs 2 --jobs 4" ends as 4.
  std::vector<std::pair<std::string, std::string>> options;
};

// "--" ends the options: every argument after it is positional, a file named "--json" say.
Arguments split(const std::vector<std::string>& args, const std::vector<std::string>& known) {
  // Has the function's own name and hides it from here on, so the body cannot call itself.
  Arguments split;
  bool options_ended = false;
  // Starts at 1 because args[0] is the command's name, which is needed only for the messages.
  for (std::size_t k = 1; k < args.size(); ++k) {
    const std::string& a = args[k];
    // Only the first "--" is dropped; a second one fails this test and is stored below as a file
    // name.
    if (a == "--" && !options_ended) {
      options_ended = true;
      continue;
    }
    // The size test keeps "-", which stands for a standard stream, among the positional arguments.
    // A single dash does not make an option either, so "-x" is taken as a file name.
    if (options_ended || a.size() < 2 || a.compare(0, 2, "--") != 0) {
      split.positional.push_back(a);
      continue;
    }
    bool is_known = false;
    // Names must match whole: "--jobs=2" equals no known name and is refused as unknown, as the
    // value has to be the next argument.
    for (const std::string& name : known) is_known |= a == name;
    if (!is_known) throw UsageError{args[0] + ": unknown option " + a};
    if (k + 1 == args.size()) throw UsageError{args[0] + ": " + a + " needs a value"};
    // The next argument is taken as the value whatever it looks like, so "--out --jobs" names a
    // folder "--jobs". The increment makes the loop step over it.
    split.options.emplace_back(a, args[++k]);
  }
  return split;
}

// Demands the exact number, so a surplus argument is refused rather than ignored: "convert a b c"
// stops with "convert: expected IN OUT, got 3 argument(s)". The commands index positional without
// further checks, so this call has to come before they do.
void expect_positional(const Arguments& arguments, const std::string& command, std::size_t count,
                       const char* form) {
  if (arguments.positional.size() != count)
    throw UsageError{command + ": expected " + form + ", got " +
                     std::to_string(arguments.positional.size()) + " argument(s)"};
}

// A whole number in low..high, read as every option of both programs reads one.
template <class Number>
Number parse_number(const std::string& text, const std::string& option, Number low, Number high) {
  Number value{};
  // Both bounds are allowed values. A text the parser refuses becomes a usage error that names the
  // option and its range, so callers get a number they can use unchecked.
  if (!parse_whole_number(text, low, high, value))
    throw UsageError{whole_number_error(option, low, high, text)};
  return value;
}

// "-" for the progress lines or the report: standard output, where they go by default.
std::string output_or_standard(const std::string& value) {
  // An empty name means standard output in the option structs, and the terminal and bank checks in
  // the commands test for exactly that. Mapping "-" to it makes "--progress-lines -" the same as
  // leaving the option out.
  return is_standard_stream(value) ? "" : value;
}

// A stream (standard input, a FIFO) holds one input: named again, it would be found spent.
void check_streams_named_once(const std::string& command,
                              const std::vector<std::filesystem::path>& inputs) {
  // Callers pass every input they have, including unset ones as empty paths: evaluate has either
  // no TRAIN or no BANK, depending on its form.
  const std::optional<std::filesystem::path> twice = stream_named_twice(inputs);
  if (!twice) return;
  if (is_standard_stream(*twice))
    throw UsageError{command + ": standard input ('-') can be only one of the inputs"};
  throw UsageError{command + ": " + twice->string() +
                   " is a stream read once (a FIFO or standard input): it can be only one of "
                   "the inputs"};
}

// --jobs, as cnn-demo reads it.
int32_t jobs_value(const std::string& text) {
  // parse_jobs reports through its return value, an empty text meaning success, and its message
  // already stands alone, so it is thrown without a command name in front.
  int32_t jobs = 1;
  const std::string error = parse_jobs(text, jobs);
  if (!error.empty()) throw UsageError{error};
  return jobs;
}

// Standard output carries results alone; what a command did goes to standard error.
int convert_command(const std::vector<std::string>& args, std::ostream& err) {
  // The empty list means convert has no options: an argument beginning with "--" is refused unless
  // a bare "--" came before it.
  const Arguments arguments = split(args, {});
  expect_positional(arguments, "convert", 2, "IN OUT");
  const std::string& in = arguments.positional[0];
  const std::string& to = arguments.positional[1];
  const int64_t records = convert_file(in, to);
  // Reached only when convert_file returned, since a failure leaves by exception; the line
  // therefore never claims a conversion that did not finish.
  err << "converted " << counted(records, "record") << " from " << printable_text(input_name(in))
      << " to " << printable_text(output_name(to)) << "\n";
  return 0;
}

int synth_command(const std::vector<std::string>& args, std::ostream& err) {
  const Arguments arguments = split(args, {"--records", "--seed"});
  expect_positional(arguments, "synth", 1, "OUT");
  // Defaults that the loop below overwrites, so "synth OUT" and "synth OUT --records 10000 --seed
  // 1" ask for the same file.
  int64_t records = SYNTH_DEFAULT_RECORDS;
  uint64_t seed = SYNTH_DEFAULT_SEED;
  // split lets only the two names through, so the else branch can only be --seed. A name added to
  // the list above needs its own branch here, or its value would be read as the seed.
  for (const auto& [name, value] : arguments.options) {
    if (name == "--records")
      records = parse_number<int64_t>(value, name, 1, SYNTH_MAX_RECORDS);
    else
      seed = parse_number<uint64_t>(value, name, 0, UINT64_MAX);
  }
  synth_file(arguments.positional[0], records, seed);
  err << "wrote " << counted(records, "synthetic record") << " (seed " << seed << ") to "
      << printable_text(output_name(arguments.positional[0])) << "\n";
  return 0;
}

int info_command(const std::vector<std::string>& args, std::ostream& out) {
  const Arguments arguments = split(args, {});
  expect_positional(arguments, "info", 1, "FILE");
  const std::string& name = arguments.positional[0];
  // The records are inspected from memory, so the input is read to its end before anything is
  // reported.
  const FileReport report = inspect_records(read_whole_file(name));
  out << format_report(report, input_name(name));
  return ready_for_training(report) ? 0 : 1;  // so a script can stop before training
}

int sheet_command(const std::vector<std::string>& args, std::ostream& err) {
  const Arguments arguments = split(args, {});
  expect_positional(arguments, "sheet", 2, "FILE OUT.png");
  // Checked before FILE is opened, so a wrong name costs no reading and counts as a usage error
  // rather than a failed run.
  if (!names_png(arguments.positional[1]))
    throw UsageError{"sheet writes a PNG picture: give it a name ending in .png, not '" +
                     arguments.positional[1] + "'"};
  const Sheet sheet = write_sheet(arguments.positional[0], arguments.positional[1]);
  err << "wrote " << printable_text(output_name(arguments.positional[1])) << ": "
      << sheet.image.width << " x " << sheet.image.height << ", " << counted(sheet.shown, "picture")
      << "; rows: coarse classes 0-19 from the top; column "
      << "groups: fine positions 0-4 from the left, " << SHEET_PER_CLASS << " pictures each\n";
  // Records left out are mentioned but do not change the status: the sheet was written, so the
  // command still returns 0.
  if (sheet.skipped != 0)
    err << counted(sheet.skipped, "record") << " with labels out of range left out (see cnn-data info)\n";
  return 0;
}

// Gathers both forms of the command into one EvaluateOptions. It returns 0 whenever run_evaluate
// comes back, as failures arrive as exceptions; the accuracies have no influence on the status.
int evaluate_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const std::string& program) {
  const Arguments arguments =
      split(args, {"--jobs", "--out", "--report", "--bank", "--progress-lines"});
  EvaluateOptions options;
  options.program = program;
  for (const auto& [name, value] : arguments.options) {
    if (name == "--jobs")
      options.jobs = jobs_value(value);
    else if (name == "--out")
      options.out_dir = value;
    else if (name == "--bank")
      options.bank = value;
    else if (name == "--progress-lines")
      options.progress_lines = output_or_standard(value);
    else
      options.report = output_or_standard(value);
  }
  // Whether a bank was named decides how many positional arguments are right, so this must follow
  // the option loop. "evaluate --bank B T" leaves train empty and makes T the test file, while
  // "evaluate A T" trains on A.
  if (options.bank.empty()) {
    expect_positional(arguments, "evaluate", 2, "TRAIN TEST");
    options.train = arguments.positional[0];
    options.test = arguments.positional[1];
  } else {
    expect_positional(arguments, "evaluate --bank BANK", 1, "TEST");
    options.test = arguments.positional[0];
  }
  // One of the three is always empty here. The check has to come before run_evaluate, since a
  // stream read for the first input would have nothing left for the second.
  check_streams_named_once("evaluate", {options.train, options.test, options.bank});
  // Descriptors 2 and 1 are standard error and standard output. The second argument is true only
  // if progress lines really reach a terminal on standard output; sent to a file, they cannot get
  // mixed up with the display.
  options.progress = progress_mode(is_terminal(2), is_terminal(1) && options.progress_lines.empty());
  run_evaluate(options, out, err);
  return 0;
}

// Takes no output stream, unlike evaluate: the command itself has no result to print, only
// messages for standard error.
int train_command(const std::vector<std::string>& args, std::ostream& err,
                  const std::string& program) {
  const Arguments arguments =
      split(args, {"--jobs", "--out", "--progress-lines", "--report-figures"});
  expect_positional(arguments, "train", 2, "TRAIN BANK");
  TrainOptions options;
  options.program = program;
  options.train = arguments.positional[0];
  options.bank = arguments.positional[1];
  for (const auto& [name, value] : arguments.options) {
    if (name == "--jobs")
      options.jobs = jobs_value(value);
    else if (name == "--progress-lines")
      options.progress_lines = output_or_standard(value);
    else if (name == "--report-figures")
      options.report_figures = value;
    else
      options.out_dir = value;
  }
  // Bank bytes and progress lines must not share standard output. "train T -" is refused, and so
  // is "train T - --progress-lines -", because output_or_standard has already turned that "-" into
  // the empty name.
  if (is_standard_stream(options.bank) && options.progress_lines.empty())
    throw UsageError{"train: the progress lines go to standard output; give --progress-lines FILE "
                     "to write the bank there"};
  // Standard output idle during training leaves a terminal to the display redrawn in place.
  options.progress = progress_mode(is_terminal(2), is_terminal(1) && options.progress_lines.empty());
  run_train(options, err);
  return 0;
}

// "FILE:N", split at the last colon, so a file name may hold colons.
ClassifyItem record_item(const std::string& value) {
  // "a:b:7" gives the file "a:b" and record 7, and "-:3" gives record 3 of standard input. A value
  // with no colon, or with nothing before its only colon, names no file and is refused.
  const std::size_t colon = value.rfind(':');
  if (colon == std::string::npos || colon == 0)
    throw UsageError{"--record takes FILE:N, not '" + value + "'"};
  // The upper bound keeps the record's byte offset, N times RECORD_BYTES as canvas_of computes it,
  // within a signed 64-bit integer, so a huge N is refused here instead of wrapping round to some
  // other record.
  return {value.substr(0, colon),
          parse_number<int64_t>(value.substr(colon + 1), "--record's N", 0, INT64_MAX / RECORD_BYTES)};
}

// The pictures and records in the order given; --json takes no value; after "--" every
// argument is a file.
int classify_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const std::string& program) {
  // Parsed by its own loop rather than by split, which gives every option a value and keeps
  // options apart from files. Here --json stands alone, and pictures and records must stay in one
  // common order, because an item's place also numbers its maps picture.
  ClassifyOptions options;
  options.program = program;
  // A flag rather than a test for an empty path, so that an empty first argument still counts as
  // the bank and the next one is not taken for it.
  bool have_bank = false;
  bool options_ended = false;
  for (std::size_t k = 1; k < args.size(); ++k) {
    const std::string& a = args[k];
    // Worked out afresh for each argument and false for all of them once "--" was seen, so a later
    // "--" or "--json" goes to the branch for files.
    const bool option = !options_ended && a.size() >= 2 && a.compare(0, 2, "--") == 0;
    if (a == "--" && option) {
      options_ended = true;
    } else if (!option) {
      // The first argument that is no option is the bank, even after a --record. "classify
      // --record t:5 B p.png" has bank B, item 1 as record 5 of t and item 2 as the picture p.png;
      // the -1 marks a picture.
      if (have_bank) options.items.push_back({a, -1});
      else options.bank = a;
      have_bank = true;
    } else if (a == "--json") {
      options.json = true;
    } else if (a == "--top" || a == "--record" || a == "--maps") {
      if (k + 1 == args.size()) throw UsageError{"classify: " + a + " needs a value"};
      const std::string& value = args[++k];
      if (a == "--top")
        options.top = parse_number<int32_t>(value, a, 1, COARSE_CLASSES);
      else if (a == "--maps")
        options.maps_dir = value;
      else
        options.items.push_back(record_item(value));
    } else {
      throw UsageError{"classify: unknown option " + a};
    }
  }
  if (!have_bank || options.items.empty())
    throw UsageError{"classify: expected BANK and at least one PICTURE or --record FILE:N"};
  // The bank counts as an input too, so "-" cannot be both bank and picture. Two records of the
  // same stream are refused as well, since each item opens its file anew.
  std::vector<std::filesystem::path> inputs = {options.bank};
  for (const ClassifyItem& item : options.items) inputs.push_back(item.file);
  check_streams_named_once("classify", inputs);
  // Passes on the status of run_classify: 1 when some item failed although the others were named.
  return run_classify(options, out, err);
}

// Takes every "--code-path PATH" out of the arguments and switches to the last one given;
// the commands that run networks accept it.
std::vector<std::string> take_code_path(const std::vector<std::string>& args) {
  // The option is removed because split and classify_command would refuse it as unknown: "train T
  // B --code-path reference --jobs 2" goes on as "train T B --jobs 2".
  std::vector<std::string> rest;
  // Stays in force when no --code-path is given, so the path is set explicitly on each run of
  // these commands.
  KernelPath path = best_kernel_path();
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--") {  // the rest are file names
      // The "--" itself is copied along, as the command's own parser needs it to know that options
      // have ended. The cast is there because iterator offsets are signed.
      rest.insert(rest.end(), args.begin() + static_cast<long>(k), args.end());
      break;
    }
    if (args[k] != "--code-path") {
      rest.push_back(args[k]);
      continue;
    }
    if (k + 1 == args.size()) throw UsageError{args[0] + ": --code-path needs a value"};
    const std::string error = parse_code_path(args[++k], path);
    if (!error.empty()) throw UsageError{error};
  }
  // Runs only after all the arguments were accepted, and before the command function is entered,
  // since run_cnn_data evaluates this call as that function's argument.
  set_kernel_path(path);
  return rest;
}

// --help among the options, -h only where an option comes first: alone or right after the
// command. Anywhere else, and after "--", "-h" is a file name ("classify BANK -h").
bool asks_for_help(const std::vector<std::string>& args) {
  // args leaves out the program's name, so index 0 is the command and index 1 the argument right
  // after it. "-h" and "classify -h" ask for help, while in "classify BANK -h" it stands at index
  // 2 and is a file.
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--") return false;
    if (args[k] == "--help" || (args[k] == "-h" && k <= 1)) return true;
  }
  return false;
}

// Joins the tables in their own order, with an empty line before each note.
std::string general_help(const std::string& program) {
  std::string text = "usage: " + program + USAGE_HEAD;
  for (const CommandHelp& command : COMMAND_HELP) text += command.text;
  text += HELP_LINE;
  for (const HelpNote& note : HELP_NOTES) text.append("\n").append(note.text);
  return text;
}

// A command's lines of the general help under its form, then the paragraphs about it; ""
// when `name` is no command.
std::string command_help(const std::string& name, const std::string& program) {
  for (const CommandHelp& command : COMMAND_HELP) {
    if (name != command.name) continue;
    const std::string_view lines = command.text;
    // Takes the text from after the indent up to the next double space. For convert that is
    // "convert IN OUT".
    const std::string_view form = lines.substr(2, lines.find("  ", 2) - 2);
    // When the form fills its line, as synth's does, the double space found is the indent of the
    // next line, so the form still holds a line break and is cut there. Without one, find gives
    // npos and the whole form stays. Of evaluate's two forms the usage line shows the first; both
    // appear in the text below it.
    std::string text = "usage: " + program + " " + std::string(form.substr(0, form.find('\n'))) + "\n\n";
    text += command.text;
    for (const HelpNote& note : HELP_NOTES)
      if (std::find(note.commands.begin(), note.commands.end(), name) != note.commands.end())
        text.append("\n").append(note.text);
    return text + "\nrun '" + program + " --help' for every command\n";
  }
  return "";
}

}  // namespace

// Usage errors name the problem and point at --help; every other failure is one line
// "PROGRAM: MESSAGE".
int run_cnn_data(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const std::string& program) {
  // Tested before anything is parsed, so "train --help" works although TRAIN and BANK are absent,
  // and it ends with 0.
  if (asks_for_help(args)) {
    // A first argument that is no command, such as "--help" itself, yields an empty text and so
    // the general help.
    const std::string text = args.empty() ? "" : command_help(args[0], program);
    out << (text.empty() ? general_help(program) : text);
    return 0;
  }
  // Only as the sole argument; "--version x" falls through and is reported as an unknown command.
  if (args.size() == 1 && args[0] == "--version") {
    out << version_text(program);
    return 0;
  }
  // Covers parsing as well as the work, so a UsageError thrown by any helper ends in the first
  // handler below.
  try {
    if (args.empty()) throw UsageError{"no command given"};
    const std::string& command = args[0];
    if (command == "convert") return convert_command(args, err);
    if (command == "synth") return synth_command(args, err);
    if (command == "info") return info_command(args, out);
    if (command == "sheet") return sheet_command(args, err);
    // Only the three commands that run networks pass through take_code_path; given to convert, for
    // example, --code-path is an unknown option.
    if (command == "evaluate") return evaluate_command(take_code_path(args), out, err, program);
    if (command == "train") return train_command(take_code_path(args), err, program);
    if (command == "classify") return classify_command(take_code_path(args), out, err, program);
    throw UsageError{"unknown command '" + command + "'"};
  } catch (const UsageError& error) {
    err << program << ": " << printable_text(error.message) << "\n"
        << "run '" << program << " --help' for the commands and their arguments\n";
    return EXIT_USAGE;
  } catch (const std::exception& error) {
    // Messages can quote file names from the command line, so they pass through printable_text
    // before they reach the terminal.
    err << program << ": " << printable_text(error.what()) << "\n";
    return 1;
  }
}
