#pragma once

#include <cmath>
#include <cstring>

#include "common/celltree/celltree.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/mesh.h"
#include "common/model/scenery_object.h"
#include "common/resources/theme.h"
#include "tests/support/theme_fixture.h"

// A theme built in memory with the six special objects in its object table and distinct light per
// weather, made current (daytime 1) for the life of the fixture.
struct BatchTestTheme {
  Theme theme;
  ScopedScene scene;

  explicit BatchTestTheme(int weather = 1) : scene(&theme, 1, weather) {
    for (ThemeObject& object : theme.special_objects) theme.object_table.append(&object);
    LightBlock* blocks[3] = {&theme.daytime_configs[0].dry, &theme.daytime_configs[0].rain,
                             &theme.daytime_configs[0].fog};
    for (int w = 0; w < 3; ++w) {
      for (int c = 0; c < 3; ++c) {
        blocks[w]->ambient[c] = 0.1f * static_cast<float>(w + 1);
        blocks[w]->diffuse[c] = 0.2f * static_cast<float>(w + 1) + 0.01f * static_cast<float>(c);
      }
    }
    mesh_init_vertex_layouts();
  }
};

// A static object of the mesh standing at (x, y, z) with heading 0, its footprint the mesh's moved
// there.
inline SceneryObject batch_test_object(Mesh* mesh, float x, float y, float z = 0.0f, uint32_t texture = 7) {
  SceneryObject object{};
  object.mesh = mesh;
  object.texture = texture;
  const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  std::memcpy(object.model_matrix, matrix, sizeof matrix);
  object.z = z;
  object.footprint = mesh->footprint_rect;
  object.footprint.centre = object.footprint.centre + Vec2{x, y};
  object.footprint.box = {object.footprint.box.min_x + x, object.footprint.box.min_y + y,
                          object.footprint.box.max_x + x, object.footprint.box.max_y + y};
  object.position[0] = x;
  object.position[1] = y;
  object.tree_index = -1;
  return object;
}

// The leaf of the tree numbered cell.
inline const CellTreeNode* batch_test_leaf(CellTreeNode* tree, int32_t cell) {
  MicroVector<CellTreeNode*> leaves;
  celltree_collect_leaves(tree, &leaves);
  for (CellTreeNode* leaf : leaves)
    if (leaf->cell_index == cell) return leaf;
  return nullptr;
}
