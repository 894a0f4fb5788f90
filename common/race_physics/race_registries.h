#pragma once

// What the race world's builders share: the registries that phys_shutdown frees and the size of an
// area cell.

#include "common/resources/track_area.h"

class CollisionShape;
class IndexedTriangleMesh;
struct InternalEdgeInfo;

void phys_register_shape(CollisionShape* shape);
void phys_register_mesh(IndexedTriangleMesh* mesh);
void phys_register_edge_info(InternalEdgeInfo* info);
