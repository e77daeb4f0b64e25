// Numeric records of the network core: tensors, gradient pairs, samples.
// Element (x, y, z) of a width × height × depth array is at (z × height + y) × width + x.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

// An owning, contiguous, 64-byte aligned array. Copying copies every element; a count
// that is negative or whose size in bytes cannot be represented throws std::bad_alloc.
template <class T>
class Buffer {
 public:
  Buffer() = default;
  explicit Buffer(int64_t count) : data_(allocate(count)), count_(count) {}
  Buffer(const Buffer& other) : Buffer(other.count_) {
    for (int64_t k = 0; k < count_; ++k) data_[k] = other.data_[k];
  }
  Buffer(Buffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), count_(std::exchange(other.count_, 0)) {}
  Buffer& operator=(Buffer other) noexcept {
    std::swap(data_, other.data_);
    std::swap(count_, other.count_);
    return *this;
  }
  ~Buffer() { ::operator delete(data_, std::align_val_t{ALIGNMENT}); }

  T* get() { return data_; }
  const T* get() const { return data_; }
  T& operator[](int64_t k) { return data_[k]; }
  const T& operator[](int64_t k) const { return data_[k]; }
  int64_t size() const { return count_; }

 private:
  static constexpr std::size_t ALIGNMENT = 64;

  static T* allocate(int64_t count) {
    if (count < 0 || static_cast<uint64_t>(count) > PTRDIFF_MAX / sizeof(T)) throw std::bad_alloc();
    if (count == 0) return nullptr;
    return static_cast<T*>(::operator new(static_cast<std::size_t>(count) * sizeof(T),
                                          std::align_val_t{ALIGNMENT}));
  }

  T* data_ = nullptr;
  int64_t count_ = 0;
};

struct Tensor {
  Buffer<float> data;
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
};

struct GradPair {
  float delta = 0.0f;
  float velocity = 0.0f;
};

struct GradTensor {
  Buffer<GradPair> data;
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
};

// A tensor that refers to another's array and owns nothing; the layers' input.
struct TensorView {
  const float* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
};

struct Sample {
  Tensor input;   // 32 × 32 × 3; plane 0 red, 1 green, 2 blue
  Tensor target;  // n × 1 × 1, one-hot
};

// Element count of a width × height × depth array; throws std::bad_alloc when a size is
// negative or the count does not fit the address space.
int64_t element_count(int32_t width, int32_t height, int32_t depth);

Tensor make_tensor(int32_t width, int32_t height, int32_t depth);
GradTensor make_grad_tensor(int32_t width, int32_t height, int32_t depth);
Sample make_sample(int32_t target_length);
TensorView view_of(const Tensor& tensor);

template <class T>
inline int64_t element_count(const T& t) {
  return int64_t{t.width} * t.height * t.depth;
}

template <class T>
inline int64_t index_of(const T& t, int32_t x, int32_t y, int32_t z) {
  return (int64_t{z} * t.height + y) * t.width + x;
}

inline float& at(Tensor& t, int32_t x, int32_t y, int32_t z) { return t.data[index_of(t, x, y, z)]; }
inline float at(const Tensor& t, int32_t x, int32_t y, int32_t z) {
  return t.data[index_of(t, x, y, z)];
}
inline float at(const TensorView& t, int32_t x, int32_t y, int32_t z) {
  return t.data[index_of(t, x, y, z)];
}
inline GradPair& at(GradTensor& t, int32_t x, int32_t y, int32_t z) {
  return t.data[index_of(t, x, y, z)];
}
inline const GradPair& at(const GradTensor& t, int32_t x, int32_t y, int32_t z) {
  return t.data[index_of(t, x, y, z)];
}
