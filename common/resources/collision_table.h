#pragma once

#include <cstdint>

#include "common/mesh/mesh_point.h"
#include "common/microstl/micro_vector.h"
#include "common/microstl/string_hash_map.h"

// How each model collides and what it is made of, read once at launch from the bundle's
// "collision_physics.json" and looked up by the model's ".mlz" file name. Main thread only.

enum CollisionType : uint32_t {
  COLLISION_NONE = 0,  // only the default entry
  COLLISION_RECTANGLE_ALL = 1,
  COLLISION_RECTANGLE = 2,
  COLLISION_CIRCLE = 3,      // the mesh's bounding circle
  COLLISION_POINT_LIST = 4,  // points
  COLLISION_TRIMESH = 5,     // the mesh's collision triangles
  COLLISION_MESH_LIST = 6,   // mesh_names form a car body's hull
};

enum CollisionMaterial : uint8_t {
  MATERIAL_GROUND = 1,
  MATERIAL_WOOD,
  MATERIAL_METAL,
  MATERIAL_PLASTIC,
  MATERIAL_STONE,
  MATERIAL_RUBBER,
  MATERIAL_HAY,
  MATERIAL_TREE,
};

constexpr int kCollisionNameBytes = 48;  // model names of at most 47 characters

// The numbers belong to the physics set-up that reads them; a mass of 0 is a static object.
struct CollisionPhysics {
  uint32_t type = COLLISION_NONE;
  uint8_t material = 0;
  float mass = 0.0f;
  float linear_damping = 0.0f;
  float angular_damping = 0.0f;
  MicroVector<Point3> points;     // type 4 only
  MicroVector<char*> mesh_names;  // type 6 only; owned copies
  float mass_zshift = 0.0f;
  float wheel_connection_height = 0.0f;
  float susp_rest_length = 0.0f;
  float susp_travel_cm = 0.0f;
  float susp_stiffness = 0.0f;
  float susp_compression = 0.0f;
  float susp_force = 0.0f;
  float susp_damping = 0.0f;

  CollisionPhysics() = default;
  CollisionPhysics(CollisionPhysics&& other) noexcept;
  CollisionPhysics& operator=(CollisionPhysics&& other) noexcept;
  CollisionPhysics(const CollisionPhysics&) = delete;
  CollisionPhysics& operator=(const CollisionPhysics&) = delete;
  ~CollisionPhysics();
};

extern StringHashMap<CollisionPhysics, kCollisionNameBytes> collision_table;

// Reads the bundle file into collision_table, member by member in document order; a later member of
// the same name replaces the earlier one. Broken data stops the program: a "collision" that is
// absent, of another kind or an unknown name ("<file>: unknown collision type (<kind>) for <model>"),
// an unknown "material" ("unknown material type (<material>) for <model>"), a model name of 48
// characters or more, a point that is not three numbers, a mesh name that is not a text.
void res_load_collision_table(const char* file_name);

// The entry of the model, or the shared all-zero default entry (type 0) when the table lacks it.
// Never null; callers must not change the default entry.
const CollisionPhysics* res_get_collision_physics(const char* model_name);
