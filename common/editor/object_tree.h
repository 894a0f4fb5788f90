#pragma once

#include <cstdint>

#include "common/geometry/aabb_tree_2d.h"
#include "common/geometry/rect.h"
#include "common/microstl/micro_vector.h"

struct EditorSceneryObject;

// The editor's spatial index of placed objects: the engine's 2-D box tree with one leaf per object,
// whose payload is the object. It starts with 16 node slots and doubles them when they run out;
// freed nodes are reused, so once the pool has the track's size an edit allocates nothing.
using ObjectTree = ObjectTree2D;

// How far an object's leaf box reaches beyond its footprint box on every side.
inline constexpr float kObjectTreeMargin = 0.1f;

// A new empty tree of 16 free node slots and a traversal stack of 256 entries.
ObjectTree* editor_object_tree_create();
// Frees the tree and its storage; the objects are the caller's.
void editor_object_tree_destroy(ObjectTree* tree);

// Adds a leaf for the object's footprint box grown by kObjectTreeMargin and stores its index in the
// object's editor_index.
void editor_object_tree_insert(ObjectTree* tree, EditorSceneryObject* object);
// Removes the object's leaf; its editor_index becomes -1.
void editor_object_tree_remove(ObjectTree* tree, EditorSceneryObject* object);
// Removes the leaf and inserts it again with the object's current box.
void editor_object_tree_move(ObjectTree* tree, EditorSceneryObject* object);

// Every object whose leaf box overlaps the box, borders included, each once, in traversal order.
// The result is on the scratch allocator.
MicroVector<EditorSceneryObject*> editor_object_tree_query(ObjectTree* tree, const AxisBox& box);
