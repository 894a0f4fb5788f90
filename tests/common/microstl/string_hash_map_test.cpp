/*
 * Tests a hash map from short names to values that keeps the names inside its slots. Inserts fill
 * the map, then find, erase and iteration are compared with what was put in, for plain values and
 * for Record, which has a constructor. The key size given as the template argument limits a name
 * to one character less; try_insert_or_assign reports a longer or empty name and returns false,
 * while insert_or_assign stops the program.
 */
#include "common/microstl/string_hash_map.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/log_capture.h"

namespace {

// A value with a constructor, as the collision and sprite records have.
struct Record {
  std::string label = "none";
  int weight = -1;
};

TEST(StringHashMap, HashIsDjb2OverSignedBytes) {
  // The hash starts at 5381 and each byte multiplies it by 33 and adds itself; 0xe9 is 233
  // unsigned but 233 - 256 = -23 signed.
  EXPECT_EQ(microstl_name_hash(""), 5381u);
  EXPECT_EQ(microstl_name_hash("a"), 5381u * 33 + 'a');
  // A byte above 127 counts as negative.
  EXPECT_EQ(microstl_name_hash("\xe9"), 5381u * 33 - 23);
}

TEST(StringHashMap, InsertFindAndAssign) {
  StringHashMap<int, 24> map;
  EXPECT_EQ(map.find("rock"), nullptr) << "an empty map has no storage to probe";
  map.insert_or_assign("rock", 1);
  map.insert_or_assign("tree_pine", 2);
  map.insert_or_assign("rock", 3);
  EXPECT_EQ(map.count, 2u);
  ASSERT_NE(map.find("rock"), nullptr);
  EXPECT_EQ(*map.find("rock"), 3);
  EXPECT_EQ(*map.find("tree_pine"), 2);
  // Names compare as a whole: neither a prefix nor an extension of a stored name matches it.
  EXPECT_EQ(map.find("roc"), nullptr);
  EXPECT_EQ(map.find("rocks"), nullptr);
  EXPECT_EQ(map.find(""), nullptr);
  EXPECT_EQ(map.capacity(), 8u);
}

TEST(StringHashMap, GrowthKeepsEveryNameAndValue) {
  StringHashMap<Record, 48> map;
  for (int i = 0; i < 300; ++i) {
    std::string name = "sprite_" + std::to_string(i * 7);
    // The string dies at the end of each pass, so the map has to keep its own copy of the
    // characters.
    map.insert_or_assign(name.c_str(), Record{name, i});
  }
  EXPECT_EQ(map.count, 300u);
  // 300 names are more than half of 512 slots and less than half of 1024, so the doubling stops
  // there.
  EXPECT_EQ(map.capacity(), 1024u);
  for (int i = 0; i < 300; ++i) {
    std::string name = "sprite_" + std::to_string(i * 7);
    const Record* record = map.find(name.c_str());
    ASSERT_NE(record, nullptr) << name;
    EXPECT_EQ(record->label, name);
    EXPECT_EQ(record->weight, i);
  }
  map.reserve(100);  // below half: nothing
  EXPECT_EQ(map.capacity(), 1024u);
}

// A small table full of probe runs: every third name removed, the others are still found (the names
// after a removed one in its run move back), and the removed ones are gone.
TEST(StringHashMap, EraseKeepsTheRestFindable) {
  StringHashMap<Record, 24> map;
  for (int i = 0; i < 60; ++i) map.insert_or_assign(("m" + std::to_string(i)).c_str(), Record{"", i});
  for (int i = 0; i < 60; i += 3) EXPECT_TRUE(map.erase(("m" + std::to_string(i)).c_str())) << i;
  EXPECT_FALSE(map.erase("m0"));
  EXPECT_FALSE(map.erase("absent"));
  EXPECT_EQ(map.count, 40u);
  for (int i = 0; i < 60; ++i) {
    const Record* record = map.find(("m" + std::to_string(i)).c_str());
    if (i % 3 == 0) {
      EXPECT_EQ(record, nullptr) << i;
    } else {
      ASSERT_NE(record, nullptr) << i;
      EXPECT_EQ(record->weight, i);
    }
  }
  int visited = 0;
  // A surviving entry adds 1 and a removed one 100, so a single leftover cannot hide in the total
  // of 40.
  for (const auto& slot : map) visited += slot.value.weight % 3 != 0 ? 1 : 100;
  EXPECT_EQ(visited, 40);
  StringHashMap<int, 24> empty;
  EXPECT_FALSE(empty.erase("m1"));
}

TEST(StringHashMap, IterationVisitsEveryEntryOnceSoOwnedValuesCanBeReleased) {
  StringHashMap<int*, 48> cache;
  for (int i = 0; i < 20; ++i)
    cache.insert_or_assign(("mesh_" + std::to_string(i) + ".mlz").c_str(), new int(i));
  int visited = 0;
  int sum = 0;
  for (auto& slot : cache) {
    EXPECT_EQ(std::string(slot.key), "mesh_" + std::to_string(*slot.value) + ".mlz");
    sum += *slot.value;
    delete slot.value;
    // The test owns the pointed-to values and releases them here; with null left behind, a second
    // visit to the slot would dereference null rather than count twice.
    slot.value = nullptr;
    ++visited;
  }
  EXPECT_EQ(visited, 20);
  EXPECT_EQ(sum, 190);
  cache.destroy();
  EXPECT_EQ(cache.begin(), cache.end());
}

TEST(StringHashMap, AssigningFromItsOwnValueWhileGrowing) {
  StringHashMap<Record, 24> map;
  for (int i = 0; i < 3; ++i)
    map.insert_or_assign(std::to_string(i).c_str(), Record{"v" + std::to_string(i), i});
  // find returns a pointer into the table that this insert replaces, so the value must be copied
  // before the old slots go.
  map.insert_or_assign("3", *map.find("0"));  // the fourth name makes the map grow
  EXPECT_EQ(map.capacity(), 16u);
  EXPECT_EQ(map.find("3")->label, "v0");
}

TEST(StringHashMap, NameLimitsOfBothKeySizes) {
  struct Case {
    size_t length;
    bool accepted;
  };
  // A 24-byte key holds 23 characters and the terminating zero.
  const Case small_cases[] = {{1, true}, {23, true}, {24, false}, {100, false}, {0, false}};
  const Case large_cases[] = {{24, true}, {47, true}, {48, false}};
  for (const Case& c : small_cases) {
    SCOPED_TRACE(c.length);
    StringHashMap<int, 24> map;
    std::string name(c.length, 'n');
    LogCapture log;
    EXPECT_EQ(map.try_insert_or_assign(name.c_str(), 5), c.accepted);
    EXPECT_EQ(map.count, c.accepted ? 1u : 0u);
    EXPECT_EQ(log.lines().size(), c.accepted ? 0u : 1u) << "a refused name is reported";
    if (c.accepted) {
      EXPECT_EQ(*map.find(name.c_str()), 5);
    }
  }
  for (const Case& c : large_cases) {
    SCOPED_TRACE(c.length);
    StringHashMap<int, 48> map;
    LogCapture log;
    EXPECT_EQ(map.try_insert_or_assign(std::string(c.length, 'n').c_str(), 5), c.accepted);
  }
}

TEST(StringHashMapDeathTest, NameThatDoesNotFitStopsTheProgram) {
  StringHashMap<int, 24> small;
  small.insert_or_assign(std::string(23, 'x').c_str(), 1);
  EXPECT_EQ(small.count, 1u);
  EXPECT_DEATH(small.insert_or_assign(std::string(24, 'x').c_str(), 1), "longer than 23 characters");
  EXPECT_DEATH(small.insert_or_assign("", 1), "empty name");

  StringHashMap<int, 48> large;
  large.insert_or_assign(std::string(47, 'x').c_str(), 1);
  EXPECT_DEATH(large.insert_or_assign(std::string(48, 'x').c_str(), 1), "longer than 47 characters");
}

}  // namespace
