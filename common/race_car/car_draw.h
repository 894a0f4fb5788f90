#pragma once

#include <cstdint>

#include "common/mesh/mesh_point.h"
#include "common/microstl/micro_vector.h"
#include "common/physics/linear_math.h"
#include "common/road/road.h"
#include "platform/gl/gl_api.h"

// Drawing a player car between two physics steps: the drawn pose and chase-camera view of the frame
// interpolated from the step's samples, and the body with its windows and lamps, the wheels and the
// lamp flares. Main (GL) thread only.

struct CarPart;
struct Mesh;
struct RaceCar;
struct ShadowCaster;

// Slerp from a to b by t, the short way (b negated when the two point apart); nearly equal
// rotations (1 - cos < 0.001) blend linearly. The result is normalised.
Quaternion race_slerp(const Quaternion& a, const Quaternion& b, float t);

// The car's drawn pose at the step fraction alpha (0: previous samples, 1: current ones): body,
// windows, lamps and wheels, the flare points, the camera's view, eye offset and eye. With shadow,
// the car's shadow meshes at the drawn pose are appended to it.
void car_interpolate_pose(RaceCar* car, MicroVector<Point3>* shadow, float alpha);

// The camera's eye offset, eye and view from the offset o of the eye from the car's drawn position,
// at the camera height the last drawn frame reached.
void race_camera_view_from_offset(RaceCar* car, const Vector3& o);

// Poses a part and rebuilds its model matrix.
void car_place_part(CarPart* part, const Vector3& position, const Quaternion& rotation);

// The windows and lamps take the body's pose and model matrix (parts in CarPartIndex order).
void car_parts_follow_body(CarPart* parts);

// Whether a car at position stands inside the four side planes of the current view, each moved
// outwards by a loose radius of its body mesh.
bool car_in_view(const Vector3& position, const Mesh& body);

// The body with windows and lamps (the lamps unlit at full brightness with the lights texture),
// blended below alpha 1 while still writing depth.
void car_draw_body(const CarPart& body, const CarPart& windows, const CarPart& lights, GLuint lights_texture,
                   float alpha);
void car_draw_wheel(const CarPart& wheel, float alpha);

// The lamp textures and flare of a lamp state (1 none, 2 brake, 3 reverse) in a race state 0 to 4;
// flare 0: none.
struct CarLamps {
  GLuint lights_texture;
  GLuint flare_texture;
};
CarLamps car_lamps(const RaceCar& car, int32_t lamp_state, int32_t race_state);

// The player's car at full opacity with its lamps and flares.
void car_draw_player(RaceCar* car, int32_t lamp_state, int32_t race_state);

// The shadow caster of a road vertex list: a strip of left/right pairs (triangles (a, b, d) and
// (a, d, c) for each two pairs) or a triangle list.
ShadowCaster* race_shadow_caster_from_list(const MicroVector<RoadVertex>& list, bool as_strip);
