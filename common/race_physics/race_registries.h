#pragma once

// What the race world's builders share: the registries that phys_shutdown frees and the size of an
// area cell.

// World units per cell of the track area.
inline constexpr float kAreaCell = 400.0f;

class CollisionShape;
class IndexedTriangleMesh;
struct InternalEdgeInfo;

void phys_register_shape(CollisionShape* shape);
void phys_register_mesh(IndexedTriangleMesh* mesh);
void phys_register_edge_info(InternalEdgeInfo* info);
