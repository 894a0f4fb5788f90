#pragma once

#include <cstdint>

#include "common/microstl/micro_vector.h"
#include "common/physics/linear_math.h"
#include "platform/gl/gl_api.h"

// The marks a car's four tyres leave while it drifts: one open triangle strip per wheel grows while the
// drift lasts and is moved to a static GPU batch when it ends or the strip fills. GL thread only.

struct SkidVertex {
  float position[3];
  float uv[2];
  uint8_t color[4];
};

struct SkidmarkBatch {
  float box_min[3], box_max[3];
  int32_t vertex_count;
  GLuint vertex_buffer;
  GLuint vertex_array;
};

inline constexpr uint32_t kSkidStripRoom = 256;
inline constexpr uint32_t kSkidScratchVertices = 4 * kSkidStripRoom + 6;
// Finished batches a car keeps; beyond, the oldest is dropped, so endless restarts cannot grow memory
// without end.
inline constexpr uint32_t kSkidMaxBatches = 512;

struct SkidmarkTrail {
  float u = 0;  // texture coordinate along the marks, in [0, 10)
  MicroVector<SkidVertex> strips[4];
  MicroVector<SkidmarkBatch> batches;  // in order of flushing
  float last_point[3] = {};
  SkidVertex scratch[kSkidScratchVertices];
  GLuint texture = 0;
};

// What one fixed step of a car gives the marks.
struct SkidStep {
  float drift;  // 0..1: 35 degrees of slip at full speed is 1
  bool obstacle_contact;
  bool wheel_contact[4];
  Vector3 contact_point[4], contact_normal[4];
  float tyre_width;
  Vector3 position, previous_position;  // the car after and before the step
  float color[4];                       // the surface's skid-mark colour
};

struct RaceCar;

void skidmarks_create(SkidmarkTrail* trail);
void skidmarks_destroy(SkidmarkTrail* trail);

// One fixed step: grows the strips while drifting on four wheels (a pair per wheel at the first step
// and then whenever the car moved more than 0.5), flushes or drops them when the drift ends.
void skidmarks_step(SkidmarkTrail* trail, const SkidStep& step);

// The step for a player car after its physics step, with its drift measure and the colour of the
// surface under it (the road's, else the track area's ground).
void skidmarks_update(SkidmarkTrail* trail, const RaceCar* car, float drift);

// Draws the open strips and the batches in the view, with a polygon offset over the ground.
void skidmarks_draw(const SkidmarkTrail* trail);
