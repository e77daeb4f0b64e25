// A count with its noun, singular for one: "1 record", "2 records", "0 bytes".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline std::string counted(int64_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}
