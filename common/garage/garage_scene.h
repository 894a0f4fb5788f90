#pragma once

#include <cstdint>
#include <memory>

#include "common/microstl/micro_vector.h"
#include "common/texture/texture_cache.h"
#include "common/utils/json_fwd.h"
#include "platform/gl/gl_api.h"

struct Mesh;

// The garage's 3D scene: the room furnished from a fixed table of props, one car at a time built
// from a fleet car's "model" description and a paint, drawn with an orbiting camera into whatever
// framebuffer is bound (the garage's GL view). One scene at a time; main (GL) thread only.
//
// The scene loads its own textures (uncached, so screens that empty the texture cache cannot take
// them away) and the meshes that were not cached yet; teardown frees exactly those, so the UI's
// textures and what other screens loaded stay valid.

// Who asked for the scene: told when a car switch is done.
class GarageSceneDelegate {
 public:
  virtual ~GarageSceneDelegate() = default;
  virtual void enableGui() = 0;
};

struct GarageProp {
  Mesh* mesh;
  GLuint texture;
  float model_matrix[16];
  float brightness;
};

struct GarageCarPart {
  float position[3];
  float rotation[4];  // unit quaternion x, y, z, w
  Mesh* mesh;         // null: the car has no such part
  float model_matrix[16];
  GLuint diffuse;
  GLuint specular;
};

enum GarageCarPartIndex : int {
  GARAGE_PART_BODY,
  GARAGE_PART_WINDOWS,
  GARAGE_PART_BRAKES,
  GARAGE_PART_WHEEL0,  // front left; then front right, rear left, rear right
  GARAGE_PART_WHEEL1,
  GARAGE_PART_WHEEL2,
  GARAGE_PART_WHEEL3,
  GARAGE_PART_INTERIOR,  // this and the ones below only in the detailed variant
  GARAGE_PART_HEADLIGHT,
  GARAGE_PART_HEADLIGHT_GLASS,
  GARAGE_PART_CAGE,
  GARAGE_PART_HANDLES,
  GARAGE_PART_COUNT
};

struct GarageCarModel {
  // The car's chassis point (0, 0, z_pos): the wheels are placed from it.
  float position[3];
  float z_pos;
  float front_wheel[2];
  float rear_wheel[2];
  // In the body's frame, whose origin rests on the ground z_pos below the chassis point: the fleet
  // gives the flare points' heights from the chassis' rest height, lowered here by z_pos.
  float front_flare[3];
  float rear_flare[3];
  // The car's frame: translation(position) x the body's rotation; the wheels are placed through it.
  float pose_matrix[16];
  GarageCarPart parts[GARAGE_PART_COUNT];
  bool has_interior;
  char shadow_desc[kTextureDescBytes];
  TextureInfo shadow;
};

// One row of the props table.
struct GaragePropRow {
  const char* texture;  // texture description
  const char* mesh;     // ".mlz" file
  float x, y, z;
  float rotation_x, rotation_y, rotation_z;  // radians
  float brightness;
};

constexpr int kGaragePropCount = 84;
extern const GaragePropRow garage_props_table[kGaragePropCount];

// The camera the controller turns: it sets orbit_angle (and keeps previous_pan_offset) and puts
// eye at base_eye turned about the vertical axis by the angle (garage_turn_camera) before a frame.
struct GarageCamera {
  float base_eye[3];
  float eye[3];
  float orbit_angle;
  float previous_pan_offset;
  float target[3];
};

extern GarageCamera garage_camera;
// The car shown, or null outside a scene.
extern GarageCarModel* garage_car;
extern MicroVector<GarageProp> garage_props;

// Builds the scene: camera, theme "theme1" (day, clear) with the renderer reset and the sun placed,
// irradiance and flare textures, the props, and the car of the description in the paint. No theme
// "theme1" stops the program, naming "resources.json". A description that lacks a key the scene
// reads stops the program naming the car and the key.
void garage_init_scene(std::weak_ptr<GarageSceneDelegate> delegate, const Json& car, const char* paint);

// A new car model of the description in the paint (free it with garage_delete_car).
GarageCarModel* garage_load_car(const Json& car, const char* paint);
void garage_delete_car(GarageCarModel* model);

// Replace the scene's car with one built from the description and paint, then tell the delegate
// (enableGui). The two behave the same: one for each arrow.
void garage_set_car(const Json& car, const char* paint);
void garage_set_car_previous(const Json& car, const char* paint);

// The car's body (only) shows the texture of the description.
void garage_set_paint_texture(const char* desc);

// Sets the orbit angle and puts the eye at the base eye turned about the vertical axis by it.
void garage_turn_camera(float angle);

// Draws one frame into the bound framebuffer (colour and depth cleared by the caller); allocates
// nothing.
void garage_draw_scene();

void garage_draw_car_part(const GarageCarPart& part, const float color[3], const float specular[4],
                          float alpha);
void garage_draw_flare(GLuint texture, const float position[3], float size, float intensity);

// Teardown: the car, the props, and the textures and meshes the scene loaded itself.
void garage_free_scene();

// The arithmetic of a frame, open to tests and tools.

// The scene's projection for a width x height drawable (column-major).
void garage_projection(float width, float height, float out[16]);
// The look-at target's height: 0.45 m on phones, 0.4 m on every other device.
float garage_target_height();
// A prop row's model matrix: T(x, y, z - 0.1421) Rx Ry Rz.
void garage_prop_matrix(const GaragePropRow& row, float out[16]);
// Brightness of a flare at the point of the car's frame seen from a camera at azimuth camera_azimuth.
float garage_flare_intensity(float camera_azimuth, const float point[3]);
// The axle height of a wheel mesh standing on the ground.
float garage_wheel_reference_height(const Mesh& wheel);
