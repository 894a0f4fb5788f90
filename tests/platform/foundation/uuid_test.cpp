/*
 * Checks that uuid_string gives upper-case version 4 UUIDs and that two calls differ.
 */
#include "platform/foundation/uuid.h"

#include <gtest/gtest.h>

#include <regex>

TEST(Uuid, IsARandomVersionFourUuid) {
  std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::string first = uuid_string();
  EXPECT_TRUE(std::regex_match(first, shape)) << first;
  EXPECT_NE(first, uuid_string());
}
