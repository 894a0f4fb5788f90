/*
 * Makes the collision shapes of scenery models and places them, for static scenery and for movable
 * objects. Shapes are made once per mesh, registered for phys_shutdown and shared by all objects
 * with that mesh. Static objects with simple shapes are gathered as children of one compound per
 * 50-unit cell, which enter the world after all objects are sorted in, while trimesh objects enter
 * it singly. Movable objects each get a rigid body of their own, tagged with its owner so that the
 * contact hooks can recognise it.
 */
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "common/mesh/mesh.h"
#include "common/model/scenery_object.h"
#include "common/physics/collision_object.h"
#include "common/physics/compound_shape.h"
#include "common/physics/concave_shapes.h"
#include "common/physics/convex_shapes.h"
#include "common/physics/indexed_triangle_mesh.h"
#include "common/physics/internal_edge_info.h"
#include "common/physics/quantized_bvh.h"
#include "common/physics/rigid_body.h"
#include "common/race_physics/race_registries.h"
#include "common/race_physics/race_world.h"
#include "common/resources/collision_table.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/track_area.h"
#include "platform/base/log.h"

namespace {

// The factor 0.02 in add_to_cell_compound is one over this size; the two have to change together.
constexpr float kSceneryCell = 50.0f;

// Sizes of a model from its stored bounds.
struct ModelSize {
  float width, depth, height;
  float centre_x, centre_y;  // of the footprint
  float mid_height;
};

// bounds_2d holds the low x and y, then the high x and y.
ModelSize model_size(const Mesh* mesh) {
  const float* b = mesh->bounds_2d;
  return {b[2] - b[0],          b[3] - b[1],          mesh->z_max - mesh->z_min,
          (b[0] + b[2]) / 2.0f, (b[1] + b[3]) / 2.0f, (mesh->z_min + mesh->z_max) / 2.0f};
}

// The material goes into user_index, where material_of reads it when a car touches the shape.
// Registering hands the shape to the registry that phys_shutdown frees, so nobody here deletes it.
template <typename S>
S* registered(S* shape, uint8_t material) {
  shape->user_index = material;
  phys_register_shape(shape);
  return shape;
}

CollisionShape* hull_shape(const char* model_name, uint8_t material) {
  const Mesh* hull = res_get_mesh(model_name, false);
  // The stride steps over the other data of each mesh vertex.
  return registered(new ConvexPointShape(hull->vertices, hull->vertex_count, sizeof(MeshVertex)), material);
}

// The trimesh collider of a model, over its stored tree and edge info; a model stored without a tree
// gets both made here. Null for a model without collision triangles.
CollisionShape* trimesh_shape(const Mesh* model, uint8_t material) {
  if (model->collision_indices.size < 3) return nullptr;
  auto* mesh = new IndexedTriangleMesh();
  for (const Point3& p : model->collision_vertices) mesh->add_vertex({p.x, p.y, p.z, 0.0f});
  // Drops an incomplete last triangle: 11 indices become 9.
  const uint32_t whole = model->collision_indices.size - model->collision_indices.size % 3;
  for (uint32_t i = 0; i < whole; ++i) mesh->add_index(model->collision_indices[i]);
  const Vector3 low = {model->bounds_2d[0], model->bounds_2d[1], model->z_min, 0.0f};
  const Vector3 high = {model->bounds_2d[2], model->bounds_2d[3], model->z_max, 0.0f};
  // The bounds come from the model, which saves a pass over the vertices.
  mesh->set_premade_aabb(low, high);
  phys_register_mesh(mesh);
  BvhTriangleMeshShape* shape;
  if (model->bvh) {
    shape = new BvhTriangleMeshShape(mesh, model->bvh, false);
    // Stored edge info is not registered, unlike the info made below: it belongs to the model, and
    // phys_shutdown must not free it.
    shape->edge_info = model->edge_info;
  } else {
    auto* bvh = new QuantizedBvh();
    phys_optimized_bvh_build(bvh, mesh, low, high);
    shape = new BvhTriangleMeshShape(mesh, bvh, true);
    auto* info = new InternalEdgeInfo();
    // Needs the finished shape, so it follows the shape's construction over the new tree.
    phys_generate_internal_edge_info(shape, info);
    phys_register_edge_info(info);
  }
  return registered(shape, material);
}

// The heading turns about the vertical axis, in radians.
Transform placed(float x, float y, float z, float heading) {
  Transform t;
  t.basis = phys_quaternion_to_basis(phys_quaternion_from_axis_angle({0.0f, 0.0f, 1.0f}, heading));
  t.origin = {x, y, z, 0.0f};
  return t;
}

// A child of a cell compound: the object's rotation, at a point of the model's ground plane raised to
// the model's mid height.
Transform child_at(const Transform& object, float model_x, float model_y, float mid_height) {
  Transform t = object;
  t.origin = phys_transform_point(object, {model_x, model_y, 0.0f, 0.0f});
  // Boxes and capsules are centred on their origin, so they are lifted to the middle of the model.
  // For a model from -1 to 3 the mid height is 1; an object at height 10 puts a box at 11,
  // covering 9 to 13.
  t.origin.z = object.origin.z + mid_height;
  return t;
}

struct CellTable {
  int nx, ny;
  // Row by row, cx + cy * nx: with nx 4 the cell (2, 1) is entry 6. Null until a first child falls
  // into the cell.
  std::vector<CompoundShape*> cells;
};

void add_to_cell_compound(CellTable& table, CollisionShape* shape, const Transform& child) {
  // The cell count is rounded down, so the clamp puts objects in the cut-off strip into the last
  // cell. With a width of 120 there are 2 cells, and x = 110 gives 2, clamped to 1. A negative
  // position goes to cell 0.
  const int cx = std::clamp(static_cast<int>(child.origin.x * 0.02f), 0, table.nx - 1);
  const int cy = std::clamp(static_cast<int>(child.origin.y * 0.02f), 0, table.ny - 1);
  CompoundShape*& cell = table.cells[static_cast<size_t>(cx + cy * table.nx)];
  if (!cell) {
    cell = new CompoundShape(true);
    phys_register_shape(cell);
  }
  // The child goes into a single cell by its origin, even where the shape reaches into the next
  // one.
  cell->add_child_shape(child, shape);
}

// The static shapes of one model, made on its first object.
std::vector<CollisionShape*> static_shapes(const Mesh* model, const CollisionPhysics& entry) {
  const ModelSize size = model_size(model);
  const uint8_t material = entry.material;
  switch (entry.type) {
    case COLLISION_RECTANGLE_ALL:
    case COLLISION_RECTANGLE:
      return {registered(new BoxShape({size.width / 2, size.depth / 2, size.height / 2, 0.0f}), material)};
    case COLLISION_CIRCLE:
      return {registered(new CapsuleShape(model->bounding_circle[2], size.height / 2), material)};
    case COLLISION_POINT_LIST: {
      std::vector<CollisionShape*> shapes;
      // A circle is packed into a point: x and y are its centre, z its radius.
      for (const Point3& circle : entry.points) {
        shapes.push_back(registered(new CapsuleShape(circle.z, size.height / 2), material));
      }
      return shapes;
    }
    case COLLISION_MESH_LIST: {
      std::vector<CollisionShape*> shapes;
      for (const char* name : entry.mesh_names) shapes.push_back(hull_shape(name, material));
      return shapes;
    }
    case COLLISION_TRIMESH:
      // A model without collision triangles yields an empty list, which the caller skips.
      if (CollisionShape* shape = trimesh_shape(model, material)) return {shape};
      return {};
    default:
      return {};
  }
}

// The child transforms of one object's shapes, in the order static_shapes made them.
std::vector<Transform> static_children(const Mesh* model, const CollisionPhysics& entry,
                                       const Transform& object) {
  const ModelSize size = model_size(model);
  switch (entry.type) {
    case COLLISION_RECTANGLE_ALL:
    case COLLISION_RECTANGLE:
      return {child_at(object, size.centre_x, size.centre_y, size.mid_height)};
    case COLLISION_CIRCLE:
      return {child_at(object, model->bounding_circle[0], model->bounding_circle[1], size.mid_height)};
    case COLLISION_POINT_LIST: {
      std::vector<Transform> children;
      for (const Point3& circle : entry.points)
        children.push_back(child_at(object, circle.x, circle.y, size.mid_height));
      return children;
    }
    case COLLISION_MESH_LIST:
      // Hull vertices are already in the model's own coordinates, so each hull takes the object's
      // transform without the mid-height lift.
      return std::vector<Transform>(entry.mesh_names.size, object);
    default:
      return {};
  }
}

CylinderShape* movable_cylinder(float radius, float half_height, uint8_t material) {
  return registered(new CylinderShape({radius, radius, half_height, 0.0f}), material);
}

// The body shape of a movable model; null (logged) for an entry that gives none.
CollisionShape* movable_shape(const Mesh* model, const CollisionPhysics& entry) {
  const ModelSize size = model_size(model);
  const uint8_t material = entry.material;
  const float half_height = size.height / 2;
  switch (entry.type) {
    case COLLISION_RECTANGLE_ALL:
    case COLLISION_RECTANGLE:
      return registered(new BoxShape({size.width / 2, size.depth / 2, half_height, 0.0f}), material);
    case COLLISION_CIRCLE:
      return movable_cylinder(model->bounding_circle[2], half_height, material);
    case COLLISION_POINT_LIST:
      if (entry.points.size == 1) return movable_cylinder(entry.points[0].z, half_height, material);
      if (entry.points.size > 1) {
        auto* compound = registered(new CompoundShape(false), material);
        for (const Point3& circle : entry.points) {
          Transform at;
          // The height stays 0 because the cylinders are centred on the body's origin, half above
          // and half below.
          at.origin = {circle.x, circle.y, 0.0f, 0.0f};
          compound->add_child_shape(at, movable_cylinder(circle.z, half_height, material));
        }
        return compound;
      }
      break;
    case COLLISION_MESH_LIST:
      if (entry.mesh_names.size == 1) return hull_shape(entry.mesh_names[0], material);
      if (entry.mesh_names.size > 1) {
        auto* compound = registered(new CompoundShape(false), material);
        for (const char* name : entry.mesh_names)
          compound->add_child_shape(Transform{}, hull_shape(name, material));
        return compound;
      }
      break;
    default:
      break;
  }
  LOG("movable object %s has collision type %u and gets no body; place it as static scenery", model->name,
      entry.type);
  return nullptr;
}

RigidBody* create_movable_body(float mass, float linear_damping, float angular_damping,
                               CollisionShape* shape) {
  RigidBodyInfo info;
  info.mass = mass;
  info.collision_shape = shape;
  // A body without mass gets no inertia. This has to come before setup, which reads the filled
  // info.
  if (mass > 0.0f) shape->calculate_local_inertia(mass, info.local_inertia);
  auto* body = new RigidBody();
  if (!body->setup(info)) {
    // Only the body is deleted; the shape stays with the registry and may serve other objects.
    delete body;
    return nullptr;
  }
  body->friction = 2.0f;
  // Table values outside 0 to 1 are cut to the range, so 1.3 counts as 1.
  body->linear_damping = std::clamp(linear_damping, 0.0f, 1.0f);
  const float angular = std::clamp(angular_damping, 0.0f, 1.0f);
  body->angular_damping = {angular, angular, angular, 0.0f};
  return body;
}

}  // namespace

void phys_build_static_scenery(SceneryObject* const* objects, uint32_t count) {
  CellTable table;
  table.nx = static_cast<int>(kAreaCell * static_cast<float>(area_width) / kSceneryCell);
  table.ny = static_cast<int>(kAreaCell * static_cast<float>(area_height) / kSceneryCell);
  // The clamps in add_to_cell_compound need at least one cell each way. An area less than one cell
  // wide or deep gets no static scenery here, trimeshes included.
  if (table.nx <= 0 || table.ny <= 0) return;
  table.cells.assign(static_cast<size_t>(table.nx * table.ny), nullptr);
  std::unordered_map<const Mesh*, std::vector<CollisionShape*>> shapes_of_model;

  for (uint32_t i = 0; i < count; ++i) {
    const SceneryObject* object = objects[i];
    if (!object->mesh) continue;
    const CollisionPhysics& entry = *res_get_collision_physics(object->mesh->name);
    if (entry.type == COLLISION_NONE) continue;
    auto found = shapes_of_model.find(object->mesh);
    if (found == shapes_of_model.end()) {
      // An empty list is stored too, so a model without shapes is not tried again for each object.
      found = shapes_of_model.emplace(object->mesh, static_shapes(object->mesh, entry)).first;
    }
    const std::vector<CollisionShape*>& shapes = found->second;
    const Transform transform = placed(object->position[0], object->position[1], object->z, object->heading);
    if (entry.type == COLLISION_TRIMESH) {
      if (shapes.empty()) continue;
      // A trimesh object enters the world at once with its own transform, ahead of all cell
      // compounds.
      CollisionObject* collider = phys_add_static_object(shapes[0], transform, 0.2f);
      collider->collision_flags |= kCollisionFlagContactCallback;
      continue;
    }
    const std::vector<Transform> children = static_children(object->mesh, entry, transform);
    for (size_t k = 0; k < shapes.size() && k < children.size(); ++k)
      add_to_cell_compound(table, shapes[k], children[k]);
  }
  for (CompoundShape* cell : table.cells) {
    // The children already hold world positions, so the compound itself stays at the origin.
    // Adding it only now means that it enters with all its children in place.
    if (cell) phys_add_static_object(cell, Transform{}, 0.2f);
  }
}

void phys_add_movable_objects(DynamicSceneryObject* const* objects, uint32_t count) {
  std::unordered_map<const Mesh*, CollisionShape*> shape_of_model;
  for (uint32_t i = 0; i < count; ++i) {
    DynamicSceneryObject* object = objects[i];
    if (!object->mesh) continue;
    const CollisionPhysics& entry = *res_get_collision_physics(object->mesh->name);
    auto found = shape_of_model.find(object->mesh);
    if (found == shape_of_model.end())
      found = shape_of_model.emplace(object->mesh, movable_shape(object->mesh, entry)).first;
    if (!found->second) continue;
    RigidBody* body =
        create_movable_body(entry.mass, entry.linear_damping, entry.angular_damping, found->second);
    // The object is left without a new body, and the rest go on.
    if (!body) continue;
    Transform t;
    t.basis = phys_quaternion_to_basis(
        Quaternion{object->rotation[0], object->rotation[1], object->rotation[2], object->rotation[3]});
    t.origin = {object->position[0], object->position[1], object->position[2], 0.0f};
    body->set_world_transform(t);
    body->collision_flags |= kCollisionFlagContactCallback;
    // The owner lets race_contact_added keep the object in the world and makes
    // race_contact_processed raise the car's contact flag. The -1 and zeros mark it as neither
    // gate, finish nor road deck.
    body->user_pointer = new ObjectTag{object, -1, 0, 0};
    object->body = body;
  }
}
