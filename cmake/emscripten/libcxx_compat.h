// Emscripten 3.1's C++ library lacks two C++20 parts the code uses; this header, included
// before every source of the WebAssembly build, supplies them from what the library and the
// compiler have. Other builds never see it.
#pragma once

#ifdef __cplusplus
#include <version>

#ifndef __cpp_lib_bit_cast
#include <type_traits>

namespace std {
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
           is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#ifndef __cpp_lib_jthread
#include <thread>
#include <utility>

namespace std {
// A thread joined when it goes out of scope; stop tokens are not needed here. The page
// trains in web workers, so its build never starts one.
class jthread {
 public:
  template <class Function>
  explicit jthread(Function&& function) : thread_(std::forward<Function>(function)) {}
  jthread(jthread&&) noexcept = default;
  ~jthread() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  thread thread_;
};
}  // namespace std
#endif

#endif
