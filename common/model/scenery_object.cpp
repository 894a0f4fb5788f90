/*
 * Turns a theme object, a position and a heading into a mesh, a texture, a ground rectangle and a
 * column-major model matrix. Static and editor objects turn about z only and share the rectangle
 * and matrix helpers below; movable objects and model parts take a quaternion through
 * model_pose_matrix. Each initialiser fills the placement fields first and derives rectangle,
 * matrix or box from them last, so code that changes a position or heading later has to run the
 * matching placement function again. A movable object needs its body set before it is synced; from
 * then on its matrix follows the body, while its stored placement stays.
 */
#include "common/model/scenery_object.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "common/mesh/mesh.h"
#include "common/mesh/shadow_volume.h"
#include "common/model/mat4.h"
#include "common/physics/rigid_body.h"
#include "common/resources/daytime_config.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "platform/base/log.h"

namespace {

// The box's half sizes are the two half axes projected onto x and y. With u = (0.6, 0.8), v =
// (-0.8, 0.6), hx = 10 and hy = 5, ex is 6 + 4 = 10 and ey is 8 + 3 = 11. Nothing keeps the box in
// step by itself: call this after each change to the centre, axes or half sizes.
void set_box_from_corners(OrientedRect* rect) {
  float ex = std::fabs(rect->u.x) * rect->hx + std::fabs(rect->v.x) * rect->hy;
  float ey = std::fabs(rect->u.y) * rect->hx + std::fabs(rect->v.y) * rect->hy;
  rect->box = {rect->centre.x - ex, rect->centre.y - ey, rect->centre.x + ex, rect->centre.y + ey};
}

// The mesh's ground rectangle turned by heading about the model's origin and moved to (x, y).
OrientedRect placed_footprint(const OrientedRect& mesh_rect, float x, float y, float heading) {
  OrientedRect rect = mesh_rect;
  Vec2 m = rect.centre;
  // model_rotate_footprint turns only the axes, so the centre's offset from the model origin is
  // turned separately below. The box it computes here lies around (0, 0) and is replaced once the
  // real centre is known.
  rect.centre = {0.0f, 0.0f};
  model_rotate_footprint(&rect, heading);
  float c = std::cos(heading);
  float s = std::sin(heading);
  // An offset of (2, 0) turned by 90 degrees and placed at (100, 50) puts the centre at (100, 52).
  rect.centre = {x + m.x * c - m.y * s, y + m.x * s + m.y * c};
  set_box_from_corners(&rect);
  return rect;
}

void set_placement_matrix(float matrix[16], float x, float y, float z, float heading) {
  float c = std::cos(heading);
  float s = std::sin(heading);
  // Four values make a column, so the translation sits in elements 12 to 14, where
  // model_pose_matrix puts it too.
  const float columns[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  std::memcpy(matrix, columns, sizeof columns);
}

// An empty texture name gives 0, which is no texture in GL.
uint32_t object_texture(const ThemeObject& theme_object) {
  return theme_object.texture[0] ? texture_get(theme_object.texture, true, false)->texture : 0;
}

// The colours are copied at the moment of the call: a later change of daytime or weather does not
// reach an object that is already initialised.
void set_light(const ThemeObject& theme_object, float ambient[3], float diffuse[3]) {
  const LightBlock& light = res_current_light_block();
  for (int i = 0; i < 3; ++i) {
    ambient[i] = light.ambient[i] * theme_object.ambient_coef;
    diffuse[i] = light.diffuse[i] * theme_object.diffuse_coef;
  }
}

// With several meshes the name is compared before the cache is asked, so only a mesh the theme
// object lists is loaded. A null mesh_name matches none of them and ends in FATAL; with one mesh
// or none it is not looked at.
Mesh* chosen_mesh(const ThemeObject& theme_object, const char* mesh_name) {
  if (theme_object.mesh_count == 0) return nullptr;
  if (theme_object.mesh_count == 1) return res_get_mesh(theme_object.meshes[0], false);
  for (int i = 0; i < theme_object.mesh_count; ++i) {
    if (mesh_name && std::strcmp(theme_object.meshes[i], mesh_name) == 0)
      return res_get_mesh(mesh_name, false);
  }
  FATAL("mesh_name (\"%s\") neni soucasti meshu v %s", mesh_name ? mesh_name : "", theme_object.name);
}

// The index is unsigned, so this one comparison covers both ends of the table. The result points
// into the theme's own data.
const ThemeObject* theme_object_at(const Theme& theme, uint32_t object_index) {
  if (object_index < theme.object_table.size) return theme.object_table[object_index];
  LOG("object index %u is not in theme %s (%u objects)", object_index, theme.name, theme.object_table.size);
  return nullptr;
}

// The position in tree_objects also selects the tree's ten entries in the daytime's shadow tables,
// so the order of that list must match those tables.
int32_t tree_index_of(const Theme& theme, const char* name) {
  for (uint32_t i = 0; i < theme.tree_objects.size; ++i) {
    if (std::strcmp(theme.tree_objects[i].name, name) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

// The quaternion is not normalised here, and one that is not of unit length would distort the
// model. A quarter turn about z, (0, 0, 0.7071, 0.7071), gives the first column (0, 1, 0): the
// model's x axis points along +y.
void model_pose_matrix(float matrix[16], const float position[3], const float q[4]) {
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  const Mat4 rotation = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0,  //
                          2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0,  //
                          2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0,  //
                          0, 0, 0, 1}};
  Mat4 translation = mat4_identity();
  translation.m[12] = position[0];
  translation.m[13] = position[1];
  translation.m[14] = position[2];
  // The rotation applies to a vertex first. In the opposite order the position itself would be
  // turned about the world origin.
  const Mat4 pose = mat4_multiply(translation, rotation);
  std::memcpy(matrix, pose.m, sizeof pose.m);
}

// The angle adds to the turn the rectangle already has. For an absolute heading start from the
// mesh's own rectangle, as placed_footprint does.
void model_rotate_footprint(OrientedRect* rect, float angle) {
  float c = std::cos(angle);
  float s = std::sin(angle);
  Vec2 u = rect->u;
  Vec2 v = rect->v;
  rect->u = {u.x * c - u.y * s, u.y * c + u.x * s};
  rect->v = {v.x * c - v.y * s, v.y * c + v.x * s};
  set_box_from_corners(rect);
}

SceneryObject* model_init_object(SceneryObject* object, uint32_t object_index, const float position[3],
                                 const char* mesh_name, float heading) {
  const Theme& theme = res_require_current_theme("scenery object placed");
  const ThemeObject* found = theme_object_at(theme, object_index);
  if (!found) return nullptr;
  const ThemeObject& theme_object = *found;
  *object = {};
  object->z = position[2];
  object->position[0] = position[0];
  object->position[1] = position[1];
  object->heading = heading;
  object->object_index = object_index;
  // Stays -1 for an object without foliage; 0 would name the theme's first tree.
  object->tree_index = -1;
  object->obb_scale = theme_object.obb_scale;
  object->texture = object_texture(theme_object);
  object->mesh = chosen_mesh(theme_object, mesh_name);
  if (theme_object.mesh_foliage[0]) {
    object->foliage_mesh = res_get_mesh(theme_object.mesh_foliage, false);
    // Can still be -1 when the theme's tree list lacks the name; such a tree gets no shadow
    // sprite.
    object->tree_index = tree_index_of(theme, theme_object.name);
  }
  // Comes last because it reads the meshes, position and z set above.
  model_set_object_angle(object, heading);
  return object;
}

void model_set_object_angle(SceneryObject* object, float heading) {
  object->heading = heading;
  // Foliage decides the footprint when an object has both meshes. The rectangle is taken fresh
  // from the mesh, so repeated calls do not add up their turns.
  const Mesh* shape = object->foliage_mesh ? object->foliage_mesh : object->mesh;
  // Bundle themes give every placed object a mesh; one without keeps a point footprint.
  OrientedRect rect = shape ? shape->footprint_rect : OrientedRect{{0, 0}, 0, 0, {1, 0}, {0, 1}, {}};
  object->footprint = placed_footprint(rect, object->position[0], object->position[1], heading);
  set_placement_matrix(object->model_matrix, object->position[0], object->position[1], object->z, heading);
}

bool model_init_object_by_name(EditorSceneryObject* object, const char* name, const float position[2],
                               float heading) {
  const Theme& theme = res_require_current_theme("scenery object placed");
  // The array holds the terminating zero too, so 23 characters are the longest name that fits. The
  // strcpy below relies on this check.
  if (!name || std::strlen(name) >= kEditorObjectNameBytes) {
    LOG("object name \"%.40s\" is longer than %d characters", name ? name : "", kEditorObjectNameBytes - 1);
    return false;
  }
  std::optional<uint32_t> index = res_find_theme_object(theme, name);
  if (!index) {
    LOG("theme %s has no object \"%s\"", theme.name, name);
    return false;
  }
  const ThemeObject& theme_object = *theme.object_table[*index];
  *object = {};
  object->editor_index = -1;
  object->road_param = -1.0f;
  std::strcpy(object->name, name);
  object->position[0] = position[0];
  object->position[1] = position[1];
  object->heading = heading;
  set_light(theme_object, object->ambient, object->diffuse);
  object->texture = object_texture(theme_object);
  object->face_to_road = theme_object.face_to_road;
  // Several meshes are variants the editor chooses itself.
  if (theme_object.mesh_count <= 1) {
    if (theme_object.mesh_count == 1 && theme_object.meshes[0][0]) {
      object->mesh = res_get_mesh(theme_object.meshes[0], true);
      // Lifts the object until its lowest vertex touches height 0: a z_min of -0.5 gives z = 0.5.
      object->z = -object->mesh->z_min;
    }
    if (theme_object.mesh_foliage[0]) {
      object->foliage_mesh = res_get_mesh(theme_object.mesh_foliage, true);
      // A foliage mesh stands with its origin at height 0, which replaces the lift of the plain
      // mesh.
      object->z = 0.0f;
    }
  }
  // An object with several variants has no mesh yet, so this returns at once and leaves footprint
  // and matrix zeroed until a mesh is chosen and the placement is set again.
  model_set_object_placement(object);
  return true;
}

void model_set_object_placement(EditorSceneryObject* object) {
  if (!object->mesh && !object->foliage_mesh) return;
  const Mesh* shape = object->foliage_mesh ? object->foliage_mesh : object->mesh;
  OrientedRect rect =
      placed_footprint(shape->footprint_rect, object->position[0], object->position[1], object->heading);
  if (!object->foliage_mesh) {
    const Theme& theme = res_require_current_theme("scenery object placed");
    std::optional<uint32_t> index = res_find_theme_object(theme, object->name);
    // A name the theme does not have leaves the rectangle at the mesh's size.
    if (index) {
      float scale = theme.object_table[*index]->obb_scale;
      // Only the ground rectangle is scaled, about its centre, and only for objects without
      // foliage; the matrix keeps the mesh at full size. The box has to be rebuilt from the new
      // half sizes.
      rect.hx *= scale;
      rect.hy *= scale;
      set_box_from_corners(&rect);
    }
  }
  object->footprint = rect;
  set_placement_matrix(object->model_matrix, object->position[0], object->position[1], object->z,
                       object->heading);
}

void model_set_pose_matrix(ModelPart* part) {
  model_pose_matrix(part->model_matrix, part->position, part->rotation);
}

DynamicSceneryObject* model_init_dynamic_object(DynamicSceneryObject* object, uint32_t object_index,
                                                const float position[2], float heading) {
  const ThemeObject* theme_object =
      theme_object_at(res_require_current_theme("scenery object placed"), object_index);
  if (!theme_object) return nullptr;
  // The lift and the boxes below are read from the mesh, so an object without one cannot be set
  // up.
  if (theme_object->mesh_count == 0) {
    LOG("object %s has no mesh to move", theme_object->name);
    return nullptr;
  }
  object->body = nullptr;
  object->shadow_volume.clear();
  object->rotation[0] = 0.0f;
  object->rotation[1] = 0.0f;
  // A quaternion holds half the angle: a heading of 90 degrees gives z = w = 0.7071.
  object->rotation[2] = std::sin(heading / 2);
  object->rotation[3] = std::cos(heading / 2);
  object->texture = object_texture(*theme_object);
  set_light(*theme_object, object->ambient, object->diffuse);
  object->mesh = res_get_mesh(theme_object->meshes[0], true);
  object->position[0] = position[0];
  object->position[1] = position[1];
  object->position[2] = -object->mesh->z_min;
  model_pose_matrix(object->model_matrix, object->position, object->rotation);
  // The mesh's own box is measured once here; each sync only places it again with the new matrix.
  mesh_vertex_box(*object->mesh, object->mesh_min, object->mesh_max);
  mesh_placed_box(object->model_matrix, object->mesh_min, object->mesh_max, object->bounds_min,
                  object->bounds_max);
  return object;
}

OrientedRect model_update_dynamic_bounds(const DynamicSceneryObject* object) {
  const float x = object->rotation[0], y = object->rotation[1], z = object->rotation[2],
              w = object->rotation[3];
  // This is the ground direction of the model's x axis, the first two elements of its rotation
  // matrix. For z = w = 0.7071 it is atan2(1, 0), 90 degrees. Tilt is dropped, so a leaning object
  // keeps its upright rectangle. Position and rotation are the stored placement, which
  // model_sync_dynamic_object does not change.
  float heading = std::atan2(2 * (w * z + x * y), (w * w + x * x) - (z * z + y * y));
  return placed_footprint(object->mesh->footprint_rect, object->position[0], object->position[1], heading);
}

// The body must be set. The matrix has to be computed first, since both the world box and the
// shadow volume are placed with it.
void model_sync_dynamic_object(DynamicSceneryObject* object) {
  const Transform& t = object->body->world_transform;
  Quaternion q = phys_basis_to_quaternion(t);
  const float origin[3] = {t.origin.x, t.origin.y, t.origin.z};
  const float rotation[4] = {q.x, q.y, q.z, q.w};
  model_pose_matrix(object->model_matrix, origin, rotation);
  mesh_placed_box(object->model_matrix, object->mesh_min, object->mesh_max, object->bounds_min,
                  object->bounds_max);
  // Emptied before the test below, so that a mesh without a caster does not keep an old volume.
  object->shadow_volume.clear();
  // A mesh without a shadow caster casts no volume.
  if (object->mesh && object->mesh->shadow_caster) {
    mesh_build_shadow_volume(object->mesh->shadow_caster, object->model_matrix, &object->shadow_volume);
  }
}
