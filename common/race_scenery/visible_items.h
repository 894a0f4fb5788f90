#pragma once

#include <cstdint>

#include "common/geometry/aabb_tree_2d.h"
#include "common/geometry/rect.h"
#include "common/microstl/micro_vector.h"

// The trees of a race drawn each frame as their foliage: those in the view rectangle and the view
// frustum, nearest first. Each view places its trees' foliage meshes in the world into one stream
// and draws it with one call per group of trees of one texture, grouped so that any two trees that
// may cover a common pixel are still drawn nearest first (overlap_groups.h). Main (GL) thread only.

struct SceneryObject;
struct ShadowBatch;

struct VisibleItem {
  SceneryObject* item;
  float distance;
};

struct VisibleItemList {
  MicroVector<VisibleItem> items;
  MicroVector<void*> found;  // the tree query's work list
};

// Builds the foliage batch of the current theme when none exists and gives the list room for 512
// entries. False (logged, naming the theme) when the theme's foliage meshes together hold more
// vertices than 16-bit indices reach; the list is then left empty.
bool visible_items_create(VisibleItemList* list);

// Fills the list with the trees whose box touches the view rectangle and passes the frustum test,
// nearest to the eye first (equal distances in no set order).
void visible_items_collect(VisibleItemList* list, ObjectTree2D* trees, const float eye[3],
                           const AxisBox& view);

// Collects and draws the visible trees with foliage (or foliage_fog when the weather is not clear).
void visible_items_draw(VisibleItemList* list, ObjectTree2D* trees, const float eye[3], const AxisBox& view);

// Frees the foliage batch when it exists and the list.
void visible_items_destroy(VisibleItemList* list);

// Whether the foliage batch exists.
bool visible_items_have_batch();

// Draws the vegetation shadow sprites with the daytime's shadow texture; the caller sets the polygon
// offset.
void veg_shadows_draw(ShadowBatch* batch);
