/*
 * Checks the reference-counted byte buffer: copies share one block of bytes and a count, and the
 * block goes away with its last holder. Appending to a shared buffer must first give the writer
 * its own bytes, so the other copies keep theirs.
 */
#include "common/utils/byte_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(ByteBuffer, EmptyBufferHoldsNothing) {
  ByteBuffer empty;
  EXPECT_EQ(*empty.refcount, 1);
  EXPECT_EQ(empty.data, nullptr);
  EXPECT_EQ(empty.capacity, 0);
  EXPECT_EQ(empty.length, 0);
}

// AddressSanitizer turns a second delete or a leak of the bytes into a failure here.
TEST(ByteBuffer, CopiesShareBytesAndTheLastOneFreesThem) {
  ByteBuffer original = byte_buffer_from_bytes("abc", 3);
  {
    ByteBuffer copy = original;
    ByteBuffer assigned;
    // The count goes to 3 for original, copy and assigned, and falls back to 1 when the inner
    // scope ends.
    assigned = copy;
    EXPECT_EQ(copy.data, original.data);
    EXPECT_EQ(assigned.data, original.data);
    EXPECT_EQ(*original.refcount, 3);
  }
  EXPECT_EQ(*original.refcount, 1);
  ByteBuffer& alias = original;
  // Self-assignment through a reference. With a count of 1, an assignment that let go of the old
  // bytes before taking the new ones would free the very bytes it is about to keep.
  original = alias;
  EXPECT_EQ(*original.refcount, 1);
  EXPECT_EQ(std::memcmp(original.data, "abc", 3), 0);
}

TEST(ByteBuffer, GrowingASharedBufferLeavesTheOtherCopiesAlone) {
  ByteBuffer first = byte_buffer_from_bytes("abc", 3);
  ByteBuffer second = first;
  byte_buffer_append(second, "def", 3);
  EXPECT_NE(first.data, second.data);
  EXPECT_EQ(*first.refcount, 1);
  EXPECT_EQ(*second.refcount, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(first.data), first.length), "abc");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(second.data), second.length), "abcdef");
}

TEST(ByteBuffer, AppendDoublesTheCapacity) {
  ByteBuffer buffer = byte_buffer_make(0);
  std::string text(20, 'x');
  byte_buffer_append(buffer, text.data(), 10);
  EXPECT_EQ(buffer.capacity, 16);
  byte_buffer_append(buffer, text.data(), 20);
  // 10 + 20 = 30 bytes no longer fit into 16, so the capacity doubles to 32.
  EXPECT_EQ(buffer.capacity, 32);
  EXPECT_EQ(buffer.length, 30);
  uint8_t* kept = buffer.data;
  // 30 + 2 fills the capacity exactly, so the bytes must stay where they are.
  byte_buffer_append(buffer, text.data(), 2);
  EXPECT_EQ(buffer.data, kept);
}
