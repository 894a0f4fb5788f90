/*
 * Checks how MicroVector sizes its storage, shifts elements, copies, moves and stops on bad
 * indexes, in both the plain form (int, double) and the object form (Tracked). Tests drive the
 * vector and then look at size, capacity and data directly, with values_of turning the contents
 * into a std::vector for comparison. Where allocations matter, a CountingAllocator is handed to
 * the vector and its record is read afterwards; it is declared first so that it outlives the
 * vector.
 */
#include "common/microstl/micro_vector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/microstl/counting_allocator.h"

namespace {

template <typename Vector>
std::vector<int> values_of(const Vector& vector) {
  std::vector<int> values;
  for (const auto& element : vector) values.push_back(static_cast<int>(element));
  return values;
}

// An element with a constructor and destructor, which puts a vector in its object form. It counts
// live instances so a test sees that every constructed element is destroyed.
struct Tracked {
  static inline int live = 0;
  // A slot that was constructed but never assigned keeps this text, and std::stoi throws on it, so
  // reading a spare slot as an element fails the test.
  std::string text = "unset";
  Tracked() { ++live; }
  explicit Tracked(int value) : text(std::to_string(value)) { ++live; }
  // With this and the move assignment declared there is no move constructor, so construction from
  // a temporary also comes here and is counted.
  Tracked(const Tracked& other) : text(other.text) { ++live; }
  Tracked& operator=(const Tracked&) = default;
  Tracked& operator=(Tracked&&) = default;
  ~Tracked() { --live; }
  explicit operator int() const { return std::stoi(text); }
};

static_assert(kMicroPlainData<float>);
static_assert(!kMicroPlainData<Tracked>);

TEST(MicroVector, GrowsToEightThenByHalf) {
  CountingAllocator allocator;
  MicroVector<double> vector(&allocator);
  std::vector<uint32_t> capacities;
  for (int i = 0; i < 40; ++i) {
    vector.append(i);
    if (capacities.empty() || capacities.back() != vector.capacity) capacities.push_back(vector.capacity);
  }
  // Growth adds half, rounded down: 8 + 4 = 12, 12 + 6 = 18, 18 + 9 = 27, 27 + 13 = 40.
  EXPECT_EQ(capacities, (std::vector<uint32_t>{8, 12, 18, 27, 40}));
  EXPECT_EQ(values_of(vector).back(), 39);
  EXPECT_EQ(values_of(vector).size(), 40u);
  EXPECT_EQ(allocator.last_alignment, alignof(double));
  EXPECT_EQ(allocator.live.size(), 1u) << "old storage is freed on growth";
  vector.destroy();
  EXPECT_TRUE(allocator.live.empty());
}

TEST(MicroVector, GrowthAfterAnExactReserve) {
  struct Case {
    uint32_t reserved;
    uint32_t grown;
  };
  // Half again of 5 is 7, which the minimum of 8 overrides; 6 gives 9 and 10 gives 15, both past
  // the minimum.
  const Case cases[] = {{1, 8}, {5, 8}, {6, 9}, {10, 15}};
  for (const Case& c : cases) {
    MicroVector<int> vector;
    vector.reserve_exact(c.reserved);
    EXPECT_EQ(vector.capacity, c.reserved);
    // Runs one past the reserved count, so the last append is the one that has to grow.
    for (uint32_t i = 0; i <= c.reserved; ++i) vector.append(static_cast<int>(i));
    EXPECT_EQ(vector.capacity, c.grown) << c.reserved;
  }
}

TEST(MicroVector, ResizeExactKeepsElementsAndGrowsToExactlyTheSize) {
  MicroVector<int> vector;
  for (int i = 0; i < 3; ++i) vector.append(i + 100);  // capacity 8
  vector.resize_exact(5);
  EXPECT_EQ(vector.size, 5u);
  EXPECT_EQ(vector.capacity, 8u);
  vector.resize_exact(20);
  EXPECT_EQ(vector.size, 20u);
  EXPECT_EQ(vector.capacity, 20u);
  EXPECT_EQ(vector[2], 102);
  vector.resize_exact(1);
  EXPECT_EQ(vector.size, 1u);
  EXPECT_EQ(vector.capacity, 20u);
  EXPECT_EQ(vector[0], 100);
}

TEST(MicroVector, AppendingItsOwnElementWhileGrowing) {
  MicroVector<int> vector;
  for (int i = 0; i < 8; ++i) vector.append(i + 100);
  // The vector is full, so the argument refers to storage this append replaces; its value has to
  // be taken before the old storage is freed.
  vector.append(vector[0]);
  EXPECT_EQ(vector[8], 100);
  // No growth here, but the shift moves 107 into slot 8, so a value read through a reference after
  // the shift would be 107 and not 100.
  vector.insert_at(0, vector[8]);
  EXPECT_EQ(vector[0], 100);
  EXPECT_EQ(vector[1], 100);
}

// Runs one table of index edits on either form.
template <typename T>
void check_index_edits() {
  struct Case {
    const char* name;
    bool insert;
    uint32_t index;
    std::vector<int> expected;
  };
  // Index 3 equals the size: an insert accepts it as an append, while the last index a removal
  // accepts is 2.
  const Case cases[] = {
      {"insert at front", true, 0, {9, 1, 2, 3}}, {"insert in middle", true, 1, {1, 9, 2, 3}},
      {"insert at end", true, 3, {1, 2, 3, 9}},   {"remove front", false, 0, {2, 3}},
      {"remove middle", false, 1, {1, 3}},        {"remove last", false, 2, {1, 2}},
  };
  for (const Case& c : cases) {
    MicroVector<T> vector;
    for (int v : {1, 2, 3}) vector.append(T(v));
    if (c.insert) {
      vector.insert_at(c.index, T(9));
    } else {
      vector.remove_at(c.index);
    }
    EXPECT_EQ(values_of(vector), c.expected) << c.name;
  }
}

TEST(MicroVector, InsertAndRemoveShiftLaterElements) {
  check_index_edits<int>();
  check_index_edits<Tracked>();
}

TEST(MicroVector, InsertIntoAFullVectorGrowsIt) {
  MicroVector<int> vector;
  for (int i = 0; i < 8; ++i) vector.append(i);
  vector.insert_at(4, 99);
  EXPECT_EQ(values_of(vector), (std::vector<int>{0, 1, 2, 3, 99, 4, 5, 6, 7}));
  EXPECT_EQ(vector.capacity, 12u);
}

TEST(MicroVector, AssignCopiesIntoItsOwnStorage) {
  CountingAllocator source_allocator;
  CountingAllocator target_allocator;
  MicroVector<int> source(&source_allocator);
  for (int v : {4, 5, 6}) source.append(v);

  MicroVector<int> target(&target_allocator);
  target.assign(source);
  EXPECT_EQ(values_of(target), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(target.capacity, 3u) << "reallocated to exactly the source's size";
  EXPECT_EQ(target.allocator, &target_allocator);
  EXPECT_EQ(target_allocator.live.size(), 1u);

  source.remove_at(0);
  target.assign(source);
  EXPECT_EQ(values_of(target), (std::vector<int>{5, 6}));
  EXPECT_EQ(target.capacity, 3u) << "storage kept when large enough";
  EXPECT_EQ(target_allocator.allocations, 1);
}

TEST(MicroVector, ClearKeepsTheStorageAndMoveLeavesTheSourceEmpty) {
  CountingAllocator allocator;
  MicroVector<int> vector(&allocator);
  for (int i = 0; i < 10; ++i) vector.append(i);
  int* storage = vector.data;
  vector.clear();
  EXPECT_EQ(vector.size, 0u);
  EXPECT_EQ(vector.data, storage);

  vector.append(7);
  MicroVector<int> moved(std::move(vector));
  EXPECT_EQ(values_of(moved), (std::vector<int>{7}));
  EXPECT_EQ(moved.allocator, &allocator);
  EXPECT_EQ(vector.data, nullptr);
  EXPECT_EQ(vector.size, 0u);
  vector.append(1);  // the emptied source stays usable
  // One block belongs to moved, the other to vector, which kept its allocator pointer and
  // allocated anew.
  EXPECT_EQ(allocator.live.size(), 2u);
}

TEST(MicroVector, ObjectFormConstructsWholeCapacityAndDestroysItAll) {
  Tracked::live = 0;
  {
    MicroVector<Tracked> vector;
    for (int i = 0; i < 9; ++i) vector.append(Tracked(i));
    EXPECT_EQ(vector.capacity, 12u);
    EXPECT_EQ(Tracked::live, 12) << "every slot of the capacity is constructed";
    EXPECT_EQ(values_of(vector), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    vector.append(vector[3]);
    EXPECT_EQ(static_cast<int>(vector[9]), 3);
    vector.remove_at(0);
    EXPECT_EQ(Tracked::live, 12) << "a removed element's slot stays constructed";

    MicroVector<Tracked> copy;
    copy.assign(vector);
    EXPECT_EQ(values_of(copy), values_of(vector));
    EXPECT_EQ(copy.capacity, 9u);
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(MicroVectorDeathTest, IndexOutsideTheVectorStops) {
  MicroVector<int> vector;
  vector.append(1);
  // EXPECT_DEATH runs the statement in a child process, so the vector here keeps its one element
  // for the next check; index 1 would still be a valid insert.
  EXPECT_DEATH(vector.insert_at(2, 0), "index 2 out of range for a vector of 1");
  EXPECT_DEATH(vector.remove_at(1), "index 1 out of range");
  MicroVector<Tracked> objects;
  EXPECT_DEATH(objects.remove_at(0), "index 0 out of range");
}

TEST(MicroVectorDeathTest, SizeBeyondFourGigabytesStops) {
  MicroVector<double> vector;
  // 0x30000000 doubles take 6 GB; cut to 32 bits that would read as 2 GB, so the product must be
  // checked at full width.
  EXPECT_DEATH(vector.reserve_exact(0x30000000u), "exceeds 4 GB");
}

}  // namespace
