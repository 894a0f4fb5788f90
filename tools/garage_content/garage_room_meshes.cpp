#include <cmath>

#include "tools/garage_content/garage_mesh_builder.h"
#include "tools/garage_content/garage_room.h"

namespace {

constexpr float kWall = 7.2f;       // the walls stand at x and y = +-7.2
constexpr float kHeight = 6.0f;     // the ceiling's height above the floor
constexpr float kLifter = 0.1421f;  // the lifter's top, the car's ground, above the floor
constexpr float kPi = 3.14159265f;

// Picture regions shared by a model and its picture (garage_room_pictures.cpp keeps the same).
constexpr UvRect kTop = {0, 0, 1, 0.5f};
constexpr UvRect kBottom = {0, 0.5f, 1, 1};
constexpr UvRect kLeft = {0, 0, 0.5f, 1};
constexpr UvRect kRight = {0.5f, 0, 1, 1};

MeshSource floor() {
  GarageMeshBuilder b;
  b.quad({-kWall, -kWall, 0}, {kWall, -kWall, 0}, {kWall, kWall, 0}, {-kWall, kWall, 0}, kWholePicture);
  return b.source();
}

MeshSource lifter() {
  GarageMeshBuilder b;
  b.cylinder(0, 0, 0, kLifter, 2.9f, 64, {0, 0.875f, 1, 1}, {0, 0, 0.875f, 0.875f});
  return b.source();
}

MeshSource stairs() {
  GarageMeshBuilder b;
  b.ring(0, 0, 0, 0.07f, 2.9f, 3.25f, 64, kWholePicture);
  return b.source();
}

// A wall of the room seen from inside: from (x0, y0) to (x1, y1) along the floor, left to right.
void wall(GarageMeshBuilder* b, float x0, float y0, float x1, float y1, UvRect uv) {
  b->quad({x0, y0, 0}, {x1, y1, 0}, {x1, y1, kHeight}, {x0, y0, kHeight}, uv);
}

MeshSource wall_main(bool north) {
  GarageMeshBuilder b;
  const UvRect face = {0, 0, 1, 0.75f};
  if (north) {
    wall(&b, -kWall, kWall, kWall, kWall, face);
    // The ceiling, seen from below.
    b.quad({-kWall, kWall, kHeight}, {kWall, kWall, kHeight}, {kWall, -kWall, kHeight},
           {-kWall, -kWall, kHeight}, {0, 0.75f, 1, 1});
  } else {
    wall(&b, kWall, -kWall, -kWall, -kWall, face);
  }
  return b.source();
}

MeshSource wall_side(bool east) {
  GarageMeshBuilder b;
  if (east) {
    wall(&b, kWall, kWall, kWall, -kWall, kLeft);  // with the roller door
  } else {
    wall(&b, -kWall, -kWall, -kWall, kWall, kRight);
  }
  return b.source();
}

// Small boxes on the walls at the given places: (x, y) on a wall, z the box's middle.
MeshSource sockets() {
  GarageMeshBuilder b;
  const float places[][3] = {{kWall - 0.05f, -5.0f, 0.45f}, {kWall - 0.05f, 0.8f, 1.1f},
                             {-kWall + 0.05f, 1.0f, 1.1f},  {-3.0f, kWall - 0.05f, 1.1f},
                             {4.0f, kWall - 0.05f, 1.1f},   {-1.0f, -kWall + 0.05f, 1.1f},
                             {5.0f, -kWall + 0.05f, 0.45f}};
  for (const auto& p : places) {
    const bool on_x = std::fabs(p[0]) > 7.0f;
    const float hx = on_x ? 0.05f : 0.12f, hy = on_x ? 0.12f : 0.05f;
    b.box({p[0] - hx, p[1] - hy, p[2] - 0.08f}, {p[0] + hx, p[1] + hy, p[2] + 0.08f}, kWholePicture);
  }
  return b.source();
}

MeshSource hose() {
  GarageMeshBuilder b;
  // A reel on the west wall: its drum along x, the coiled hose around it, a hose hanging down.
  b.cylinder_x(5.9f, 1.6f, -kWall, -kWall + 0.3f, 0.32f, 24, kTop, kTop);
  const int coil = b.mark();
  b.ring(0, 0, 0.02f, 0.26f, 0.22f, 0.3f, 24, kBottom);
  // The ring lies in the xy plane: stand it up on the wall by turning y into z.
  MeshSource s = b.source();
  for (size_t i = static_cast<size_t>(coil); i < s.vertices.size(); ++i) {
    MeshVertex& v = s.vertices[i];
    const float x = v.position[0], y = v.position[1], z = v.position[2];
    const float ny = v.normal[1], nz = v.normal[2], nx = v.normal[0];
    v.position[0] = -kWall + z;
    v.position[1] = 5.9f + x;
    v.position[2] = 1.6f + y;
    v.normal[0] = nz;
    v.normal[1] = nx;
    v.normal[2] = ny;
  }
  GarageMeshBuilder tail;
  tail.box({-kWall + 0.12f, 6.18f, 0.25f}, {-kWall + 0.18f, 6.24f, 1.6f}, kBottom);
  for (const MeshVertex& v : tail.source().vertices) s.vertices.push_back(v);
  const auto base = static_cast<uint16_t>(s.vertices.size() - tail.source().vertices.size());
  for (uint16_t i : tail.source().indices) s.indices.push_back(static_cast<uint16_t>(base + i));
  return s;
}

MeshSource cables() {
  GarageMeshBuilder b;
  // Cable trays along the four walls below the ceiling, and drops to the sockets.
  const float z0 = 2.6f, z1 = 2.68f, w = 0.12f;
  b.box({-kWall, kWall - w, z0}, {kWall, kWall, z1}, kTop);
  b.box({-kWall, -kWall, z0}, {kWall, -kWall + w, z1}, kTop);
  b.box({kWall - w, -kWall, z0}, {kWall, kWall, z1}, kTop);
  b.box({-kWall, -kWall, z0}, {-kWall + w, kWall, z1}, kTop);
  const float drops[][2] = {{kWall - 0.04f, 0.8f},
                            {-kWall + 0.04f, 1.0f},
                            {-3.0f, kWall - 0.04f},
                            {4.0f, kWall - 0.04f},
                            {-1.0f, -kWall + 0.04f}};
  for (const auto& d : drops)
    b.box({d[0] - 0.02f, d[1] - 0.02f, 1.18f}, {d[0] + 0.02f, d[1] + 0.02f, z0}, kBottom);
  return b.source();
}

MeshSource table() {
  GarageMeshBuilder b;
  // Origin 0.234 above the floor; the top 0.9 above it.
  const float floor = -0.234f, top = 0.666f;
  b.box2({-0.9f, -0.45f, top - 0.06f}, {0.9f, 0.45f, top}, kBottom, kTop);
  for (float x : {-0.84f, 0.8f})
    for (float y : {-0.4f, 0.36f}) b.box({x, y, floor}, {x + 0.04f, y + 0.04f, top - 0.06f}, kBottom);
  b.box({-0.84f, -0.4f, floor + 0.15f}, {0.84f, 0.4f, floor + 0.18f}, kBottom);
  return b.source();
}

MeshSource chair() {
  GarageMeshBuilder b;
  b.box({-0.24f, -0.24f, 0.44f}, {0.24f, 0.24f, 0.52f}, kTop);
  b.box({-0.24f, 0.2f, 0.55f}, {0.24f, 0.26f, 1.0f}, kTop);
  b.box({-0.02f, 0.2f, 0.5f}, {0.02f, 0.24f, 0.58f}, kBottom);
  b.cylinder(0, 0, 0.06f, 0.44f, 0.03f, 8, kBottom, kBottom);
  for (int i = 0; i < 5; ++i) {
    const int m = b.mark();
    b.box({0, -0.02f, 0.02f}, {0.3f, 0.02f, 0.06f}, kBottom);
    b.transform_since(m, 2 * kPi * static_cast<float>(i) / 5, {0, 0, 0});
  }
  return b.source();
}

MeshSource fire() {
  GarageMeshBuilder b;
  b.cylinder(0, 0, 0, 0.5f, 0.09f, 16, kTop, {0.5f, 0.5f, 1, 1});
  b.cylinder(0, 0, 0.5f, 0.58f, 0.03f, 8, {0, 0.5f, 0.5f, 1}, {0, 0.5f, 0.5f, 1});
  b.box({-0.1f, -0.015f, 0.56f}, {0.06f, 0.015f, 0.6f}, {0, 0.5f, 0.5f, 1});
  return b.source();
}

MeshSource monitor() {
  GarageMeshBuilder b;
  // Stands on a bench top 0.0991 above its origin; the screen faces -x.
  const float base = 0.0991f;
  b.box({-0.12f, -0.15f, base}, {0.12f, 0.15f, base + 0.02f}, {0.8f, 0.8f, 1, 1});
  b.box({0.0f, -0.03f, base + 0.02f}, {0.04f, 0.03f, base + 0.2f}, {0.8f, 0.8f, 1, 1});
  b.box({-0.04f, -0.33f, base + 0.15f}, {0.02f, 0.33f, base + 0.55f}, {0.8f, 0.8f, 1, 1});
  // The screen, a hair in front of the frame.
  b.quad({-0.041f, 0.31f, base + 0.17f}, {-0.041f, -0.31f, base + 0.17f}, {-0.041f, -0.31f, base + 0.53f},
         {-0.041f, 0.31f, base + 0.53f}, {0, 0, 1, 0.75f});
  return b.source();
}

MeshSource barrel() {
  GarageMeshBuilder b;
  b.cylinder(0, 0, 0, 0.88f, 0.29f, 20, kTop, {0, 0.5f, 0.5f, 1});
  for (float z : {0.28f, 0.6f}) b.ring(0, 0, z, z + 0.03f, 0.28f, 0.305f, 20, {0.5f, 0.5f, 1, 1});
  return b.source();
}

MeshSource box() {
  GarageMeshBuilder b;
  b.box({-0.29f, -0.29f, 0}, {0.29f, 0.29f, 0.58f}, kWholePicture);
  return b.source();
}

// Boards' tops in the rack, above its origin on the floor.
constexpr float kShelfBoards[] = {0.15f, 0.65f, 1.15f, 1.646f, 2.1f};

MeshSource shelf() {
  GarageMeshBuilder b;
  // 0.45 deep along x (open to +x), 1.2 wide along y.
  for (float x : {-0.225f, 0.185f})
    for (float y : {-0.6f, 0.56f}) b.box({x, y, 0}, {x + 0.04f, y + 0.04f, 2.2f}, kTop);
  for (float z : kShelfBoards) b.box2({-0.225f, -0.6f, z - 0.03f}, {0.225f, 0.6f, z}, kBottom, kBottom);
  return b.source();
}

MeshSource shelves() {
  GarageMeshBuilder b;
  // A wide rack 0.6 deep and 2.4 wide with boxes on its boards.
  for (float x : {-0.3f, 0.26f})
    for (float y : {-1.2f, -0.02f, 1.16f}) b.box({x, y, 0}, {x + 0.04f, y + 0.04f, 2.6f}, kTop);
  const float boards[] = {0.3f, 0.9f, 1.5f, 2.1f};
  int k = 0;
  for (float z : boards) {
    b.box({-0.3f, -1.2f, z - 0.03f}, {0.3f, 1.2f, z}, kTop);
    for (float y = -1.1f; y < 1.0f; y += 0.55f) {
      const float w = 0.18f + 0.04f * static_cast<float>(k++ % 3);
      b.box({-0.25f, y, z}, {0.2f, y + 2 * w, z + 0.25f + 0.05f * static_cast<float>(k % 2)}, kBottom);
    }
  }
  return b.source();
}

MeshSource balance() {
  GarageMeshBuilder b;
  b.box2({-0.4f, -0.3f, 0}, {0.4f, 0.3f, 0.85f}, kTop, kBottom);
  b.cylinder_x(0.0f, 0.7f, 0.4f, 0.75f, 0.04f, 10, kBottom, kBottom);
  b.box({0.35f, -0.35f, 0.95f}, {0.8f, 0.35f, 1.05f}, kBottom);
  return b.source();
}

MeshSource trolley() {
  GarageMeshBuilder b;
  b.box2({-0.35f, -0.22f, 0.08f}, {0.35f, 0.22f, 0.92f}, kTop, kBottom);
  for (float x : {-0.3f, 0.3f})
    for (float y : {-0.17f, 0.17f}) b.cylinder(x, y, 0, 0.08f, 0.04f, 8, kBottom, kBottom);
  return b.source();
}

MeshSource storage() {
  GarageMeshBuilder b;
  // A tall cabinet, its doors to +x.
  b.box2({-0.25f, -0.5f, 0}, {0.25f, 0.5f, 2.0f}, kRight, kRight);
  b.quad({0.251f, -0.5f, 0.05f}, {0.251f, 0.5f, 0.05f}, {0.251f, 0.5f, 1.95f}, {0.251f, -0.5f, 1.95f}, kLeft);
  return b.source();
}

MeshSource tyres() {
  GarageMeshBuilder b;
  // Four tyres stacked from 0.136 below the origin.
  for (int i = 0; i < 4; ++i) {
    const float z0 = -0.136f + 0.225f * static_cast<float>(i);
    b.ring(0, 0, z0, z0 + 0.22f, 0.19f, 0.33f, 24, kWholePicture);
  }
  return b.source();
}

MeshSource tin() {
  GarageMeshBuilder b;
  b.cylinder(0, 0, -0.09f, 0.09f, 0.09f, 16, kTop, {0, 0.5f, 0.5f, 1});
  return b.source();
}

MeshSource goblet() {
  GarageMeshBuilder b;
  b.box({-0.07f, -0.07f, 0}, {0.07f, 0.07f, 0.06f}, kBottom);
  b.cylinder(0, 0, 0.06f, 0.2f, 0.02f, 10, kTop, kTop);
  b.cylinder(0, 0, 0.2f, 0.34f, 0.08f, 16, kTop, kTop);
  return b.source();
}

MeshSource poster() {
  GarageMeshBuilder b;
  b.quad({0, -0.4f, -0.55f}, {0, 0.4f, -0.55f}, {0, 0.4f, 0.55f}, {0, -0.4f, 0.55f}, kWholePicture);
  return b.source();
}

MeshSource audio() {
  GarageMeshBuilder b;
  // Hung on the south wall, 0.172 behind the origin; its front to +y.
  b.box({-0.2f, -0.172f, -0.25f}, {0.2f, 0.118f, 0.25f}, {0, 0, 0.25f, 1});
  b.quad({0.19f, 0.119f, -0.24f}, {-0.19f, 0.119f, -0.24f}, {-0.19f, 0.119f, 0.24f}, {0.19f, 0.119f, 0.24f},
         {0.25f, 0, 1, 1});
  return b.source();
}

}  // namespace

std::vector<NamedMesh> garage_room_meshes() {
  return {
      {"garage_floor.mlz", floor()},
      {"garage_lifter.mlz", lifter()},
      {"garage_stairs.mlz", stairs()},
      {"garage_wall_main1.mlz", wall_main(true)},
      {"garage_wall_main2.mlz", wall_main(false)},
      {"garage_wall_side1.mlz", wall_side(true)},
      {"garage_wall_side2.mlz", wall_side(false)},
      {"garage_socket.mlz", sockets()},
      {"garage_hose.mlz", hose()},
      {"garage_cables.mlz", cables()},
      {"garage_table.mlz", table()},
      {"garage_chair.mlz", chair()},
      {"garage_fire.mlz", fire()},
      {"garage_monitor.mlz", monitor()},
      {"garage_barel.mlz", barrel()},
      {"garage_box.mlz", box()},
      {"garage_shelf.mlz", shelf()},
      {"garage_shelves.mlz", shelves()},
      {"garage_balance.mlz", balance()},
      {"garage_trolley.mlz", trolley()},
      {"garage_storage.mlz", storage()},
      {"garage_tyres.mlz", tyres()},
      {"garage_tin.mlz", tin()},
      {"garage_goblet.mlz", goblet()},
      {"garage_poster.mlz", poster()},
      {"garage_audio.mlz", audio()},
  };
}
