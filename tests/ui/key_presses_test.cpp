/*
 * Checks that a key reads as pressed while it is held, and that a tap shorter than the gap between
 * readings is still reported once.
 */
#include "ui/key_presses.h"

#include <gtest/gtest.h>

namespace {

constexpr int kUp = 82, kDown = 81;

TEST(KeyPresses, AHeldKeyCountsAtEveryReadingAndATapAtTheNextOneOnly) {
  KeyPresses keys;
  EXPECT_FALSE(keys.take(kUp));
  keys.keyDown(kUp);
  EXPECT_TRUE(keys.take(kUp));
  EXPECT_TRUE(keys.take(kUp)) << "still held";
  keys.keyUp(kUp);
  EXPECT_FALSE(keys.take(kUp)) << "released after it was read";

  // Down and up between two readings.
  keys.keyDown(kDown);
  keys.keyUp(kDown);
  // Reading one key must not use up the tap waiting on another.
  EXPECT_FALSE(keys.take(kUp)) << "another key";
  EXPECT_TRUE(keys.take(kDown));
  EXPECT_FALSE(keys.take(kDown));
}

TEST(KeyPresses, ScancodesOutsideTheKeyboardAreIgnored) {
  KeyPresses keys;
  keys.keyDown(-1);
  keys.keyDown(100000);
  EXPECT_FALSE(keys.take(-1));
  EXPECT_FALSE(keys.take(100000));
}

}  // namespace
