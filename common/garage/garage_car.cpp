/*
 * Builds the garage's model of a car from its description. Meshes and textures are gathered part
 * by part first, then the dimensions are read, and placing comes last because the wheel height
 * needs the loaded wheel mesh. Body parts share one pose on the ground, while each wheel gets a
 * position carried through the car's pose matrix and a rotation of its own. A part whose mesh
 * stays null is one the car does not have.
 */
#include <cstring>
#include <string_view>

#include "common/garage/garage_resources.h"
#include "common/garage/garage_scene.h"
#include "common/mesh/mesh.h"
#include "common/model/scenery_object.h"
#include "common/resources/car_description.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

// The body is turned a quarter about z: the car's forward (+y) points along -x.
constexpr float kBodyRotation[4] = {0, 0, 0.70710677f, 0.70710677f};

// Each wheel's own turn about z, not combined with the body's: the two sides face apart and the
// front wheels are steered 22 degrees.
constexpr float kWheelRotations[4][4] = {
    {0, 0, 0.5591928f, -0.8290376f},    // 292 degrees
    {0, 0, 0.8290375f, 0.5591929f},     // 112
    {0, 0, 0.70710677f, -0.70710677f},  // 270
    {0, 0, 0.70710677f, 0.70710677f},   // 90
};

// A model's file: the garage's keys name it, the race's keys hold it under "mesh"; the fleet has both.
const char* mesh_key(const CarDescription& car, std::string_view key) {
  // A string value is the file itself; otherwise the value must hold the file under "mesh".
  return car.at({key}).is_string() ? car.text({key}) : car.text({key, "mesh"});
}

GLuint texture_key(const CarDescription& car, std::initializer_list<std::string_view> path) {
  return garage_texture(car.text(path)).texture;
}

void set_part(GarageCarPart* part, const char* mesh, GLuint diffuse, GLuint specular) {
  part->mesh = garage_mesh(mesh);
  part->diffuse = diffuse;
  part->specular = specular;
}

// Stores the pose and derives the matrix from it in one step, so the two cannot disagree.
void place(GarageCarPart* part, const float position[3], const float rotation[4]) {
  std::memcpy(part->position, position, sizeof part->position);
  std::memcpy(part->rotation, rotation, sizeof part->rotation);
  model_pose_matrix(part->model_matrix, part->position, part->rotation);
}

// Column-major: m[12] to m[14] add the translation.
void transform_point(const float m[16], const float p[3], float out[3]) {
  for (int r = 0; r < 3; ++r) out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}

void read_shadow(const CarDescription& car, GarageCarModel* model) {
  const char* shadow = car.text({"garage_shadow"});
  const size_t length = std::strlen(shadow);
  // The length must stay below the field's size to leave room for the terminator, which the copy
  // below takes along with length + 1.
  if (length >= sizeof model->shadow_desc) {
    FATAL("fleet.json: car %s: \"garage_shadow\" %s has %zu characters, at most %zu fit", car.name().c_str(),
          shadow, length, sizeof model->shadow_desc - 1);
  }
  std::memcpy(model->shadow_desc, shadow, length + 1);
  model->shadow = garage_texture(shadow);
}

}  // namespace

GarageCarModel* garage_load_car(const Json& description, const char* paint) {
  const CarDescription car(description);
  // The braces zero the model, so parts that are not set below keep a null mesh and x and y of the
  // position stay 0.
  auto* model = new GarageCarModel{};
  model->z_pos = car.number({"dimensions", "z_pos"});
  model->position[2] = model->z_pos;

  const GLuint paint_texture = texture_key(car, {"paint", paint, "garage_texture"});
  const GLuint body_specular = texture_key(car, {"garage_body_specular"});
  GarageCarPart* parts = model->parts;
  set_part(&parts[GARAGE_PART_WINDOWS], mesh_key(car, "windows"), paint_texture, body_specular);
  set_part(&parts[GARAGE_PART_BRAKES], car.text({"brakes", "mesh"}),
           texture_key(car, {"brakes", "garage_on"}), body_specular);
  // The interior decides which body is used: with one, the body comes from "body_headlight" and
  // the headlight, glass, cage and handles are separate parts; without one, the "body" mesh is
  // used and those parts stay empty.
  model->has_interior = car.optional({"interior"}) != nullptr;
  if (model->has_interior) {
    const GLuint interior = texture_key(car, {"interior", "texture"});
    set_part(&parts[GARAGE_PART_BODY], mesh_key(car, "body_headlight"), paint_texture, body_specular);
    set_part(&parts[GARAGE_PART_INTERIOR], car.text({"interior", "mesh"}), interior, body_specular);
    set_part(&parts[GARAGE_PART_HEADLIGHT], car.text({"headlight", "mesh"}),
             texture_key(car, {"headlight", "texture"}), body_specular);
    set_part(&parts[GARAGE_PART_HEADLIGHT_GLASS], mesh_key(car, "headlight_glass"), paint_texture,
             body_specular);
    set_part(&parts[GARAGE_PART_CAGE], mesh_key(car, "cage"), interior, body_specular);
    set_part(&parts[GARAGE_PART_HANDLES], mesh_key(car, "handles"),
             garage_texture("car_handles_grey.plz").texture, body_specular);
  } else {
    set_part(&parts[GARAGE_PART_BODY], mesh_key(car, "body"), paint_texture, body_specular);
  }
  read_shadow(car, model);

  for (int i = 0; i < 2; ++i) {
    model->front_wheel[i] = car.element({"dimensions", "front_wheel"}, static_cast<size_t>(i));
    model->rear_wheel[i] = car.element({"dimensions", "rear_wheel"}, static_cast<size_t>(i));
  }
  for (int i = 0; i < 3; ++i) {
    model->front_flare[i] = car.element({"front_flare"}, static_cast<size_t>(i));
    model->rear_flare[i] = car.element({"rear_flare"}, static_cast<size_t>(i));
  }
  // Makes the flare heights relative to the chassis point, z_pos above the ground: a height of 0.7
  // with z_pos 0.4 becomes 0.3.
  model->front_flare[2] -= model->z_pos;
  model->rear_flare[2] -= model->z_pos;

  // A "wheel_h" entry replaces both the mesh and the texture of the wheels; without it they take
  // the "wheel" mesh and the car's paint texture. The specular texture is the same either way.
  const bool own_wheels = car.optional({"wheel_h"}) != nullptr;
  const char* wheel = own_wheels ? car.text({"wheel_h", "mesh"}) : mesh_key(car, "wheel");
  const GLuint wheel_texture = own_wheels ? texture_key(car, {"wheel_h", "texture"}) : paint_texture;
  const GLuint wheel_specular = texture_key(car, {"garage_wheel_specular"});
  for (int i = GARAGE_PART_WHEEL0; i <= GARAGE_PART_WHEEL3; ++i)
    set_part(&parts[i], wheel, wheel_texture, wheel_specular);

  // The car's frame stands at its chassis point; our models rest their origin on the ground, z_pos
  // below it, where the race puts them too.
  model_pose_matrix(model->pose_matrix, model->position, kBodyRotation);
  const float ground[3] = {0, 0, 0};
  place(&parts[GARAGE_PART_BODY], ground, kBodyRotation);
  for (int i : {GARAGE_PART_WINDOWS, GARAGE_PART_BRAKES, GARAGE_PART_INTERIOR, GARAGE_PART_HEADLIGHT,
                GARAGE_PART_HEADLIGHT_GLASS, GARAGE_PART_CAGE, GARAGE_PART_HANDLES}) {
    // Placing is skipped for parts left empty when the car has no interior.
    if (parts[i].mesh) place(&parts[i], ground, kBodyRotation);
  }

  // Subtracting z_pos cancels the lift the pose matrix adds, so the wheel's origin ends at the
  // mesh's z_max: with z_max 0.3 and z_pos 0.4, h is -0.1 and the final height 0.3. A wheel
  // centred on its origin then touches the ground.
  const float h = garage_wheel_reference_height(*parts[GARAGE_PART_WHEEL0].mesh) - model->z_pos;
  const float* f = model->front_wheel;
  const float* r = model->rear_wheel;
  // The order is front -x, front +x, rear -x, rear +x, and must match the rows of kWheelRotations
  // and the wheel parts from GARAGE_PART_WHEEL0 on.
  const float offsets[4][3] = {{-f[0], f[1], h}, {f[0], f[1], h}, {-r[0], r[1], h}, {r[0], r[1], h}};
  for (int i = 0; i < 4; ++i) {
    float position[3];
    transform_point(model->pose_matrix, offsets[i], position);
    place(&parts[GARAGE_PART_WHEEL0 + i], position, kWheelRotations[i]);
  }
  return model;
}

// Deletes the model that garage_load_car allocated; the meshes and textures obtained through
// garage_mesh and garage_texture are not released by a call here.
void garage_delete_car(GarageCarModel* model) { delete model; }
