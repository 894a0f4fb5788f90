/*
 * Tests how loading a theme prepares vegetation shadows: for each tree and each of ten headings, a
 * texture rectangle from a sprite atlas and a ground rectangle from the tree's meshes. The fixture
 * builds the theme and atlas as JSON and writes small meshes to a temporary bundle; load() then
 * writes both JSON files and loads the theme. A test that wants other input must therefore change
 * theme_ or atlas_ before it calls load().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/mesh/mesh.h"
#include "common/resources/daytime_config.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/mesh_file.h"
#include "common/resources/theme.h"
#include "tests/support/temp_bundle.h"
#include "tests/support/theme_fixture.h"

namespace {

using nlohmann::json;

// A theme with three trees whose day has vegetation shadows, in a temporary bundle.
class VegetationShadows : public testing::Test {
 protected:
  void SetUp() override {
    theme_ = json::parse(std::ifstream(DUSTREK_FIXTURES_DIR "/theme/minimal.json"));
    // The bundle never gets unused.mlz: only the first entry of a tree's mesh list counts for its
    // shadow.
    theme_["tree_objects"] = json::array({
        {{"name", "t0"}, {"mesh_foliage", "f0.mlz"}},
        {{"name", "t1"}, {"mesh_foliage", "f1.mlz"}, {"mesh", json::array({"trunk1.mlz", "unused.mlz"})}},
        {{"name", "t2"}, {"mesh_foliage", "empty.mlz"}},
    });
    json& day = theme_["daytime"]["day"];
    // At 45 degrees a point's shadow shifts by exactly its height, which keeps the expected
    // rectangles easy to work out.
    day["light_vertical_angle"] = 45;
    day["veg_shadows_texture"] = "shadows.png|L";
    day["veg_shadows_uv"] = "atlas.json";
    // Without the texture the atlas is not read.
    theme_["daytime"]["dusk"]["veg_shadows_uv"] = "absent.json";

    // Sprite (t, k) at x = 10 k, y = 20 t, 10 by 20 pixels.
    atlas_ = {{"width", 200}, {"height", 100}, {"nodes", json::object()}};
    for (int t = 0; t < 3; ++t) {
      for (int k = 0; k < 10; ++k) {
        atlas_["nodes"]["t" + std::to_string(t) + "_shadow" + std::to_string(k) + ".png"] = {10 * k, 20 * t,
                                                                                             10, 20};
      }
    }
    write_mesh("f0.mlz", {{1, 0, 1}});
    write_mesh("f1.mlz", {{0, 0, 0}, {0, 0, 2}});
    write_mesh("trunk1.mlz", {{3, 0, 0}});
    write_mesh("empty.mlz", {});
  }
  // Sets positions only, with the third component as the height. An empty list still writes a
  // valid file, a mesh without vertices.
  void write_mesh(const char* name, const std::vector<std::array<float, 3>>& positions) {
    Mesh* mesh = mesh_create();
    mesh_alloc_vertices(mesh, static_cast<int32_t>(positions.size()));
    for (size_t i = 0; i < positions.size(); ++i) {
      for (int axis = 0; axis < 3; ++axis) mesh->vertices[i].position[axis] = positions[i][axis];
    }
    ByteBuffer packed = mesh_file_pack(*mesh);
    // Must come after packing, which reads the mesh's vertices.
    mesh_destroy(mesh);
    bundle_.write(name, packed);
  }

  ThemePtr load() {
    bundle_.write("theme.json", theme_.dump());
    bundle_.write("atlas.json", atlas_.dump());
    return ThemePtr(res_load_theme("theme.json"));
  }

  TempBundle bundle_;
  json theme_;
  json atlas_;
};

void expect_rect(const GroundRect& rect, float x0, float y0, float x1, float y1, const char* what) {
  EXPECT_NEAR(rect.x0, x0, 1e-5f) << what;
  EXPECT_NEAR(rect.y0, y0, 1e-5f) << what;
  EXPECT_NEAR(rect.x1, x1, 1e-5f) << what;
  EXPECT_NEAR(rect.y1, y1, 1e-5f) << what;
}

TEST_F(VegetationShadows, AtlasRectanglesPerTreeAndHeadingBin) {
  ThemePtr theme = load();
  const DaytimeConfig& day = theme->daytime_configs[0];
  EXPECT_STREQ(day.veg_shadows_texture, "shadows.png|L");
  ASSERT_EQ(day.veg_shadow_uvs.size, 30u);
  // Entries run tree by tree, ten headings each, so tree 1 at heading 0 is entry 10. Its sprite at
  // pixel (0, 20), 10 by 20, in an atlas of 200 by 100 gives u 0 to 0.05 and v 0.2 to 0.4.
  const TextureRect& t1_bin0 = day.veg_shadow_uvs[10];
  EXPECT_FLOAT_EQ(t1_bin0.u0, 0.0f);
  EXPECT_FLOAT_EQ(t1_bin0.v0, 0.2f);
  EXPECT_FLOAT_EQ(t1_bin0.u1, 0.05f);
  EXPECT_FLOAT_EQ(t1_bin0.v1, 0.4f);
  const TextureRect& t2_bin9 = day.veg_shadow_uvs[29];
  EXPECT_FLOAT_EQ(t2_bin9.u0, 0.45f);
  EXPECT_FLOAT_EQ(t2_bin9.v1, 0.6f);

  const DaytimeConfig& dusk = theme->daytime_configs[1];
  EXPECT_STREQ(dusk.veg_shadows_texture, "");
  EXPECT_TRUE(dusk.veg_shadow_uvs.empty());
  EXPECT_TRUE(dusk.veg_shadow_rects.empty());
}

TEST_F(VegetationShadows, GroundRectanglesFollowTheSunAndHeading) {
  ThemePtr theme = load();
  const MicroVector<GroundRect>& rects = theme->daytime_configs[0].veg_shadow_rects;
  ASSERT_EQ(rects.size, 30u);
  // A point 1 high under a sun at 45 degrees falls 1 behind its foot.
  expect_rect(rects[0], 0, 0, 0, 0, "t0 heading 0");
  // Bins are 36 degrees apart, and the tree turns before the shadow is cast: half a turn takes the
  // vertex from x 1 to -1, then its height of 1 shifts it to -2.
  expect_rect(rects[5], -2, 0, -2, 0, "t0 heading 180");
  expect_rect(rects[2], std::cos(1.2566371f) - 1, std::sin(1.2566371f), std::cos(1.2566371f) - 1,
              std::sin(1.2566371f), "t0 heading 72");
  // The foliage and the first mesh together.
  expect_rect(rects[10], -2, 0, 3, 0, "t1 heading 0");
  // A foliage mesh without vertices and no mesh: an empty rectangle.
  const float far = std::numeric_limits<float>::max();
  for (uint32_t bin = 20; bin < 30; ++bin) {
    // The bounds stay inverted, minimum above maximum, as they are before a first point has
    // narrowed them.
    EXPECT_EQ(rects[bin].x0, far);
    EXPECT_EQ(rects[bin].y0, far);
    EXPECT_EQ(rects[bin].x1, -far);
    EXPECT_EQ(rects[bin].y1, -far);
  }
  // The meshes were read for the shadows only.
  EXPECT_EQ(mesh_cache.count, 0u);
}

TEST_F(VegetationShadows, BrokenAtlasDataStops) {
  atlas_["nodes"].erase("t2_shadow9.png");
  EXPECT_DEATH(load(), "atlas\\.json: \"nodes\\.t2_shadow9\\.png\" is missing");
  // The damage adds up: the sprite is still missing here, so this message shows that the size is
  // checked before the sprites. Each load() dies in a child process, while these edits are made in
  // the test itself and last.
  atlas_["width"] = 0;
  EXPECT_DEATH(load(), "atlas\\.json: \"width\" must be above 0");
  theme_["daytime"]["day"].erase("veg_shadows_uv");
  EXPECT_DEATH(load(), "theme\\.json: \"daytime\\.day\\.veg_shadows_uv\" is missing");
}

}  // namespace
