/*
 * Compares the last four characters with ".png", folding only ASCII capitals, so the locale has no
 * effect.
 */
#include "io/png_name.h"

bool names_png(std::string_view name) {
  if (name.size() <= 4) return false;
  const std::string_view end = name.substr(name.size() - 4);
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return end[0] == '.' && lower(end[1]) == 'p' && lower(end[2]) == 'n' && lower(end[3]) == 'g';
}
