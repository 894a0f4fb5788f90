// The car content tool's bodies: what the race reads of their models (the wheel's radius and width,
// the shadow shapes closed for stencil volumes, the glass over the body), and the lamps it refuses.
#include "tools/car_content/car_bodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "common/mesh/mesh.h"
#include "common/mesh/shadow_volume.h"
#include "tools/car_content/car_paints.h"

namespace {

// Lamps on the body's ends, as the fleet places them.
std::pair<LampPlace, LampPlace> lamps_of(const BodyStyle& s) {
  // The x, y and z here follow the style's own sizes: 0.24 in from the flank, right at the body's
  // end, and just under the height of the nose or tail.
  return {{s.half_width - 0.24f, s.front_y, s.nose - 0.1f}, {s.half_width - 0.24f, s.rear_y, s.tail - 0.13f}};
}

// Every edge of a closed shape is shared by exactly two of its triangles, run once each way.
bool closed(const MeshSource& source) {
  // The edge numbers and run directions are read from the built mesh, so the source has to build
  // with a shadow caster.
  Mesh* mesh = mesh_source_build(source);
  const ShadowCaster* caster = mesh->shadow_caster;
  std::map<int, std::pair<int, int>> uses;  // edge -> (runs along, runs against)
  for (int32_t t = 0; t < caster->triangle_count; ++t) {
    for (int e = 0; e < 3; ++e) {
      // A new edge starts at {0, 0}, so its first use needs no separate case.
      auto& use = uses[caster->triangles[t].edges[e]];
      (caster->triangles[t].flips[e] ? use.second : use.first) += 1;
    }
  }
  // Comparing the counts catches edges that the caster lists but no triangle uses, which the pair
  // check alone would miss.
  const bool all_paired = static_cast<int32_t>(uses.size()) == caster->edge_count &&
                          std::all_of(uses.begin(), uses.end(), [](const auto& u) {
                            // An open border edge reads {1, 0} and two triangles running the same
                            // way read {2, 0}; both fail.
                            return u.second.first == 1 && u.second.second == 1;
                          });
  mesh_destroy(mesh);
  return all_paired;
}

TEST(CarBodies, EveryBodyGivesTheRaceWheelsOfItsPlatformAndClosedShadows) {
  ASSERT_GE(kBodyStyleCount, 5);
  for (int i = 0; i < kBodyStyleCount; ++i) {
    const BodyStyle& style = kBodyStyles[i];
    SCOPED_TRACE(std::string(style.name));
    const auto [front, rear] = lamps_of(style);
    const char* why = nullptr;
    // An assertion ends the whole test, so a style whose lamps do not fit is never built, and the
    // styles after it go unchecked.
    ASSERT_TRUE(lamps_fit(style, front, rear, &why)) << why;
    const CarModels models = build_car_models(style, front, rear);

    Mesh* wheel = mesh_source_build(models.wheel);
    // The wheel is modelled around its own centre, so its highest point is its radius.
    EXPECT_FLOAT_EQ(wheel->z_max, kPlatforms[style.platform].wheel_radius) << "the race's wheel radius";
    // The width is a difference of two bounds and may carry a rounding error, hence the tolerance.
    EXPECT_NEAR(wheel->bounds_2d[2] - wheel->bounds_2d[0], style.tyre_width, 1e-5f)
        << "the skid marks' width";
    mesh_destroy(wheel);

    EXPECT_TRUE(closed(models.shadow)) << "body shadow";
    EXPECT_TRUE(closed(models.wheel_shadow)) << "wheel shadow";
    EXPECT_FALSE(models.windows.indices.empty()) << "glass";
    // Each lamp is a quad of two triangles, so four lamps take 24 indices, although only two
    // places were given.
    EXPECT_EQ(models.lamps.indices.size(), 4u * 6u) << "two head and two tail lamps";
    for (const MeshVertex& v : models.body.vertices) {
      EXPECT_GE(v.position[2], 0.0f) << "nothing below the ground";
      EXPECT_LE(v.position[1], style.front_y + 0.15f) << "bumper";
      EXPECT_GE(v.position[1], style.rear_y - 0.15f) << "bumper or spoiler";
    }
  }
}

TEST(CarBodies, LampsOffTheBodysEndsAreRefused) {
  const BodyStyle& style = *find_body_style("saloon");
  const auto [front, rear] = lamps_of(style);
  // Each case moves a single coordinate of one lamp and keeps the rest as lamps_of gives them, so
  // the refusal can be traced to that coordinate.
  struct Case {
    const char* what;
    LampPlace front, rear;
  } cases[] = {
      {"head lamps behind the nose", {front.x, front.y - 0.5f, front.z}, rear},
      {"tail lamps ahead of the tail", front, {rear.x, rear.y + 0.3f, rear.z}},
      {"head lamps beyond the flank", {style.half_width, front.y, front.z}, rear},
      {"tail lamps on the ground", front, {rear.x, rear.y, 0.05f}},
      {"head lamps over the bonnet", {front.x, front.y, style.nose + 0.3f}, rear},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that a reason left by the case before cannot pass the check.
    const char* why = nullptr;
    EXPECT_FALSE(lamps_fit(style, c.front, c.rear, &why)) << c.what;
    EXPECT_NE(why, nullptr) << c.what;
  }
}

TEST(CarPaints, EveryCarHasThreeLooksAndAnUnknownPaintHasNone) {
  int number = 0;
  for (int i = 0; i < kCarPaintsCount; ++i) {
    const CarPaints& car = kCarPaints[i];
    for (const char* paint : {"default", "works", "classic"})
      EXPECT_NE(find_paint_look(car.car_key, paint, &number), nullptr) << car.car_key << " " << paint;
    // All three lookups write to the same variable, so this checks the number left by the last
    // one.
    EXPECT_EQ(number, car.number);
  }
  // The first lookup misses on the paint's name, the second on the car's key.
  EXPECT_EQ(find_paint_look("T1C1", "gold", &number), nullptr);
  EXPECT_EQ(find_paint_look("X9", "default", &number), nullptr);
}

}  // namespace
