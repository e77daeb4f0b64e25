/*
 * Finds one font face through fontconfig and uses it both to measure and to draw single lines of
 * text. Measuring goes through a cached cairo font for each size, drawing through the caller's
 * context, and both take the same face and rendering options, so measured widths fit the drawn
 * glyphs. The face, the options and the sized fonts are made on first use and then shared by all
 * callers.
 */
#include "draw/text.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <string>

namespace {

// A font face from the matched file alone: the machine's fontconfig rendering settings
// stay out of the pattern, so only the options of font_options() apply.
cairo_font_face_t* load_face() {
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(TEXT_FONT));
  if (wanted == nullptr) throw std::runtime_error("fontconfig cannot start");
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  // Both substitutions must come before the match, since fontconfig expects a completed pattern
  // there.
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, wanted, &result);
  FcPatternDestroy(wanted);
  FcChar8* family = nullptr;
  FcChar8* file = nullptr;
  int index = 0;
  // Fontconfig answers with its nearest font when the wanted one is absent, so a match alone
  // proves nothing: the family must be the same, ignoring case, and the file must open.
  const bool found = match != nullptr &&
                     FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                     FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                     FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(TEXT_FONT)) == 0 &&
                     std::ifstream(reinterpret_cast<const char*>(file)).good();
  if (!found) {
    if (match != nullptr) FcPatternDestroy(match);
    throw std::runtime_error(std::string("no usable font: fontconfig finds no ") + TEXT_FONT +
                             " (on Debian it is the package fonts-dejavu-core)");
  }
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  FcPattern* file_only = FcPatternCreate();
  FcPatternAddString(file_only, FC_FILE, file);
  FcPatternAddInteger(file_only, FC_INDEX, index);
  // `file` points into `match`, so the match may go only after the new pattern has taken its copy.
  FcPatternDestroy(match);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(file_only);
  FcPatternDestroy(file_only);
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("no usable font: cairo cannot load ") + TEXT_FONT);
  return face;
}

// Kept for the life of the process.
cairo_font_face_t* text_face() {
  // Initialised once even when several threads arrive together; if load_face throws, the next call
  // tries again.
  static cairo_font_face_t* const face = load_face();
  return face;
}

cairo_font_options_t* font_options() {
  static cairo_font_options_t* const options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_subpixel_order(o, CAIRO_SUBPIXEL_ORDER_RGB);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    return o;
  }();
  return options;
}

// The font at `size` for an unrotated surface, for measuring: made once per size and kept,
// as the pictures measure the same few sizes over and over.
cairo_scaled_font_t* scaled_font(double size) {
  static std::mutex mutex;
  static std::map<double, cairo_scaled_font_t*> fonts;
  // The map is shared between threads, so both lookup and creation happen under the lock.
  const std::lock_guard lock(mutex);
  // A new size enters the map as null and is filled only on success, so a size that failed is
  // tried again at the next call.
  cairo_scaled_font_t*& font = fonts[size];
  if (font != nullptr) return font;
  cairo_matrix_t font_matrix, identity;
  cairo_matrix_init_scale(&font_matrix, size, size);
  cairo_matrix_init_identity(&identity);
  cairo_scaled_font_t* made =
      cairo_scaled_font_create(text_face(), &font_matrix, &identity, font_options());
  // Cairo reports failure through an object in an error state rather than a null pointer, so the
  // status has to be asked.
  if (cairo_scaled_font_status(made) != CAIRO_STATUS_SUCCESS) {
    cairo_scaled_font_destroy(made);
    throw std::runtime_error(std::string("no usable font: cairo cannot size ") + TEXT_FONT);
  }
  font = made;
  return font;
}

int32_t ascent_of(double size) {
  cairo_font_extents_t extents;
  cairo_scaled_font_extents(scaled_font(size), &extents);
  return static_cast<int32_t>(std::ceil(extents.ascent));
}

// How far the line starts before its anchor.
double anchor_shift(std::string_view text, const TextStyle& style) {
  switch (style.align) {
    case TextAlign::Left:
      return 0.0;
    case TextAlign::Centre:
      // Rounded down to keep the start on a whole pixel: a width of 25 shifts the line by 12.
      return std::floor(text_width(text, style.size) / 2.0);
    case TextAlign::Right:
      return text_width(text, style.size);
  }
  return 0.0;
}

}  // namespace

// Asking for the default size runs the whole chain of face, options and sized font, so a missing
// font shows up here instead of at the first drawing.
void check_text_font() { scaled_font(TextStyle{}.size); }

int32_t text_line_height(double size) {
  cairo_font_extents_t extents;
  cairo_scaled_font_extents(scaled_font(size), &extents);
  // Each part is rounded up by itself because draw_text puts the baseline at the rounded ascent:
  // 12.1 and 3.2 give 13 + 4 = 17, where rounding the sum would give 16.
  return static_cast<int32_t>(std::ceil(extents.ascent) + std::ceil(extents.descent));
}

int32_t text_width(std::string_view text, double size) {
  // Cairo wants a terminated string, which a string_view does not promise.
  const std::string line(text);
  cairo_text_extents_t extents;
  cairo_scaled_font_text_extents(scaled_font(size), line.c_str(), &extents);
  return static_cast<int32_t>(std::ceil(extents.x_advance));
}

// The baseline sits one ascent
// below the line box's top, in the text's own (possibly turned) direction.
void draw_text(cairo_t* cr, double x, double y, std::string_view text, const TextStyle& style) {
  const std::string line(text);
  const double shift = anchor_shift(line, style);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // The origin is already at the anchor, so the text turns about it. After the turn, x runs up the
  // surface and y runs right: the start (-shift, ascent) lands at (x + ascent, y + shift).
  if (style.upward) cairo_rotate(cr, -std::numbers::pi / 2.0);
  cairo_set_font_face(cr, text_face());
  cairo_set_font_size(cr, style.size);
  cairo_set_font_options(cr, font_options());
  cairo_set_source_rgb(cr, style.colour[0] / 255.0, style.colour[1] / 255.0,
                       style.colour[2] / 255.0);
  cairo_move_to(cr, -shift, ascent_of(style.size));
  cairo_show_text(cr, line.c_str());
  cairo_restore(cr);
}
