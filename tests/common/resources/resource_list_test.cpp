/*
 * Builds small resource lists and packed vegetation records in a temporary bundle, loads them and
 * checks the global area sizes, vegetation groups and texture names that result. group_json and
 * resource_list make the JSON text, packed_records makes the distribution files, and load_list
 * writes both, clears the globals and calls the loader. Loading leaves the patterns empty:
 * res_vegetation_pattern reads a group's file when first asked, so the bundle must still exist
 * then. The globals outlive a test, so the fixture empties them afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/resources/game_resources.h"
#include "common/resources/vegetation_groups.h"
#include "common/utils/codecs.h"
#include "tests/support/temp_bundle.h"

namespace {

// One planted object in raw file units. Positions are tenths of a world unit, so x = 12 stands for
// 1.2; object_index counts from 0 into the group's "objects" list.
struct Record {
  uint16_t x, y, heading;
  uint8_t object_index;
};

// Packs each record into 7 bytes, low byte first, then deflates the whole run. An x of 12 becomes
// 0c 00 and a heading of 8192 (0x2000) becomes 00 20. The bytes are pushed one by one because
// sizeof(Record) may include padding, which must not reach the file.
ByteBuffer packed_records(const std::vector<Record>& records) {
  std::vector<uint8_t> bytes;
  for (const Record& r : records) {
    bytes.insert(bytes.end(),
                 {static_cast<uint8_t>(r.x), static_cast<uint8_t>(r.x >> 8), static_cast<uint8_t>(r.y),
                  static_cast<uint8_t>(r.y >> 8), static_cast<uint8_t>(r.heading),
                  static_cast<uint8_t>(r.heading >> 8), r.object_index});
  }
  // With no records the size is 0 and data() may be null; groups 2 and 3 take this path in
  // load_list.
  return utils_deflate_buffer(byte_buffer_from_bytes(bytes.data(), static_cast<int32_t>(bytes.size())));
}

const char* const kDescs = R"("rough_mask": "rough.plz", "skybox": "sky.plz", "blob_texture": "blob.plz")";

// The objects text is pasted in as raw JSON, so it must be a complete array such as [] or
// ["tree1"]; only the file name gets quotes here.
std::string group_json(int id, const std::string& objects, const char* file) {
  return "{\"id\": " + std::to_string(id) + ", \"objects\": " + objects +
         ", \"editor_color\": [255, 128, 0, 1], \"distribution_file\": \"" + file + "\"}";
}

// A resource list whose three groups read g1.dist, g2.dist and g3.dist; group 1 is the one given.
std::string resource_list(const std::string& first_group,
                          const std::string& area_sizes = "[[1, 1], [3, 2]]") {
  return "{\"area_sizes\": " + area_sizes + ", \"vegetation_groups\": [" + first_group + ", " +
         group_json(2, "[\"bush1\"]", "g2.dist") + ", " + group_json(3, "[\"bush1\"]", "g3.dist") + "], " +
         kDescs + "}";
}

// Empties what a load fills on the heap. Only the patterns of the groups are destroyed; their ids,
// names and file names stay until the next load.
void release_resource_list() {
  area_widths.destroy();
  area_heights.destroy();
  for (VegetationGroup& group : vegetation_groups) group.pattern.destroy();
}

// Loads the list with the given distribution records for group 1. The bundle is made by the caller,
// outside any death test, so that the test process removes it.
LaunchTextureDescs load_list(const TempBundle& bundle, const std::string& list,
                             const std::vector<Record>& group1 = {}) {
  bundle.write("resources.json", list);
  bundle.write("g1.dist", packed_records(group1));
  bundle.write("g2.dist", packed_records({}));
  bundle.write("g3.dist", packed_records({}));
  // Lets a test load more than once, as the loop over empty area sizes does, without entries of
  // the previous list remaining.
  release_resource_list();
  return res_load_resource_list("resources.json");
}

class ResourceList : public testing::Test {
 protected:
  void TearDown() override { release_resource_list(); }

  // Lives as long as the test, not just the load, because the .dist files are opened again
  // whenever a pattern is asked for after being released.
  TempBundle bundle;
};

TEST_F(ResourceList, ReadsAreaSizesGroupsAndDescs) {
  LaunchTextureDescs descs =
      load_list(bundle, resource_list(group_json(1, R"(["tree1", "tree2"])", "g1.dist")),
                {{12, 40, 8192, 1}, {0, 0, 0, 0}, {13, 41, 0, 0}});
  ASSERT_EQ(area_widths.size, 2u);
  EXPECT_EQ(area_widths.capacity, 2u);
  EXPECT_EQ(area_widths[1], 3u);
  EXPECT_EQ(area_heights[1], 2u);
  // A size is offered as a pair, width first: [3, 2] is in the list, and the same numbers swapped
  // are not.
  EXPECT_TRUE(res_is_area_size_offered(3, 2));
  EXPECT_FALSE(res_is_area_size_offered(2, 3));
  EXPECT_EQ(descs.rough_mask, "rough.plz");
  EXPECT_EQ(descs.skybox, "sky.plz");
  EXPECT_EQ(descs.blob_texture, "blob.plz");

  // A reference into the global array, so the pattern filled further down by
  // res_vegetation_pattern(1) shows up through it. Group id 1 sits in slot 0.
  const VegetationGroup& group = vegetation_groups[0];
  EXPECT_EQ(group.id, 1);
  EXPECT_EQ(group.object_count, 2);
  EXPECT_STREQ(group.tree_names[1], "tree2");
  // Stored as written, not scaled.
  EXPECT_EQ(group.editor_color[0], 255.0f);
  EXPECT_EQ(group.editor_color[1], 128.0f);
  EXPECT_EQ(group.editor_color[3], 1.0f);
  EXPECT_TRUE(group.pattern.empty()) << "read by the first user of the pattern";
  // Asking for the pattern is what reads g1.dist. The size is the full cell count however few
  // records the file has, and cells without a record hold kVegetationNoTree.
  ASSERT_EQ(res_vegetation_pattern(1).size, static_cast<uint32_t>(kVegetationPatternCells));
  // Raw (12, 40) is world (1.2, 4.0): cell 0 + 1 x 1200; the later record in that cell wins.
  const VegetationCell& cell = group.pattern[1200];
  EXPECT_FLOAT_EQ(cell.x(), 1.3f);
  EXPECT_FLOAT_EQ(cell.y(), 4.1f);
  EXPECT_EQ(cell.heading(), 0.0f);
  EXPECT_EQ(cell.object_index, 0);
  EXPECT_EQ(group.pattern[0].object_index, 0);
  EXPECT_EQ(group.pattern[1].object_index, kVegetationNoTree);
  EXPECT_EQ(group.pattern[kVegetationPatternCells - 1].object_index, kVegetationNoTree);
  // g3.dist holds no records and still gives a full-sized pattern.
  EXPECT_EQ(res_vegetation_pattern(3).size, static_cast<uint32_t>(kVegetationPatternCells));
}

// A race plants its trees at its load: the patterns read from their files go after it and come back
// when next asked for; one made in memory, with no file to read again, stays.
TEST_F(ResourceList, ReleasedPatternsAreReadAgainAndAPatternMadeInMemoryStays) {
  load_list(bundle, resource_list(group_json(1, R"(["tree1", "tree2"])", "g1.dist")), {{12, 40, 0, 1}});
  ASSERT_EQ(res_vegetation_pattern(1).size, static_cast<uint32_t>(kVegetationPatternCells));
  ASSERT_EQ(res_vegetation_pattern(2).size, static_cast<uint32_t>(kVegetationPatternCells));
  // Slot 2 is the group with id 3. Blanking its file name marks it as having nothing to read
  // again, and filling it from an empty buffer gives a full pattern without trees.
  VegetationGroup& in_memory = vegetation_groups[2];
  in_memory.distribution_file[0] = '\0';
  res_fill_vegetation_pattern(&in_memory, ByteBuffer(), "memory");

  res_release_vegetation_patterns();
  EXPECT_TRUE(vegetation_groups[0].pattern.empty());
  EXPECT_TRUE(vegetation_groups[1].pattern.empty());
  EXPECT_EQ(in_memory.pattern.size, static_cast<uint32_t>(kVegetationPatternCells));

  ASSERT_EQ(res_vegetation_pattern(1).size, static_cast<uint32_t>(kVegetationPatternCells));
  // Raw (12, 40) lands in cell 1200 again, now from the second reading of g1.dist.
  EXPECT_EQ(vegetation_groups[0].pattern[1200].object_index, 1);
  EXPECT_FLOAT_EQ(vegetation_groups[0].pattern[1200].x(), 1.2f);
}

TEST_F(ResourceList, NoAreaSizesOffersNone) {
  // Covers an empty "area_sizes" array and, for the null entry, a list with neither "area_sizes"
  // nor "vegetation_groups". The casts give both entries one type, which the braced list needs.
  for (const char* sizes : {static_cast<const char*>("[]"), static_cast<const char*>(nullptr)}) {
    std::string list =
        sizes ? resource_list(group_json(1, "[]", "g1.dist"), sizes) : std::string("{") + kDescs + "}";
    load_list(bundle, list);
    EXPECT_TRUE(area_widths.empty());
    EXPECT_TRUE(area_heights.empty());
    EXPECT_FALSE(res_is_area_size_offered(1, 1));
  }
}

// Each row breaks one limit by the smallest step: 26 names against 25, a name of 6 characters
// against 5, ids 0 and 4 around the range 1 to 3. An id of 2 collides with the second group that
// resource_list adds. For positions, cells are 4 world units wide: raw 48000 is 4800.0, which is
// column 1200, and raw 12000 is 1200.0, which is row 300, each one past the last.
TEST(ResourceListDeathTest, GroupLimitsAreRefusedWithAMessage) {
  std::string names_26 = "[";
  for (int i = 0; i < 26; ++i) names_26 += std::string(i ? ", " : "") + "\"t" + std::to_string(i) + "\"";
  names_26 += "]";
  const struct {
    const char* what;
    std::string first_group;
    std::vector<Record> records;
    const char* message;
  } rows[] = {
      // group ids
      {"id 0", group_json(0, "[]", "g1.dist"), {}, "must be a group id from 1 to 3"},
      {"id 4", group_json(4, "[]", "g1.dist"), {}, "must be a group id from 1 to 3"},
      {"id twice", group_json(2, "[]", "g1.dist"), {}, "names a group given before"},
      // names
      {"26 names", group_json(1, names_26, "g1.dist"), {}, "has more than 25 names"},
      {"long name", group_json(1, R"(["trees1"])", "g1.dist"), {}, "longer than 5 characters"},
      // records outside the pattern or naming an object the group lacks
      {"column 1200",
       group_json(1, R"(["tree1"])", "g1.dist"),
       {{48000, 0, 0, 0}},
       "outside the vegetation pattern"},
      {"row 300",
       group_json(1, R"(["tree1"])", "g1.dist"),
       {{0, 12000, 0, 0}},
       "outside the vegetation pattern"},
      {"object 1 of 1",
       group_json(1, R"(["tree1"])", "g1.dist"),
       {{0, 0, 0, 1}},
       "names object 1 of a group with 1"},
  };
  TempBundle bundle;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The statement needs both calls: loading does not open the distribution files, so the rows
    // with bad records stop only when the pattern is requested.
    EXPECT_DEATH(
        {
          load_list(bundle, resource_list(row.first_group), row.records);
          res_vegetation_pattern(1);
        },
        row.message);
  }
  // These lists hold only "area_sizes", so the size checks must be reached without the other keys.
  EXPECT_DEATH(load_list(bundle, R"({"area_sizes": [[1, -2]]})"), "must hold two positive sizes");
  EXPECT_DEATH(load_list(bundle, R"({"area_sizes": [[13, 1]]})"), "is wider than the vegetation pattern");
}

// Ten bytes are one whole record and 3 bytes over. The buffer is passed without deflating, since
// res_fill_vegetation_pattern takes records already unpacked, unlike the .dist files.
TEST(ResourceListDeathTest, CutRecordIsRefused) {
  VegetationGroup group = {};
  uint8_t bytes[10] = {};
  EXPECT_DEATH(res_fill_vegetation_pattern(&group, byte_buffer_from_bytes(bytes, 10), "cut.dist"),
               "cut.dist: 10 bytes are not whole records of 7 bytes");
}

}  // namespace
