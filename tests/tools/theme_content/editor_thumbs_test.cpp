// The thumbnail cameras of the bundle's "editor-thumbs.json": the editor pictures each object through
// its entry (55-degree perspective, view = translate(0, 0, -distance) x rotate(rot) x
// translate(offset)), so every model must fit the square picture, a pile of copies side by side
// included, fill most of it, centred, and stand upright in it. The editor stops on an object of the
// picker groups without an entry and keys its map with at most 47 characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "common/mesh/mesh.h"
#include "common/resources/mesh_cache.h"
#include "tests/support/bundle_files.h"
#include "tests/support/theme_fixture.h"

namespace {

struct Camera {
  float distance;
  float offset[3];
  float rot[4];  // x, y, z, w
};

// The point in normalised picture coordinates (x, y in -1 to 1 when inside).
void project(const Camera& camera, const float p[3], float* x, float* y) {
  const float v[3] = {p[0] + camera.offset[0], p[1] + camera.offset[1], p[2] + camera.offset[2]};
  const float qx = camera.rot[0], qy = camera.rot[1], qz = camera.rot[2], qw = camera.rot[3];
  const float r[3] = {
      (1 - 2 * (qy * qy + qz * qz)) * v[0] + 2 * (qx * qy - qw * qz) * v[1] + 2 * (qx * qz + qw * qy) * v[2],
      2 * (qx * qy + qw * qz) * v[0] + (1 - 2 * (qx * qx + qz * qz)) * v[1] + 2 * (qy * qz - qw * qx) * v[2],
      2 * (qx * qz - qw * qy) * v[0] + 2 * (qy * qz + qw * qx) * v[1] + (1 - 2 * (qx * qx + qy * qy)) * v[2]};
  const float depth = camera.distance - r[2];  // in front of the eye along -z
  const float f = 1.0f / std::tan(27.5f * 3.14159265f / 180.0f);
  *x = f * r[0] / depth;
  *y = f * r[1] / depth;
}

// The largest pile of each picker object's model over the bundle's themes.
std::map<std::string, int> model_piles() {
  std::map<std::string, int> piles;
  const nlohmann::json resources = test_read_bundle_json("resources.json");
  for (const auto& file : resources.at("themes")) {
    const nlohmann::json theme = test_read_bundle_json(file.get<std::string>());
    for (const char* group : {"house_objects", "misc_objects", "sign_objects", "car_objects"}) {
      for (const auto& object : theme.value(group, nlohmann::json::array())) {
        const auto& mesh = object.at("mesh");
        const std::string name = mesh.is_array() ? mesh.at(0).get<std::string>() : mesh.get<std::string>();
        piles[name] = std::max(piles[name], object.value("pile", 1));
      }
    }
  }
  return piles;
}

bool finite_number(const nlohmann::json& value) {
  return value.is_number() && std::isfinite(value.get<double>());
}

// The form the editor reads: per model name "distance", "lightrot", "offset" (3) and "rot" (4, a
// unit quaternion), all finite.
TEST(EditorThumbs, EveryEntryHasTheEditorsForm) {
  const nlohmann::json thumbs = test_read_bundle_json("editor-thumbs.json");
  ASSERT_TRUE(thumbs.is_object());
  for (const auto& [name, entry] : thumbs.items()) {
    SCOPED_TRACE(name);
    EXPECT_LE(name.size(), 47u);
    EXPECT_TRUE(name.ends_with(".mlz"));
    ASSERT_TRUE(entry.is_object());
    EXPECT_TRUE(finite_number(entry.value("distance", nlohmann::json())));
    EXPECT_GT(entry.value("distance", 0.0), 0.1) << "beyond the near plane";
    EXPECT_TRUE(finite_number(entry.value("lightrot", nlohmann::json())));
    for (const auto& [key, size] : {std::pair{"offset", 3u}, std::pair{"rot", 4u}}) {
      const nlohmann::json numbers = entry.value(key, nlohmann::json());
      ASSERT_TRUE(numbers.is_array() && numbers.size() == size) << key;
      for (const nlohmann::json& number : numbers) EXPECT_TRUE(finite_number(number)) << key;
    }
    double norm = 0;
    for (const nlohmann::json& number : entry["rot"]) norm += number.get<double>() * number.get<double>();
    EXPECT_NEAR(norm, 1.0, 1e-4);
  }
}

TEST(EditorThumbs, EveryPickerObjectOfEveryThemeHasAnEntry) {
  const nlohmann::json thumbs = test_read_bundle_json("editor-thumbs.json");
  const std::map<std::string, int> piles = model_piles();
  ASSERT_GT(piles.size(), 30u);
  for (const auto& [name, pile] : piles) EXPECT_TRUE(thumbs.contains(name)) << name;
}

TEST(EditorThumbs, EveryModelFitsFillsAndStandsInItsPicture) {
  const nlohmann::json thumbs = test_read_bundle_json("editor-thumbs.json");
  const std::map<std::string, int> piles = model_piles();
  ASSERT_GT(thumbs.size(), 30u);
  ScopedBundle bundle(DUSTREK_TEST_BUNDLE_DIR);
  for (const auto& [name, entry] : thumbs.items()) {
    SCOPED_TRACE(name);
    Camera camera{entry.at("distance").get<float>(), {}, {}};
    for (int k = 0; k < 3; ++k) camera.offset[k] = entry.at("offset").at(k).get<float>();
    for (int k = 0; k < 4; ++k) camera.rot[k] = entry.at("rot").at(k).get<float>();

    const Mesh* mesh = res_get_mesh(name.c_str(), false);
    ASSERT_GT(mesh->vertex_count, 0);
    const int pile = piles.count(name) ? piles.at(name) : 1;
    float low[2] = {1e9f, 1e9f}, high[2] = {-1e9f, -1e9f};
    for (int copy = 1; copy <= pile; ++copy) {
      const float shift = (mesh->z_max - mesh->z_min) * static_cast<float>(copy - 1) - 2 * mesh->z_min;
      for (int32_t i = 0; i < mesh->vertex_count; ++i) {
        const float* v = mesh->vertices[i].position;
        const float moved[3] = {v[0] + shift, v[1], v[2]};
        float p[2];
        project(camera, moved, &p[0], &p[1]);
        for (int k = 0; k < 2; ++k) {
          low[k] = std::min(low[k], p[k]);
          high[k] = std::max(high[k], p[k]);
        }
      }
    }
    EXPECT_GE(low[0], -1.0f);
    EXPECT_GE(low[1], -1.0f);
    EXPECT_LE(high[0], 1.0f);
    EXPECT_LE(high[1], 1.0f);
    EXPECT_GT(std::max(high[0] - low[0], high[1] - low[1]), 1.5f) << "fills most of the picture";
    EXPECT_NEAR(low[0] + high[0], 0.0f, 0.1f) << "centred across";
    EXPECT_NEAR(low[1] + high[1], 0.0f, 0.1f) << "centred upright";
    // Upright: the top of the model's middle shows above its foot.
    const float foot[3] = {-camera.offset[0], -camera.offset[1], mesh->z_min};
    const float top[3] = {-camera.offset[0], -camera.offset[1], mesh->z_max};
    float foot_x, foot_y, top_x, top_y;
    project(camera, foot, &foot_x, &foot_y);
    project(camera, top, &top_x, &top_y);
    EXPECT_GT(top_y, foot_y);
  }
  res_release_all_meshes();
}

}  // namespace
