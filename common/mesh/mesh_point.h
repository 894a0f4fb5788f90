#pragma once

// Points of the mesh module's lists: three floats packed (12 bytes), or three floats in a four-float
// slot (16 bytes) where a list is read with vector loads.
struct Point3 {
  float x, y, z;
};
static_assert(sizeof(Point3) == 12);

struct Point4 {
  float x, y, z, w;
};
static_assert(sizeof(Point4) == 16);
