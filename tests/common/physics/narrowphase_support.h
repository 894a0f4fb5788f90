#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <random>

#include "common/physics/convex_distance.h"
#include "common/physics/convex_shapes.h"
#include "common/physics/simplex_solver.h"

// Keeps the contacts a detector reports, in a fixed array so that recording allocates nothing.
class ContactRecorder : public ContactResult {
 public:
  struct Contact {
    Vector3 normal;
    Vector3 point;
    float distance;
  };

  void add_contact_point(const Vector3& normal, const Vector3& point, float distance) override {
    if (count < kCapacity) contacts[count] = {normal, point, distance};
    ++count;
  }

  static constexpr int kCapacity = 16;
  Contact contacts[kCapacity];
  int count = 0;
};

// Makes the shared simplex solver for a test, as the collision configuration does for a world.
class NarrowphaseTest : public ::testing::Test {
 protected:
  void SetUp() override { phys_shared_simplex_solver_create(); }
  void TearDown() override { phys_shared_simplex_solver_destroy(); }
};

inline Transform make_transform(const Vector3& origin, const Vector3& axis = {0.0f, 0.0f, 1.0f},
                                float angle = 0.0f) {
  Transform t;
  t.basis = phys_quaternion_to_basis(phys_quaternion_from_axis_angle(axis, angle));
  t.origin = origin;
  return t;
}

inline ::testing::AssertionResult near3(const Vector3& actual, const Vector3& expected, float tolerance) {
  float error = phys_length(actual - expected);
  if (error <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is " << error << " from ("
         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// GJK with the penetration fallback over one pair; the contact, if any, goes to the recorder.
inline ContactRecorder gjk_contacts(const ConvexShape& a, const Transform& ta, const ConvexShape& b,
                                    const Transform& tb, float maximum_distance_squared = 1e18f) {
  GjkPairDetector detector(&a, &b, true);
  ClosestPointInput input;
  input.transform_a = ta;
  input.transform_b = tb;
  input.maximum_distance_squared = maximum_distance_squared;
  ContactRecorder recorder;
  detector.get_closest_points(input, recorder);
  return recorder;
}

// Random convex shapes of every kind and random poses, for property tests. A shape's or pose's values
// are drawn one by one, last argument first, so that every compiler makes the same cases.
class RandomShapes {
 public:
  explicit RandomShapes(unsigned seed) : rng_(seed) {}

  float uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(rng_); }

  Vector3 point(float extent) {
    return {uniform(-extent, extent), uniform(-extent, extent), uniform(-extent, extent)};
  }

  Transform pose(float extent) {
    Vector3 axis;
    do axis = point(1.0f);
    while (phys_length2(axis) < 0.01f);
    const float angle = uniform(-3.1415927f, 3.1415927f);
    return make_transform(point(extent), axis, angle);
  }

  std::unique_ptr<BoxShape> box() {
    return std::make_unique<BoxShape>(Vector3{uniform(0.2f, 1.5f), uniform(0.2f, 1.5f), uniform(0.2f, 1.5f)});
  }
  std::unique_ptr<CapsuleShape> capsule() {
    const float height = uniform(0.1f, 1.5f);
    return std::make_unique<CapsuleShape>(uniform(0.2f, 1.0f), height);
  }
  std::unique_ptr<CylinderShape> cylinder() {
    float radius = uniform(0.2f, 1.2f);
    return std::make_unique<CylinderShape>(Vector3{radius, radius, uniform(0.2f, 1.2f)});
  }
  std::unique_ptr<ConvexPointShape> cloud() {
    Vector3 points[12];
    for (Vector3& p : points) p = point(1.0f);
    return std::make_unique<ConvexPointShape>(points, 12, static_cast<int>(sizeof(Vector3)));
  }
  std::unique_ptr<TriangleShape> triangle() {
    const Vector3 c = point(1.5f), b = point(1.5f);
    return std::make_unique<TriangleShape>(point(1.5f), b, c);
  }
  // One of the five kinds, chosen by index modulo 5.
  std::unique_ptr<ConvexShape> shape(int kind) {
    switch (kind % 5) {
      case 0:
        return box();
      case 1:
        return capsule();
      case 2:
        return cylinder();
      case 3:
        return cloud();
      default:
        return triangle();
    }
  }

 private:
  std::mt19937 rng_;
};
