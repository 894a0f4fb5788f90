#pragma once

#include <cstdint>

#include "common/car/car_dynamics.h"
#include "common/microstl/micro_vector.h"
#include "common/physics/linear_math.h"
#include "common/race/replay.h"
#include "common/race_car/chase_camera.h"
#include "common/race_car/flare_ring.h"
#include "common/utils/json_fwd.h"
#include "platform/gl/gl_api.h"

// A player-driven car of a race: its drawable parts from the car's dictionary, its collision hull and
// chassis body, the raycast vehicle that holds the chassis up, its car model, chase camera, dust, and
// the pose samples each frame is drawn from. Ghost and opponent cars are the light GhostCar, which only
// replays recorded samples. Main (GL) thread only; cars live in the race's physics world (phys_world).

class CompoundShape;
class ParticleEmitter;
class RaycastVehicle;
class RigidBody;
struct HeadlightBeams;
struct Mesh;
struct RainEffect;
struct SkidmarkTrail;
struct RaceTouchControls;

struct CarPart {
  float position[3];
  float rotation[4];  // unit quaternion x, y, z, w
  Mesh* mesh;
  float model_matrix[16];  // translation(position) x rotation(rotation)
  GLuint texture;
  float reflection[2];  // the part's "u_reflection"
};

enum CarPartIndex : int {
  CAR_PART_BODY,
  CAR_PART_WINDOWS,
  CAR_PART_BRAKE_LIGHTS,
  CAR_PART_WHEEL_FRONT_LEFT,
  CAR_PART_WHEEL_FRONT_RIGHT,
  CAR_PART_WHEEL_REAR_LEFT,
  CAR_PART_WHEEL_REAR_RIGHT,
  CAR_PART_COUNT
};

constexpr int kRoadSurfaceBytes = 34;  // a road surface name of at most 33 characters

struct RaceCar {
  // The drawn chassis pose of the current frame.
  Vector3 pose_position;
  Quaternion pose_rotation;
  // Chassis samples: before and after the last physics step.
  Vector3 previous_position, current_position;
  Quaternion previous_rotation, current_rotation;
  Vector3 placement_position;  // where car_reset_pose last put the car
  float placement_heading;     // radians
  float camera_height;         // follows the chassis height slowly, never above 10
  // Wheel samples in the vehicle's order: front left, front right, rear right, rear left.
  Vector3 wheel_positions[4], previous_wheel_positions[4];
  Quaternion wheel_rotations[4], previous_wheel_rotations[4];
  float road_distance;                   // road parameter on road 0, -1 off it
  float progress;                        // the last road parameter above 0, for the HUD
  char road_surface[kRoadSurfaceBytes];  // the road surface under the car, "" on no road
  MicroVector<int32_t> road_candidates;  // the road tracking's segments near the car, kept between steps
  GLuint brake_on_texture, brake_off_texture, reverse_texture;
  CarPart parts[CAR_PART_COUNT];
  float flare_offset[3];  // rear lamp in car axes; x mirrored for the other side
  Vector3 flare_right, flare_left;
  FlareRing flares;
  Mesh* shadow_mesh;  // with wheel_shadow_mesh: the stencil shadow's casters, or both null
  Mesh* wheel_shadow_mesh;
  float wheel_radius, wheel_width;
  float z_pos;  // chassis origin above the ground at placement (plus 0.1)
  CompoundShape* hull;
  RaycastVehicle* vehicle;  // owns nothing; its chassis is the car's body
  ParticleEmitter* dust;
  float dust_seconds;  // race time the dust has yet to move on by, added each step, taken each frame
  CarDynamics dynamics;
  // Bookkeeping of the race step.
  uint8_t contact_flag;  // the chassis touched something in the last step
  float last_placement;  // road parameter of the last placement
  uint8_t finish_flag;
  uint8_t airborne;
  MicroVector<int32_t> checkpoint_times;     // hundredths
  MicroVector<ReplaySample> replay_samples;  // the run being recorded
  int32_t finish_time;                       // hundredths, -1 until the finish
  float top_speed;                           // km/h
  float condition;                           // 1 new .. 0 wrecked
  float placement_time;                      // race time of the last placement while running
  float jump_total, jump_max;                // metres
  ChaseCamera camera;
  // Effects of a player car: skid marks, headlight beams (none by day), rain (only in a rain race).
  SkidmarkTrail* skidmarks;
  HeadlightBeams* beams;
  RainEffect* rain;
};

// Builds the car from the car model dictionary (the fleet's "model" of a car) with the paint key
// (a text or a Json string) into car, which must be unused storage, and puts it at the origin.
// controls only reach the camera. The dictionary is bundle data: a missing key stops the program with
// a message naming the car and the key.
RaceCar* race_car_create(RaceCar* car, const Json& model, const Json& paint,
                         const RaceTouchControls* controls);

// Puts the car on the ground under position with heading h (radians): at rest, no cached contacts,
// wheels at rest length, every drawn sample at the new pose and the camera behind it.
void car_reset_pose(RaceCar* car, const RaceTouchControls* controls, const Vector3& position, float h);

// Frees everything the car owns and takes it out of the world; the record's storage is the caller's.
void car_destroy(RaceCar* car);

// The colour channel of the dust raised from ground of the given dust colour channel: lighter than
// the ground it comes from, as a cloud of it stands out in the light.
float car_dust_shade(float ground);

// The chassis body of the car.
RigidBody* car_chassis(const RaceCar* car);

// A ghost or opponent car: recorded samples replayed without physics.
struct GhostCar {
  MicroVector<ReplaySample> samples;
  Vector3 current_position, previous_position;
  Quaternion current_rotation, previous_rotation;
  // Body, windows, brake lights, then the wheels front left, front right, rear right, rear left.
  CarPart parts[CAR_PART_COUNT];
  float front_wheel[2], rear_wheel[2];  // in car axes
  float z_pos;                          // the body above the sample point
  float wheel_radius;
  GLuint brake_off_texture;
  double time_factor;  // the opponent's "time_adjust"
  GLuint label_texture;
  int32_t label_width, label_height;
  uint8_t label_has_alpha;
  float alpha;     // opacity this frame
  float distance;  // metres from the player car
};

// The race's ghosts, in creation order.
extern MicroVector<GhostCar*> ghost_list;

// Name tags the race screen renders for ghosts into the cache folder start with this.
inline constexpr char kGhostLabelPrefix[] = "ghostlabel_";

// Whether a label description names a tag texture the race screen made: our prefix, a PNG, no flags, no path.
bool ghost_label_usable(const char* desc);

// Appends a ghost built from a car description {"car": {"model": ...}, "active_paint": key} replaying
// a copy of samples, with its name label: a tag of the cache folder (null, another name or a missing
// file: no label). No samples: no ghost (null).
GhostCar* ghost_car_create(const Json& car_data, const MicroVector<ReplaySample>& samples,
                           const char* label_desc, double time_factor);
// Frees every ghost and empties the list.
void ghost_list_destroy();
