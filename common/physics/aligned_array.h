#pragma once

#include <cstring>
#include <type_traits>
#include <utility>

#include "common/physics/aligned_memory.h"
#include "platform/base/log.h"

// The engine's growable array. Storage is one aligned block (null while the capacity is 0); elements
// are copied as plain bytes, so only trivially copyable types fit. Pushing onto a full array doubles
// the capacity (1 from empty); the capacity shrinks only through clear().
template <typename T>
class AlignedArray {
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved as plain bytes");

 public:
  AlignedArray() = default;
  ~AlignedArray() { clear(); }
  AlignedArray(const AlignedArray&) = delete;
  AlignedArray& operator=(const AlignedArray&) = delete;
  AlignedArray(AlignedArray&& other) noexcept { swap(other); }
  AlignedArray& operator=(AlignedArray&& other) noexcept {
    if (this != &other) {
      clear();
      swap(other);
    }
    return *this;
  }

  int size() const { return size_; }
  int capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](int i) { return data_[i]; }
  const T& operator[](int i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  void push(const T& value) {
    if (size_ == capacity_) {
      T copy = value;  // value may live in the block that is about to move
      if (size_ > kMaxCapacity / 2) FATAL("physics: array of %d elements cannot grow", size_);
      reallocate(size_ == 0 ? 1 : 2 * size_);
      data_[size_++] = copy;
      return;
    }
    data_[size_++] = value;
  }

  // Grows the storage to exactly n elements when it holds fewer.
  void reserve(int n) {
    if (n > capacity_) reallocate(n);
  }

  // New elements from the old size up to n take the fill value; a smaller n only sets the size.
  void resize(int n, const T& fill = T{}) {
    if (n < 0) FATAL("physics: array resized to %d elements", n);
    if (n > capacity_) {
      T copy = fill;
      reallocate(n);
      for (int i = size_; i < n; ++i) data_[i] = copy;
    } else {
      for (int i = size_; i < n; ++i) data_[i] = fill;
    }
    size_ = n;
  }

  // Moves the last element into slot i; the order is not kept.
  void remove_at(int i) {
    data_[i] = data_[size_ - 1];
    --size_;
  }

  // Frees the storage: size and capacity become 0.
  void clear() {
    phys_aligned_free(data_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
  }

 private:
  static constexpr int kMaxCapacity = 0x7fffffff;

  void reallocate(int new_capacity) {
    T* block = static_cast<T*>(phys_aligned_alloc(sizeof(T) * static_cast<std::size_t>(new_capacity)));
    if (size_ > 0) std::memcpy(static_cast<void*>(block), data_, sizeof(T) * static_cast<std::size_t>(size_));
    phys_aligned_free(data_);
    data_ = block;
    capacity_ = new_capacity;
  }

  void swap(AlignedArray& other) {
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(data_, other.data_);
  }

  int size_ = 0;
  int capacity_ = 0;
  T* data_ = nullptr;
};
