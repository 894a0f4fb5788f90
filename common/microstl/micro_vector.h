#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "common/microstl/allocator.h"

// MicroVector<T>: the engine's growable array. Two forms, picked by the element type:
// - plain form (T trivially copyable and destructible): storage from the vector's Allocator
//   (heap_allocator unless given), elements copied as bytes, slots past `size` are raw memory;
// - object form (T with its own constructors or destructor, e.g. road segments): storage is a
//   new[] array in which all `capacity` elements are constructed; elements move by assignment and
//   the spare ones stay constructed until the vector is destroyed.
// Growth when full: capacity 8 while 3 x capacity <= 15, else 3 x capacity / 2.
// Fields may be read freely (v.size, v.data, v[i], range-for); change them only through the member
// functions. Copying is explicit (assign); a vector can be moved, which leaves the source empty.

template <typename T>
inline constexpr bool kMicroPlainData = std::is_trivially_copyable_v<T>&& std::is_trivially_destructible_v<T>;

// The capacity after growing a full vector of `capacity` elements.
uint32_t microstl_grown_capacity(uint32_t capacity);
// Stops the program: an index outside [0, size] (insert) or [0, size) (remove).
[[noreturn]] void microstl_index_out_of_range(uint32_t index, uint32_t size);

// Element access shared by both forms.
template <typename T>
struct MicroArray {
  T* data = nullptr;
  uint32_t size = 0;
  uint32_t capacity = 0;

  T& operator[](uint32_t index) { return data[index]; }
  const T& operator[](uint32_t index) const { return data[index]; }
  T* begin() { return data; }
  T* end() { return data + size; }
  const T* begin() const { return data; }
  const T* end() const { return data + size; }
  bool empty() const { return size == 0; }
  // Size 0; the storage (and in the object form the constructed elements) is kept.
  void clear() { size = 0; }

 protected:
  void take(MicroArray& other) {
    data = std::exchange(other.data, nullptr);
    size = std::exchange(other.size, 0);
    capacity = std::exchange(other.capacity, 0);
  }
};

template <typename T, bool Plain = kMicroPlainData<T>>
struct MicroVector;

// Plain form.
template <typename T>
struct MicroVector<T, true> : MicroArray<T> {
  using MicroArray<T>::data;
  using MicroArray<T>::size;
  using MicroArray<T>::capacity;

  Allocator* allocator = &heap_allocator;

  MicroVector() = default;
  explicit MicroVector(Allocator* owner) : allocator(owner) {}
  MicroVector(MicroVector&& other) noexcept : allocator(other.allocator) { this->take(other); }
  MicroVector& operator=(MicroVector&& other) noexcept {
    if (this != &other) {
      destroy();
      allocator = other.allocator;
      this->take(other);
    }
    return *this;
  }
  MicroVector(const MicroVector&) = delete;
  MicroVector& operator=(const MicroVector&) = delete;
  ~MicroVector() { destroy(); }

  // Appends a copy of value (which may be an element of this vector) and returns the new element.
  T& append(const T& value) {
    T* old = size == capacity ? move_to_storage(microstl_grown_capacity(capacity)) : nullptr;
    std::memcpy(static_cast<void*>(data + size), &value, sizeof(T));
    allocator->free(old);
    return data[size++];
  }

  // Grows the capacity to exactly n when it is smaller.
  void reserve_exact(uint32_t n) {
    if (n > capacity) allocator->free(move_to_storage(n));
  }

  // Sets the size to n after reserve_exact(n). Elements kept keep their values; elements past the
  // old size hold whatever the storage held, so the caller fills them.
  void resize_exact(uint32_t n) {
    reserve_exact(n);
    size = n;
  }

  // Makes this vector a copy of other's elements; it keeps its own allocator and reallocates (to
  // exactly other.size) only when its capacity is too small.
  void assign(const MicroVector& other) {
    if (this == &other) return;
    size = 0;
    if (capacity < other.size) {
      allocator->free(data);
      data = nullptr;
      capacity = 0;
      allocator->free(move_to_storage(other.size));
    }
    copy_bytes(data, other.data, other.size);
    size = other.size;
  }

  // Inserts value at index (0..size); later elements shift up by one.
  void insert_at(uint32_t index, const T& value) {
    if (index > size) microstl_index_out_of_range(index, size);
    alignas(T) unsigned char held[sizeof(T)];
    std::memcpy(held, &value, sizeof(T));
    if (size == capacity) allocator->free(move_to_storage(microstl_grown_capacity(capacity)));
    if (index < size)
      std::memmove(static_cast<void*>(data + index + 1), data + index, (size - index) * sizeof(T));
    std::memcpy(static_cast<void*>(data + index), held, sizeof(T));
    ++size;
  }

  // Removes the element at index (0..size-1); later elements shift down by one.
  void remove_at(uint32_t index) {
    if (index >= size) microstl_index_out_of_range(index, size);
    if (index + 1 < size)
      std::memmove(static_cast<void*>(data + index), data + index + 1, (size - index - 1) * sizeof(T));
    --size;
  }

  // Frees the storage to the allocator; the vector stays usable (empty, same allocator).
  void destroy() {
    allocator->free(data);
    data = nullptr;
    size = 0;
    capacity = 0;
  }

 private:
  static void copy_bytes(T* to, const T* from, uint32_t count) {
    if (count) std::memcpy(static_cast<void*>(to), from, count * sizeof(T));
  }

  // Moves the elements into new storage of new_capacity; returns the old storage to be freed.
  T* move_to_storage(uint32_t new_capacity) {
    T* old = data;
    data = static_cast<T*>(allocator->allocate(microstl_array_bytes(new_capacity, sizeof(T)), alignof(T)));
    copy_bytes(data, old, size);
    capacity = new_capacity;
    return old;
  }
};

// Object form.
template <typename T>
struct MicroVector<T, false> : MicroArray<T> {
  using MicroArray<T>::data;
  using MicroArray<T>::size;
  using MicroArray<T>::capacity;

  MicroVector() = default;
  MicroVector(MicroVector&& other) noexcept { this->take(other); }
  MicroVector& operator=(MicroVector&& other) noexcept {
    if (this != &other) {
      destroy();
      this->take(other);
    }
    return *this;
  }
  MicroVector(const MicroVector&) = delete;
  MicroVector& operator=(const MicroVector&) = delete;
  ~MicroVector() { destroy(); }

  // Appends value (taken by value, so it may come from this vector) and returns the new element.
  T& append(T value) {
    if (size == capacity) grow_to(microstl_grown_capacity(capacity));
    data[size] = std::move(value);
    return data[size++];
  }

  // Grows the capacity to exactly n when it is smaller.
  void reserve_exact(uint32_t n) {
    if (n > capacity) grow_to(n);
  }

  // Makes this vector a copy of other's elements by copy-assignment; reallocates (to exactly
  // other.size) only when its capacity is too small.
  void assign(const MicroVector& other) {
    if (this == &other) return;
    size = 0;
    if (capacity < other.size) {
      delete[] data;
      data = new T[other.size];
      capacity = other.size;
    }
    for (uint32_t i = 0; i < other.size; ++i) data[i] = other.data[i];
    size = other.size;
  }

  // Inserts value at index (0..size); later elements shift up by one.
  void insert_at(uint32_t index, T value) {
    if (index > size) microstl_index_out_of_range(index, size);
    if (size == capacity) grow_to(microstl_grown_capacity(capacity));
    for (uint32_t i = size; i > index; --i) data[i] = std::move(data[i - 1]);
    data[index] = std::move(value);
    ++size;
  }

  // Removes the element at index (0..size-1); later elements shift down by one and the last one
  // stays constructed in the spare capacity.
  void remove_at(uint32_t index) {
    if (index >= size) microstl_index_out_of_range(index, size);
    for (uint32_t i = index; i + 1 < size; ++i) data[i] = std::move(data[i + 1]);
    --size;
  }

  // Destroys every constructed element and releases the array; the vector stays usable (empty).
  void destroy() {
    delete[] data;
    data = nullptr;
    size = 0;
    capacity = 0;
  }

 private:
  void grow_to(uint32_t new_capacity) {
    T* fresh = new T[new_capacity];
    for (uint32_t i = 0; i < size; ++i) fresh[i] = std::move(data[i]);
    delete[] data;
    data = fresh;
    capacity = new_capacity;
  }
};
