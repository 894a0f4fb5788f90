#pragma once

#include <cstdint>

#include "common/geometry/aabb_tree_2d.h"
#include "common/geometry/rect.h"
#include "common/microstl/micro_vector.h"
#include "common/race_scenery/view_reach.h"

// The trees of a race drawn each frame as their foliage: those whose foliage box the view frustum
// holds, nearest first. Each view places its trees' foliage meshes in the world into one stream and
// draws it with one call per texture: foliage is cut out where its texture is clear and writes
// depth, so where two trees cover a pixel the nearer one shows whatever their order. Main (GL)
// thread only.

struct SceneryObject;
struct ShadowBatch;

struct VisibleItem {
  SceneryObject* item;
  float distance;
};

struct VisibleItemList {
  MicroVector<VisibleItem> items;
  MicroVector<void*> found;  // the tree query's work list
  ViewReach reach;           // of the trees' foliage, as they stood when the list was made
};

// Builds the foliage batch of the current theme when none exists, gives the list room for 512
// entries and notes how far the foliage of the trees (the race's vegetation tree, or null) reaches.
// False (logged, naming the theme) when the theme's foliage meshes together hold more vertices than
// 16-bit indices reach; the list is then left empty.
bool visible_items_create(VisibleItemList* list, ObjectTree2D* trees);

// Fills the list with the trees with foliage whose leaf box touches the view rectangle and whose
// foliage box passes the frustum test, nearest to the eye first (equal distances in no set order).
void visible_items_collect(VisibleItemList* list, ObjectTree2D* trees, const float eye[3],
                           const AxisBox& view);

// Collects the trees whose foliage can show in the view and draws them with foliage (or foliage_fog
// when the weather is not clear).
void visible_items_draw(VisibleItemList* list, ObjectTree2D* trees, const float eye[3]);

// Frees the foliage batch when it exists and the list.
void visible_items_destroy(VisibleItemList* list);

// Whether the foliage batch exists.
bool visible_items_have_batch();

// Draws the vegetation shadow sprites with the daytime's shadow texture; the caller sets the polygon
// offset.
void veg_shadows_draw(ShadowBatch* batch);
