/*
 * Walks text one UTF-8 sequence at a time: utf8_sequence_length says how many bytes belong
 * together, and printable_text copies or escapes that many. A length of 0 costs one escaped byte,
 * and the scan resumes at the next.
 */
#include "io/printable_text.h"

#include <cstdint>
#include <cstdio>

// `at` must be below text.size(): the lead byte is read unchecked.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
  const auto byte = [&text](std::size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  // The second byte's range is what rules out overlong forms, surrogates and values past
  // U+10FFFF; the others are any continuation byte.
  std::size_t length = 0;
  uint8_t low = 0x80, high = 0xBF;
  // C0 and C1 could only begin overlong forms, and F5 upward values too large, so they reach the
  // final 0 with stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead == 0xE0) length = 3, low = 0xA0;
  else if (lead == 0xED) length = 3, high = 0x9F;
  else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
  else if (lead == 0xF0) length = 4, low = 0x90;
  else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
  else if (lead == 0xF4) length = 4, high = 0x8F;
  else return 0;
  // Must come before the later bytes are read, or a cut-short sequence would be read past its end.
  if (text.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (byte(at + k) < 0x80 || byte(at + k) > 0xBF) return 0;
  return length;
}

std::string printable_text(std::string_view text) {
  std::string shown;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_sequence_length(text, at);
    const uint8_t lead = static_cast<uint8_t>(text[at]);
    const bool control = lead < 0x20 || lead == 0x7F ||
                         (length == 2 && lead == 0xC2 && static_cast<uint8_t>(text[at + 1]) < 0xA0);
    if (length != 0 && !control) {
      shown.append(text, at, length);
      at += length;
      continue;
    }
    // C2 85 (U+0085) becomes \xC2\x85; a stray FF becomes \xFF.
    for (std::size_t k = 0; k < (length == 0 ? 1 : length); ++k) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<uint8_t>(text[at + k]));
      shown += escape;
    }
    at += length == 0 ? 1 : length;
  }
  return shown;
}
