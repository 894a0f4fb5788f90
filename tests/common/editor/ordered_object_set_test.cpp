/*
 * Checks that OrderedObjectSet keeps the order of insertion through a refused duplicate, an erase
 * and a refill after clearing, mostly against a plain vector changed alongside it.
 */
#include "common/editor/ordered_object_set.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/model/scenery_object.h"

namespace {

std::vector<EditorSceneryObject*> members(const OrderedObjectSet& set) { return {set.begin(), set.end()}; }

TEST(OrderedObjectSet, IteratesInTheOrderObjectsWereAdded) {
  // Addresses decreasing, so that an order of addresses or hashes would show.
  EditorSceneryObject objects[40] = {};
  OrderedObjectSet set;
  std::vector<EditorSceneryObject*> expected;
  for (int i = 39; i >= 0; --i) {
    EXPECT_TRUE(set.insert(&objects[i]));
    expected.push_back(&objects[i]);
  }
  // A refused duplicate must not move its object to the end.
  EXPECT_FALSE(set.insert(&objects[5]));
  EXPECT_EQ(members(set), expected);

  EXPECT_TRUE(set.erase(&objects[20]));
  EXPECT_FALSE(set.erase(&objects[20]));
  // Objects went in from 39 down, so object i sits at 39 - i: object 20 at 19.
  expected.erase(expected.begin() + 19);
  EXPECT_EQ(members(set), expected);
  EXPECT_FALSE(set.contains(&objects[20]));
  EXPECT_TRUE(set.contains(&objects[21]));

  set.clear();
  EXPECT_TRUE(set.empty());
  EXPECT_TRUE(set.insert(&objects[20]));
  EXPECT_EQ(members(set), std::vector<EditorSceneryObject*>{&objects[20]});
}

}  // namespace
