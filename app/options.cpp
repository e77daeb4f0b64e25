/*
 * Turns the argument list into a ParsedOptions and supplies the usage texts. parse_options walks
 * the arguments once from left to right and stops at the first problem, leaving its text in
 * parsed.error; an empty error is the only sign of success, since options read before the problem
 * stay filled in. A --keys list passes through parse_keys, which has key_from_name turn each name
 * into the Key that the headless run later sends to the handler.
 */
#include "app/options.h"

#include <cctype>

#include "io/png_name.h"

namespace {

// ASCII lower case, for names compared without case.
std::string lower(const std::string& text) {
  std::string result = text;
  // tolower is defined only for EOF and unsigned char values, so a negative char has to be cast
  // first.
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// Comma-separated names, none empty.
bool parse_keys(const std::string& list, std::vector<Key>& keys, std::string& error) {
  // A second --keys replaces the first list instead of adding to it: "--keys tab --keys space"
  // leaves Space alone.
  keys.clear();
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    // With no comma left, npos as the length takes the rest of the list. For "tab,enter" the names
    // are substr(0, 3) and then substr(4, npos). After a trailing comma start equals the list's
    // size, which substr accepts; the empty name it gives is then refused, as is an empty list.
    const std::string name = list.substr(start, comma == std::string::npos ? comma : comma - start);
    // Has no value until key_from_name returns true; on false it is left unset and must not be
    // read.
    Key key;
    if (!key_from_name(name, key)) {
      error = "unknown key name '" + name + "' in --keys";
      return false;
    }
    keys.push_back(key);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

// Names compared without case; a single character must be a letter or a digit.
bool key_from_name(const std::string& name, Key& key) {
  const std::string n = lower(name);
  if (n == "tab") {
    key = Key::Tab;
  } else if (n == "enter" || n == "return") {
    key = Key::Enter;
  } else if (n == "space") {
    key = Key::Space;
  } else if (n == "escape" || n == "other" ||
             (n.size() == 1 && std::isalnum(static_cast<unsigned char>(n[0])))) {
    // These names all give the same Key, so the handler cannot tell Escape from a letter. A longer
    // name such as "f1" is refused.
    key = Key::Other;
  } else {
    return false;
  }
  return true;
}

// Options take their value from the next argument; a repeated option keeps the last value.
ParsedOptions parse_options(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  Options& options = parsed.options;
  bool keys_given = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    const bool has_value = k + 1 < args.size();
    if (arg == "--") {  // the end of the options; the program takes no file names
      // A closing "--" leaves the loop without returning, so the --headless check below still
      // runs.
      if (!has_value) break;
      parsed.error = "unexpected argument '" + args[k + 1] + "' after --";
      return parsed;
    } else if (arg == "--help" || arg == "-h") {
      // Parsing goes on after --help, so a later bad argument still sets the error, which main
      // looks at before the help flag.
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--keys" || arg == "--screenshot" || arg == "--jobs" || arg == "--bank" ||
               arg == "--code-path") {
      if (!has_value) {
        parsed.error = arg + " needs a value";
        return parsed;
      }
      // Moves k onto the value so that the loop's own step passes it. The value is taken whatever
      // it looks like: "--bank --headless" names a file "--headless".
      const std::string& value = args[++k];
      if (arg == "--keys") {
        keys_given = true;
        if (!parse_keys(value, options.keys, parsed.error)) return parsed;
      } else if (arg == "--screenshot") {
        // An empty path means "no screenshot" to run_headless, so an empty value would be silently
        // ignored if let through.
        if (value.empty()) {
          parsed.error = "--screenshot needs a file name";
          return parsed;
        }
        // It writes PNG bytes alone, so any other name would say what the file is not.
        if (!names_png(value)) {
          parsed.error = "--screenshot writes a PNG picture: give it a name ending in .png, not '" +
                         value + "'";
          return parsed;
        }
        options.screenshot = value;
      } else if (arg == "--code-path") {
        parsed.error = parse_code_path(value, options.code_path);
        if (!parsed.error.empty()) return parsed;
      } else if (arg == "--bank") {
        // main takes an empty bank path as the option not being given.
        if (value.empty()) {
          parsed.error = "--bank needs a file name";
          return parsed;
        }
        // Standard output carries the progress and status lines; a bank is kept in a file.
        if (value == "-") {
          parsed.error = "--bank needs a file name, not '-'";
          return parsed;
        }
        options.bank = value;
      } else {
        // Only --jobs gets here. An option added to the list of those taking a value needs its own
        // branch above, or its value is parsed as a number of jobs.
        parsed.error = parse_jobs(value, options.jobs);
        if (!parsed.error.empty()) return parsed;
      }
    } else {
      parsed.error = "unknown option '" + arg + "'";
      return parsed;
    }
  }
  // Checked after the loop so that order does not matter: "--keys tab --headless" is accepted.
  // When both options lack --headless, the message names --keys.
  if (!options.headless && (keys_given || !options.screenshot.empty()))
    parsed.error = std::string(keys_given ? "--keys" : "--screenshot") + " needs --headless";
  return parsed;
}

// Options first, then what the keys do once the window is trained.
std::string usage_text(const std::string& program) {
  // "usage: " is 7 characters and the space after the name 1 more, so the continuation lines start
  // under the first bracket: column 16 for "cnn-demo".
  const std::string indent(program.size() + 8, ' ');
  return "usage: " + program + " [--jobs N] [--bank FILE] [--code-path PATH]\n" + indent +
         "[--headless [--keys LIST] [--screenshot FILE.png]]\n" + indent +
         "[--version]\n"
         "Trains the 21 networks on data/train.bin, then shows the window.\n"
         "  --jobs N           networks trained at once (default 1; 0: one per usable\n"
         "                     core, as the CPU affinity and a cgroup quota allow)\n"
         "  --bank FILE        load the networks from the bank file FILE instead of\n"
         "                     training (it must have been trained on data/train.bin);\n"
         "                     when FILE does not exist, train and save them to it\n"
         "  --code-path PATH   " + built_path_names() + "\n"
         "                     (default the fastest this processor runs: --version\n"
         "                     says which). reference is the literal loops, tens of\n"
         "                     times slower. Every path gives the same bits\n"
         "  --headless         no window: the same messages, each repaint printed as\n"
         "                     \"status: TEXT\" on standard output\n"
         "  --keys LIST        keys pressed after training, comma-separated: Tab, Enter,\n"
         "                     Space, or another key (Escape, Other, a letter or digit)\n"
         "  --screenshot FILE  write the last painted client area as a PNG file\n"
         "  --version          the version and the code paths this processor runs\n"
         "  --help             this text\n"
         "Keys: Tab shows a random training picture, Enter classifies the picture,\n"
         "Space clears it (shown at the next repaint).\n"
         "Standard error shows the training's progress and, at each key, what it did.\n";
}

// For a message box, whose font is proportional: no columns, one line per option.
const char* windows_usage_text() {
  // A string literal, valid for the whole run and not to be freed. It is separate from usage_text,
  // so a change to --jobs or --bank has to be described in both.
  return "usage: cnn-demo.exe [--jobs N] [--bank FILE]\n"
         "Trains the 21 networks on data\\train.bin, then shows the window.\n"
         "--jobs N: networks trained at once (default 1; 0: one per usable core).\n"
         "--bank FILE: load the networks from the bank file FILE instead of training (it "
         "must have been trained on data\\train.bin); when FILE does not exist, train and "
         "save them to it.\n";
}
