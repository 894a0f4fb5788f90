#pragma once

#include <cstdint>

#include "common/geometry/rect.h"
#include "common/mesh/mesh_point.h"
#include "common/microstl/micro_vector.h"
#include "common/texture/texture_cache.h"

// Theme objects placed into the world. Every initialisation reads current_theme, current_daytime and
// current_weather, which the race or the editor sets before it places anything. Meshes belong to the
// mesh cache and textures to the texture cache: nothing here frees them. Main (GL) thread only.

struct Mesh;
class RigidBody;

// A static object of a race (track scenery, gates, area border, trees); its meshes are merged into
// cell batches, never drawn one by one.
struct SceneryObject {
  Mesh* mesh;
  Mesh* foliage_mesh;
  uint32_t texture;
  float model_matrix[16];  // rotation about z by heading, then translation to (position, z)
  float z;
  OrientedRect footprint;  // the mesh's ground rectangle in world space (not scaled by obb_scale)
  uint32_t object_index;   // in current_theme's object_table
  int32_t tree_index;      // in the theme's "tree_objects", or -1
  float position[2];
  float heading;  // radians, counter-clockwise from +x
  float obb_scale;
};

// A movable object of a race, driven by a rigid body and drawn one by one with its own matrix and
// stencil shadow volume.
struct DynamicSceneryObject {
  RigidBody* body;  // none after initialisation; the race sets it when it creates the body
  float model_matrix[16];
  float bounds_min[3];  // the world box of the drawn mesh
  float bounds_max[3];
  Mesh* mesh;         // the theme object's first mesh, on the GPU
  float mesh_min[3];  // the mesh's vertex box in its own coordinates
  float mesh_max[3];
  uint32_t texture;
  float ambient[3];
  float diffuse[3];
  float position[3];  // the initial placement
  float rotation[4];  // unit quaternion x, y, z, w
  MicroVector<Point3> shadow_volume;
  int32_t tree_leaf = -1;  // its leaf in the race's movable-object tree
};

constexpr int kEditorObjectNameBytes = 24;

// An object placed in the track editor, named by its theme object.
struct EditorSceneryObject {
  float position[2];
  float z;
  float heading;
  OrientedRect footprint;
  Mesh* mesh;
  Mesh* foliage_mesh;
  Mesh* handle_mesh;     // the editor's second cross-arm of an electric pole, or null
  float handle_heading;  // radians
  uint32_t texture;
  int32_t editor_index;  // the editor's; -1 at initialisation
  float ambient[3];
  float diffuse[3];
  float model_matrix[16];
  float road_param;    // the road parameter of the point the object belongs to, -1 for none
  float editor_value;  // the editor's; 0 at initialisation
  uint8_t face_to_road;
  char name[kEditorObjectNameBytes];
};

// A mesh with a pose; car bodies and wheels.
struct ModelPart {
  float position[3];
  float rotation[4];  // unit quaternion x, y, z, w
  Mesh* mesh;
  float model_matrix[16];
  TextureInfo texture;
};

// Initialises a static object of the theme object at object_index (position x, y, z). A theme object
// with one mesh uses it whatever mesh_name says; with several, mesh_name picks one (no match stops
// the program: the names come from the program); with none the object has no mesh. Meshes are not
// put on the GPU. Returns the object, or null (logged) when the theme has no object at that index:
// indices read from a track must reject the track, never read past the table.
SceneryObject* model_init_object(SceneryObject* object, uint32_t object_index, const float position[3],
                                 const char* mesh_name, float heading);

// Sets heading and rebuilds footprint and model_matrix.
void model_set_object_angle(SceneryObject* object, float heading);

// Initialises a movable object of the theme object at object_index standing on its lowest point at
// (x, y), turned by heading. Null (logged) when the theme has no object at that index or it has no
// mesh.
DynamicSceneryObject* model_init_dynamic_object(DynamicSceneryObject* object, uint32_t object_index,
                                                const float position[2], float heading);

// The object's ground rectangle in world space from its rotation and position.
OrientedRect model_update_dynamic_bounds(const DynamicSceneryObject* object);

// After a physics step: the model matrix, world box and shadow volume from the object's body. The
// placement (position and rotation) stays as it was: it is where a race reset puts the body back.
void model_sync_dynamic_object(DynamicSceneryObject* object);

// Initialises an editor object of the named theme object at (x, y) and places it; meshes are put on
// the GPU. False (logged, object not to be used) for a name of 24 characters or more or one the theme
// lacks: a track naming it must be rejected; for the program's own names it is a programming error.
[[nodiscard]] bool model_init_object_by_name(EditorSceneryObject* object, const char* name,
                                             const float position[2], float heading);

// Rebuilds footprint and model_matrix from position, z and heading; nothing without a mesh.
void model_set_object_placement(EditorSceneryObject* object);

// Turns the rectangle's axes by the angle about its centre and recomputes its box.
void model_rotate_footprint(OrientedRect* rect, float angle);

// model_matrix = translation(position) x rotation(rotation).
void model_set_pose_matrix(ModelPart* part);
// The same for a matrix of one's own: translation(position) x rotation(quaternion x, y, z, w).
void model_pose_matrix(float matrix[16], const float position[3], const float rotation[4]);
