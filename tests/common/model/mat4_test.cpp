#include "common/model/mat4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expect_mat_near(const Mat4& actual, const Mat4& expected, float tolerance, const char* what) {
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << what << ", element " << i;
  }
}

// Rotation by angle about z, then translation (tx, ty, tz).
Mat4 rotate_z_translate(float angle, float tx, float ty, float tz) {
  float c = std::cos(angle), s = std::sin(angle);
  return Mat4{{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1}};
}

const Mat4 kTranslate{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}};
const Mat4 kScale{{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}};
// Every element distinct and no structure, so a transposed or swapped index shows.
const Mat4 kGeneral{{2, 1, 0, 3, -1, 4, 2, 0, 0, 1, 5, 1, 3, 0, -2, 6}};

TEST(Mat4, Multiply) {
  struct Case {
    const char* what;
    Mat4 a, b, expected;
  };
  const Case cases[] = {
      {"identity on the left", mat4_identity(), kGeneral, kGeneral},
      {"identity on the right", kGeneral, mat4_identity(), kGeneral},
      // b applies first: scale, then move
      {"translate x scale", kTranslate, kScale, Mat4{{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1}}},
      // move first, then the move is scaled too
      {"scale x translate", kScale, kTranslate, Mat4{{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 18, 28, 1}}},
      // column j of the result is a's columns weighted by b's column j
      {"general x translate", kGeneral, kTranslate,
       Mat4{{2, 1, 0, 3, -1, 4, 2, 0, 0, 1, 5, 1, 10 - 6 + 3, 5 + 24 + 7, 12 + 35 - 2, 15 + 7 + 6}}},
  };
  for (const Case& c : cases) expect_mat_near(mat4_multiply(c.a, c.b), c.expected, 0, c.what);
}

TEST(Mat4, InvertRotationAndTranslation) {
  // The inverse is the transposed rotation with the back-rotated, negated translation.
  const float angle = 0.6f;
  Mat4 m = rotate_z_translate(angle, 3, -4, 2);
  float c = std::cos(angle), s = std::sin(angle);
  Mat4 expected{{c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, -(c * 3 + s * -4), -(-s * 3 + c * -4), -2, 1}};
  expect_mat_near(mat4_invert(m), expected, 1e-5f, "rotation and translation");
}

TEST(Mat4, InvertGeneralMatrix) {
  Mat4 inverse = mat4_invert(kGeneral);
  expect_mat_near(mat4_multiply(kGeneral, inverse), mat4_identity(), 1e-5f, "m x inverse");
  expect_mat_near(mat4_multiply(inverse, kGeneral), mat4_identity(), 1e-5f, "inverse x m");
  expect_mat_near(mat4_invert(kScale), Mat4{{0.5f, 0, 0, 0, 0, 1 / 3.0f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1}},
                  1e-7f, "scale");
}

TEST(Mat4, InvertingASingularMatrixGivesTheIdentity) {
  const Mat4 singular[] = {
      Mat4{},                                                  // all zero
      Mat4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 4, 5, 6, 1}},  // flattened z
      Mat4{{1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 3, 0, 1, 2}},  // two proportional columns
  };
  for (const Mat4& m : singular) expect_mat_near(mat4_invert(m), mat4_identity(), 0, "singular");
}

}  // namespace
