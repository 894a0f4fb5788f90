#pragma once

#include <cstdint>

// A reference-counted byte array passed by value. Copying a value shares the bytes and adds one to
// the count; destroying a value takes one away, and the value that takes the count to 0 frees the
// count and the bytes. Callers read `data` and `length` directly; `capacity` is what is allocated.
// The count is a plain integer: a buffer and its copies stay on one thread.
struct ByteBuffer {
  int32_t* refcount;  // shared by every copy; 1 for a buffer just made
  uint8_t* data;      // null in an empty buffer
  int32_t capacity;
  int32_t length;  // 0 <= length <= capacity

  // An empty buffer: count 1, no bytes, capacity 0, length 0.
  ByteBuffer();
  ByteBuffer(const ByteBuffer& other);
  ByteBuffer& operator=(const ByteBuffer& other);
  ~ByteBuffer();
};

// A new unshared buffer with room for `capacity` bytes (none allocated when 0) and length 0.
// A negative capacity counts as 0.
ByteBuffer byte_buffer_make(int32_t capacity);

// A new unshared buffer holding a copy of `size` bytes (capacity = length = size).
ByteBuffer byte_buffer_from_bytes(const void* bytes, int32_t size);

// Gives the buffer room for at least `capacity` bytes, keeping its first `length` bytes. When the
// bytes are shared with other values (or too small), this value moves to a new allocation of its
// own first, so the other copies keep seeing the old bytes unchanged.
void byte_buffer_reserve(ByteBuffer& buffer, int32_t capacity);

// Appends `size` bytes, doubling the capacity (from at least 16) while it is too small.
void byte_buffer_append(ByteBuffer& buffer, const void* bytes, int32_t size);
