/*
 * Keeps byte arrays shared between values until one of them has to grow or append. Copies share
 * the count and the allocation, but each carries its own length and capacity. Appending goes
 * through the reserve step, which detaches a shared buffer first; writing straight through the
 * data pointer skips that and shows in every copy.
 */
#include "common/utils/byte_buffer.h"

#include <cstring>
#include <utility>

#include "platform/base/log.h"

ByteBuffer::ByteBuffer() : refcount(new int32_t(1)), data(nullptr), capacity(0), length(0) {}

ByteBuffer::ByteBuffer(const ByteBuffer& other)
    : refcount(other.refcount), data(other.data), capacity(other.capacity), length(other.length) {
  ++*refcount;
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
  // The new bytes are counted before the old ones are released, so assigning a buffer to itself
  // cannot free them.
  ByteBuffer copy(other);
  std::swap(refcount, copy.refcount);
  std::swap(data, copy.data);
  std::swap(capacity, copy.capacity);
  std::swap(length, copy.length);
  return *this;
}

ByteBuffer::~ByteBuffer() {
  if (--*refcount == 0) {
    delete refcount;
    delete[] data;
  }
}

ByteBuffer byte_buffer_make(int32_t capacity) {
  ByteBuffer buffer;
  if (capacity > 0) {
    buffer.data = new uint8_t[capacity];
    buffer.capacity = capacity;
  }
  return buffer;
}

ByteBuffer byte_buffer_from_bytes(const void* bytes, int32_t size) {
  ByteBuffer buffer = byte_buffer_make(size);
  if (size > 0) {
    std::memcpy(buffer.data, bytes, size);
    buffer.length = size;
  }
  return buffer;
}

void byte_buffer_reserve(ByteBuffer& buffer, int32_t capacity) {
  if (*buffer.refcount == 1 && capacity <= buffer.capacity) return;
  ByteBuffer grown = byte_buffer_make(capacity > buffer.capacity ? capacity : buffer.capacity);
  if (buffer.length > 0) std::memcpy(grown.data, buffer.data, buffer.length);
  grown.length = buffer.length;
  // Both values hold the new block until grown is destroyed on return, which brings the count back
  // to 1.
  buffer = grown;
}

void byte_buffer_append(ByteBuffer& buffer, const void* bytes, int32_t size) {
  if (size <= 0) return;
  int64_t needed = int64_t{buffer.length} + size;
  if (needed > INT32_MAX) FATAL("byte buffer of %d bytes cannot grow by %d", buffer.length, size);
  // In 64 bits the doubling cannot overflow: capacity 16 with 40 bytes needed goes to 32, then 64.
  int64_t capacity = buffer.capacity < 16 ? 16 : buffer.capacity;
  while (capacity < needed) capacity *= 2;
  byte_buffer_reserve(buffer, static_cast<int32_t>(capacity < INT32_MAX ? capacity : INT32_MAX));
  std::memcpy(buffer.data + buffer.length, bytes, size);
  buffer.length += size;
}
