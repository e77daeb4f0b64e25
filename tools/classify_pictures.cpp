#include "tools/classify_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>

#include "classifier/bank.h"
#include "classifier/bank_store.h"
#include "dataset/labels.h"
#include "dataset/random_picture.h"
#include "dataset/training_file.h"
#include "draw/png_write.h"
#include "draw/text.h"
#include "figures/maps_picture.h"
#include "io/printable_text.h"
#include "io/read_file.h"
#include "io/standard_stream.h"
#include "picture/picture_decode.h"
#include "picture/picture_file.h"
#include "picture/picture_scale.h"
#include "tools/out_folder.h"

namespace {

std::string item_name(const ClassifyItem& item) {
  return item.record < 0 ? input_name(item.file)
                         : input_name(item.file) + ":" + std::to_string(item.record);
}

std::string percent_text(float percent) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(percent));
  return text;
}

// The true class of a record, as its labels give it; out-of-range labels said as such.
std::string true_class_text(int32_t coarse, int32_t fine) {
  // The coarse label is tested first because the later texts look up its name. Labels (20, 0) give
  // only the number, while (3, 7) can still name the coarse class.
  if (coarse >= COARSE_CLASSES) return "coarse label " + std::to_string(coarse) + " out of range";
  if (fine >= FINE_PER_COARSE)
    return std::string(coarse_name(coarse)) + ", fine position " + std::to_string(fine) +
           " out of range";
  return std::string(label_name(coarse, fine)) + " (" + coarse_name(coarse) + ")";
}

// The name escaped as on standard error, so a newline in it cannot split a record nor an
// escape sequence reach the terminal.
std::string text_report(const std::string& name, const Verdict& verdict, const ItemCanvas& item) {
  std::string text = printable_text(name) + ": " + classification_text(verdict.result, verdict.table) + "\n";
  text += "  coarse classes:";
  for (std::size_t k = 0; k < verdict.coarse.size(); ++k)
    text += (k ? ", " : " ") + std::string(coarse_name(verdict.coarse[k].index)) + " " +
            percent_text(verdict.coarse[k].percent);
  text += "\n";
  if (verdict.result.coarse == -1) {
    text += "  fine classes: none, no coarse class was chosen\n";
  } else {
    text += "  fine classes of " + std::string(coarse_name(verdict.result.coarse)) + ":";
    for (std::size_t k = 0; k < verdict.fine.size(); ++k)
      text += (k ? ", " : " ") + std::string(label_name(verdict.result.coarse, verdict.fine[k].index)) +
              " " + percent_text(verdict.fine[k].percent);
    text += "\n";
  }
  if (item.true_coarse != -1)
    text += "  true class: " + true_class_text(item.true_coarse, item.true_fine) + "\n";
  return text;
}

// Bytes that are not UTF-8 (a file name can hold any) become \udc80 to \udcff, one a byte,
// as Python's "surrogateescape" reads them, so the output is valid UTF-8 and names the bytes.
std::string json_string(const std::string& text) {
  std::string quoted = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    const std::size_t length = utf8_sequence_length(text, at);
    char escape[8];
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\udc%02x", static_cast<unsigned>(c));
      quoted += escape;
      ++at;
      continue;
    }
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      quoted += escape;
    } else {
      quoted.append(text, at, length);
    }
    at += length;
  }
  return quoted + "\"";
}

// Shortest text that reads back as the same float; null for what JSON cannot hold.
std::string json_number(float value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  // Nine significant digits are enough to tell any two floats apart.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

std::string json_classes(const std::vector<RankedClass>& classes, int32_t coarse) {
  std::string text = "[";
  for (std::size_t k = 0; k < classes.size(); ++k) {
    const int32_t index = classes[k].index;
    const char* name = coarse == -1 ? coarse_name(index) : label_name(coarse, index);
    if (k != 0) text += ",";
    text += "{\"class\":" + std::to_string(index);
    // A fine class's index is its position within the coarse class; the published label too.
    if (coarse != -1) text += ",\"label\":" + std::to_string(FINE_LABELS_OF_COARSE[coarse][index]);
    text += ",\"name\":" + json_string(name);
    text += ",\"percent\":" + json_number(classes[k].percent) + "}";
  }
  return text + "]";
}

// Leaves the object open on purpose: json_report and the error branch of run_classify add their
// own members and the closing brace.
std::string json_item(const ClassifyItem& item) {
  std::string text = "{\"file\":" + json_string(item.file.string());
  if (item.record >= 0) text += ",\"record\":" + std::to_string(item.record);
  return text;
}

std::string json_report(const ClassifyItem& item, const Verdict& verdict, const ItemCanvas& canvas) {
  const ClassResult& r = verdict.result;
  const bool named = r.coarse != -1 && r.fine != -1;
  std::string text = json_item(item);
  text += ",\"status\":" + json_string(classification_text(r, verdict.table));
  text += ",\"name\":" + (named ? json_string(label_name(r.coarse, r.fine)) : "null");
  text += ",\"confidence\":" + (named ? json_number(verdict.table[r.fine]) : "null");
  // fine_class is the position 0..4 within the coarse class, kept for callers; fine_position
  // says so by name, and the labels are those of the published data set (0..19, 0..99).
  text += ",\"coarse_class\":" + std::to_string(r.coarse) + ",\"fine_class\":" + std::to_string(r.fine);
  text += ",\"fine_position\":" + std::to_string(r.fine) + ",\"coarse_label\":" +
          std::to_string(r.coarse) + ",\"fine_label\":" + std::to_string(published_label(r.coarse, r.fine));
  text += ",\"coarse\":" + json_classes(verdict.coarse, -1);
  text += ",\"fine\":" + json_classes(verdict.fine, r.coarse);
  if (canvas.true_coarse != -1)
    text += ",\"true_coarse_class\":" + std::to_string(canvas.true_coarse) +
            ",\"true_fine_class\":" + std::to_string(canvas.true_fine) +
            ",\"true_fine_label\":" + std::to_string(published_label(canvas.true_coarse, canvas.true_fine));
  return text + "}\n";
}

// A picture from a stream (standard input, a FIFO) is read as read_picture_file reads a
// file: its type checked on its first bytes, its size capped.
std::vector<uint8_t> picture_bytes_of(const std::filesystem::path& file) {
  if (!is_input_stream(file)) return read_picture_file(file);
  InputFile input = open_input(file);
  return read_picture_bytes(input);
}

}  // namespace

// A record goes onto a cleared canvas as Tab copies it; a picture is decoded and scaled.
// Of a training file only up to the record asked for is read, and of a picture nothing past
// its first bytes unless they are a picture's and its size is within the cap.
ItemCanvas canvas_of(const ClassifyItem& item) {
  ItemCanvas result;
  clear_canvas(result.canvas);
  if (item.record >= 0) {
    // A stream cannot seek: it is read up to the record.
    const bool stream = is_input_stream(item.file);
    const uint64_t at = uint64_t(item.record) * RECORD_BYTES;
    const FileStart start = stream ? read_stream_start(item.file, at + RECORD_BYTES)
                                   : read_file_at(item.file, at, RECORD_BYTES);
    const int64_t records = static_cast<int64_t>(start.size / RECORD_BYTES);
    if (item.record >= records)
      throw std::runtime_error(input_name(item.file) + ": has no record " +
                               std::to_string(item.record) + "; it holds " +
                               std::to_string(records) + " (counted from 0)");
    const uint8_t* record = start.bytes.data() + (stream ? at : 0);
    copy_record_picture(record, result.canvas);
    result.true_coarse = record[0];
    result.true_fine = record[1];
    return result;
  }
  const PictureDecoding decoded = decode_picture(picture_bytes_of(item.file));
  if (!decoded.picture) throw std::runtime_error(input_name(item.file) + ": " + decoded.error);
  picture_to_canvas(*decoded.picture, result.canvas);
  return result;
}

std::string maps_file_name(std::size_t n) { return "maps-" + std::to_string(n) + ".png"; }

int run_classify(const ClassifyOptions& options, std::ostream& out, std::ostream& err) {
  std::vector<std::string> maps;
  if (!options.maps_dir.empty()) {
    std::vector<std::filesystem::path> inputs = {options.bank};
    for (std::size_t n = 1; n <= options.items.size(); ++n) {
      maps.push_back(maps_file_name(n));
      inputs.push_back(options.items[n - 1].file);
    }
    check_text_font();
    check_out_folder(options.maps_dir, maps, inputs);
  }
  const SavedBank saved = read_bank_file(options.bank);
  auto bank = std::make_unique<NetworkBank>();
  restore_bank(saved, *bank);
  if (!maps.empty()) make_out_folder(options.maps_dir);
  std::vector<std::string> drawn;
  int status = 0;
  bool named_any = false;
  for (std::size_t n = 1; n <= options.items.size(); ++n) {
    const ClassifyItem& item = options.items[n - 1];
    if (!out) break;  // standard output failed (a full disk): the caller says so
    ItemCanvas canvas;
    std::string problem;
    try {
      canvas = canvas_of(item);
    } catch (const std::runtime_error& error) {
      problem = error.what();
    } catch (const std::bad_alloc&) {
      problem = item_name(item) + ": reading it needs more memory than the system gives";
    }
    if (!problem.empty()) {
      err << options.program << ": " << printable_text(problem) << "\n";
      if (options.json) out << json_item(item) << ",\"error\":" << json_string(problem) << "}\n";
      status = 1;
      continue;
    }
    const Verdict verdict = classify_canvas(*bank, canvas.canvas, options.top);
    named_any = true;
    out << (options.json ? json_report(item, verdict, canvas)
                         : text_report(item_name(item), verdict, canvas));
    if (!maps.empty()) {  // the networks' layers still hold this item's forward pass
      write_png(options.maps_dir / maps[n - 1],
                maps_picture(*bank, canvas.canvas, verdict, printable_text(item_name(item))));
      drawn.push_back(maps[n - 1]);
    }
  }
  out << std::flush;
  if (!drawn.empty())
    err << options.program << ": wrote " << printable_text(listed_pictures(options.maps_dir, drawn)) << "\n";
  // After the figures it explains, and only when there are some.
  if (!options.json && named_any) err << options.program << ": " << FIGURES_NOTE << "\n";
  return status;
}
