/*
 * Compares the garage's plain calculations with numbers worked out beforehand: the projection, the
 * placing of props, the prop table, the camera's target height and the fading of flares. Nothing
 * is drawn and no scene is built, so these tests need neither a GL context nor loaded resources.
 * Matrices are arrays of 16 floats in column-major order, with the translation at 12 to 14.
 */
#include <gtest/gtest.h>

#include "common/garage/garage_scene.h"
#include "tests/support/scoped_device.h"

namespace {

TEST(GarageArithmetic, TheProjectionHasAFieldOf52AndAHalfDegreesFromNearPoint2ToFar20) {
  const struct {
    float width, height, m0;
  } rows[] = {
      {1280, 720, 1.1406372f},  // 16:9
      {1024, 768, 1.5208496f},  // 4:3
  };
  for (const auto& row : rows) {
    float m[16];
    garage_projection(row.width, row.height, m);
    const float expected[16] = {row.m0, 0, 0,          0,  0, 2.0277994f, 0,           0,
                                0,      0, -1.020202f, -1, 0, 0,          -0.4040404f, 0};
    for (int i = 0; i < 16; ++i)
      EXPECT_NEAR(m[i], expected[i], 1e-6f) << row.width << "x" << row.height << " m" << i;
  }
}

// Row 16 is turned about z alone, while row 66 has a tilted matrix that would come out differently
// if the turns were applied in another order.
TEST(GarageArithmetic, PropMatricesPlaceThePropsLoweredToTheFloorAndTurnedXThenYThenZ) {
  // Hand-computed T(x, y, z - 0.1421) Rx Ry Rz, column-major.
  const struct {
    int row;
    float matrix[16];
  } rows[] = {
      {16,
       {-0.266928f, -0.963717f, 0, 0, 0.963717f, -0.266928f, 0, 0, 0, 0, 1, 0, -2.085f, -6.825f, 0.6589f, 1}},
      {66,
       {0.000204f, 0.306575f, 0.951846f, 0, 0, -0.951847f, 0.306575f, 0, 1, -0.000063f, -0.000194f, 0,
        -6.698f, -4.014f, 1.5939f, 1}},
  };
  for (const auto& row : rows) {
    float m[16];
    garage_prop_matrix(garage_props_table[row.row], m);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], row.matrix[i], 2e-6f) << "row " << row.row << " m" << i;
  }
}

// Props are looked up by row number, so a row inserted or removed in the table shifts those after
// it and fails here.
TEST(GarageArithmetic, TheTableHoldsThePropsItNamesAtTheirRows) {
  const struct {
    int row;
    const char* texture;
    const char* mesh;
    float brightness;
  } rows[] = {
      {0, "garage_floor.plz|L", "garage_floor.mlz", 0.8f},
      {1, "garage_lifter.plz|L", "garage_lifter.mlz", 0.75f},
      {2, "garage_stairs.plz|L", "garage_stairs.mlz", 0.25f},
      {6, "garage_wall_side.plz|L", "garage_wall_side2.mlz", 0.45f},
      {9, "garage_cables.plz|L", "garage_cables.mlz", 1.0f},
      {10, "garage_table.plz|L", "garage_table.mlz", 0.3f},
      {16, "garage_monitor.plz|L", "garage_monitor.mlz", 1.0f},
      {52, "tyres1.plz", "garage_tyres.mlz", 0.7f},
      {66, "garage_tin.plz|L", "garage_tin.mlz", 0.6f},
      {83, "garage_audio.plz|L", "garage_audio.mlz", 0.59f},
  };
  for (const auto& row : rows) {
    const GaragePropRow& prop = garage_props_table[row.row];
    EXPECT_STREQ(prop.texture, row.texture) << row.row;
    EXPECT_STREQ(prop.mesh, row.mesh) << row.row;
    EXPECT_FLOAT_EQ(prop.brightness, row.brightness) << row.row;
  }
  // Everything stands within about 7 m of the car.
  for (const GaragePropRow& prop : garage_props_table) {
    EXPECT_LE(std::abs(prop.x), 7.25f) << prop.mesh;
    EXPECT_LE(std::abs(prop.y), 7.25f) << prop.mesh;
  }
}

TEST(GarageArithmetic, TheCameraLooksAtPoint45OnPhonesAndPoint4OnTablets) {
  const struct {
    const char* model;
    float height;
  } rows[] = {{"iPhone10,1", 0.45f}, {"iPhone4,1", 0.45f}, {"iPad6,3", 0.4f}, {"iPad3,1", 0.4f}};
  for (const auto& row : rows) {
    // The height function takes no argument and depends on the device in force, which lasts until
    // the end of this pass of the loop.
    ScopedDevice device(row.model);
    EXPECT_FLOAT_EQ(garage_target_height(), row.height) << row.model;
  }
}

TEST(GarageArithmetic, AFlareFadesInFrom30To56DegreesAndOutFrom124To150) {
  constexpr float kDegree = 3.14159265f / 180;
  // A point of the car's frame straight ahead of its origin (azimuth 0): a is the camera's azimuth.
  const float ahead[3] = {1, 0, 0.5f};
  // The ramps are 26 degrees wide: at 43 degrees (43 - 30) / 26 = 0.5, and at 137 degrees (150 -
  // 137) / 26 = 0.5.
  const struct {
    float degrees, intensity;
  } rows[] = {{30, 0},     {43, 0.5f}, {56, 1},  {90, 1},  {124, 1},
              {137, 0.5f}, {150, 0},   {-90, 0}, {170, 0}, {20, 0}};
  for (const auto& row : rows) {
    EXPECT_NEAR(garage_flare_intensity(row.degrees * kDegree, ahead), row.intensity, 2e-3f) << row.degrees;
  }
  // The mirrored flare of a lamp at azimuth 71.5 degrees stands at 108.5: the same camera sees them
  // at their own angles.
  const float lamp[3] = {0.62f, 1.85f, 0.5f}, mirrored[3] = {-0.62f, 1.85f, 0.5f};
  // The camera stands 43 degrees past the lamp, halfway up its ramp, but only 114.47 - 108.53 =
  // 5.94 degrees past the mirrored one, which is still dark.
  const float camera = (71.47f + 43) * kDegree;
  EXPECT_NEAR(garage_flare_intensity(camera, lamp), 0.5f, 3e-3f);
  EXPECT_NEAR(garage_flare_intensity(camera, mirrored), 0.0f, 1e-6f);
  EXPECT_NEAR(garage_flare_intensity((108.53f + 90) * kDegree, mirrored), 1.0f, 1e-6f);
}

}  // namespace
