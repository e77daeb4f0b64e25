// A whole number given on a command line, read one way by every option of both programs.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

// Decimal digits alone, without a sign or a leading zero ("0" itself is one), from `low`
// to `high`: a "00005" or a "-0" is more likely a slip than a number meant.
template <class Number>
bool parse_whole_number(std::string_view text, Number low, Number high, Number& value) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  Number parsed{};
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || stop != text.data() + text.size() || parsed < low || parsed > high)
    return false;
  value = parsed;
  return true;
}

// "OPTION takes a whole number from LOW to HIGH, not 'TEXT'".
template <class Number>
std::string whole_number_error(std::string_view option, Number low, Number high,
                               std::string_view text) {
  return std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
         std::to_string(high) + ", not '" + std::string(text) + "'";
}
