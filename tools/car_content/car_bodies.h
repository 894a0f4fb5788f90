#pragma once

#include <string_view>

#include "tools/car_content/car_mesh.h"
#include "tools/mlzpack/mesh_source.h"

// The fleet's car bodies: low-poly rally cars lofted from a side profile and a plan, on one of two
// platforms (wheel places, wheel radius and collision hull, which the race's physics reads). In body
// coordinates: x to the right, y forward, z up from the ground the car rests on.

struct Platform {
  float front_x, front_y;  // the right front wheel's centre (the left one mirrored)
  float rear_x, rear_y;
  float wheel_radius;
};
extern const Platform kPlatforms[2];

enum class Cabin { Closed, Pickup, Open };
enum class Spoiler { None, Lip, Wing };

struct BodyStyle {
  std::string_view name;  // the model files are "car_<name>_body.mlz" and so on
  int platform;
  Cabin cabin;
  float front_y, rear_y;  // the body's ends
  float half_width;
  float flare;                                      // extra half width over the wheels
  float ride;                                       // the sills' height above the ground
  float belt;                                       // the waist line
  float nose, tail;                                 // heights of the front and rear ends
  float cowl_y, roof_front_y, roof_rear_y, back_y;  // the glasshouse along y (Open: the cockpit)
  float b_pillar_y;                                 // 0: one side window (coupé)
  float roof, roof_half_width;
  Spoiler spoiler;
  bool mudflaps;
  float tyre_width;
  int spokes;  // of the painted rim
};
extern const BodyStyle kBodyStyles[];
extern const int kBodyStyleCount;

const BodyStyle* find_body_style(std::string_view name);

// A lamp pair's place in body coordinates (x of the right lamp; the left one mirrored).
struct LampPlace {
  float x, y, z;
};

// Whether the lamps sit on the body's ends (front at the nose, rear at the tail, within its
// width and height); the reason in *why when not.
bool lamps_fit(const BodyStyle& style, const LampPlace& front, const LampPlace& rear, const char** why);

struct CarModels {
  MeshSource body, windows, lamps, wheel, shadow, wheel_shadow;
};
// Every model of the body, lamps at the given places. The wheel stands on its own axle (x) with its
// face at +x; the race turns it for the left side.
CarModels build_car_models(const BodyStyle& style, const LampPlace& front, const LampPlace& rear);

// The collision hull of a platform: the boxes the race's physics collides, below the wheels' hard
// points.
MeshSource build_platform_hull(int platform);

// The box the body's paint picture is projected from.
PaintProjection paint_projection(const BodyStyle& style);

// The front and rear wheels' arch centres and the door's middle along y, for the painter.
struct BodyLandmarks {
  float front_wheel_y, rear_wheel_y, arch_radius;
  float door_y;
};
BodyLandmarks body_landmarks(const BodyStyle& style);
