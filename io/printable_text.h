// Text from outside (file names above all) made safe to show: on a terminal, and in JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The length (1 to 4) of the valid UTF-8 sequence that starts at text[at], or 0 when none
// does there: a stray continuation byte, an overlong form, a surrogate, a value above
// U+10FFFF, or a sequence cut short.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

// `text` with each control character (below 0x20, 0x7F, and U+0080 to U+009F) and each byte
// outside valid UTF-8 written as \xHH, so a file name cannot move a terminal's cursor or
// change its state.
std::string printable_text(std::string_view text);
