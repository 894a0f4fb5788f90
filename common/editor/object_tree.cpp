/*
 * Wraps the generic box tree so that it holds scenery objects as untyped payloads. Insertion
 * writes the leaf's index into the object, and removal and moving find the leaf through that
 * index, so an object can sit in one tree at a time and must be inserted before it is moved or
 * removed. Queries turn the payloads back into objects.
 */
#include "common/editor/object_tree.h"

#include "common/model/scenery_object.h"

namespace {

constexpr uint32_t kFirstSlots = 16;
constexpr uint32_t kFirstStack = 256;

}  // namespace

ObjectTree* editor_object_tree_create() {
  ObjectTree* tree = new ObjectTree{};
  aabb2d_init(tree, kFirstSlots, kFirstStack);
  return tree;
}

void editor_object_tree_destroy(ObjectTree* tree) {
  if (!tree) return;
  aabb2d_destroy(tree);
  delete tree;
}

void editor_object_tree_insert(ObjectTree* tree, EditorSceneryObject* object) {
  object->editor_index = aabb2d_insert(tree, aabb2d_fatten(object->footprint.box, kObjectTreeMargin),
                                       static_cast<void*>(object));
}

void editor_object_tree_remove(ObjectTree* tree, EditorSceneryObject* object) {
  // Both calls need the leaf's index, so editor_index is reset only after them.
  aabb2d_remove_leaf(tree, object->editor_index);
  aabb2d_free_node(tree, object->editor_index);
  object->editor_index = -1;
}

void editor_object_tree_move(ObjectTree* tree, EditorSceneryObject* object) {
  editor_object_tree_remove(tree, object);
  editor_object_tree_insert(tree, object);
}

MicroVector<EditorSceneryObject*> editor_object_tree_query(ObjectTree* tree, const AxisBox& box) {
  MicroVector<void*> found(scratch_allocator);
  aabb2d_query_box(tree, box, &found);
  MicroVector<EditorSceneryObject*> objects(scratch_allocator);
  objects.reserve_exact(found.size);
  for (void* object : found) objects.append(static_cast<EditorSceneryObject*>(object));
  return objects;
}
