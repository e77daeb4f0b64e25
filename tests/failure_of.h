// The message of the std::runtime_error an action throws, or "" when it throws none.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

inline std::string failure_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}
