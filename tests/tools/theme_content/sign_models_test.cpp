// The bundle's turn signs of every theme: seen from either side of the board, "sign_left" shows its
// arrow pointing to the left and "sign_right" to the right.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "common/mesh/mesh.h"
#include "common/resources/mesh_file.h"
#include "common/utils/codecs.h"
#include "common/utils/files.h"

namespace {

constexpr float kBoardX = 0.06f;  // the board stands beside its pole, across x

// Where the arrow points as seen from the side the board faces on its face of normal (sign, 0, 0):
// +1 right, -1 left, 0 when the face is not there. The picture's arrow points along its u axis.
int arrow_seen_from(const Mesh& mesh, float side) {
  float u_at_low_y = 0, u_at_high_y = 0, low_y = 1e9f, high_y = -1e9f;
  for (int32_t i = 0; i < mesh.vertex_count; ++i) {
    const MeshVertex& v = mesh.vertices[i];
    if (std::fabs(v.position[0] - kBoardX) > 1e-3f || v.normal[0] * side < 0.99f) continue;
    if (v.position[1] < low_y) low_y = v.position[1], u_at_low_y = v.uv[0];
    if (v.position[1] > high_y) high_y = v.position[1], u_at_high_y = v.uv[0];
  }
  if (high_y <= low_y) return 0;
  // A viewer on the side the face looks to has its right hand toward y = side.
  const float arrow_along_y = u_at_high_y > u_at_low_y ? 1.0f : -1.0f;
  return arrow_along_y * side > 0 ? 1 : -1;
}

}  // namespace

TEST(SignModels, TheLeftTurnSignPointsLeftAndTheRightOneRightFromBothSides) {
  for (const char* theme : {"forest", "winter", "outback"}) {
    for (const auto& [kind, pointing] : {std::pair{"sign_left", -1}, std::pair{"sign_right", 1}}) {
      const std::string file = std::string(theme) + "_" + kind + ".mlz";
      SCOPED_TRACE(file);
      const std::optional<ByteBuffer> bytes = utils_lz4_unpack(utils_read_bundle_file(file.c_str()));
      ASSERT_TRUE(bytes);
      Mesh* mesh = mesh_create();
      mesh_file_parse(mesh, bytes->data, static_cast<uint32_t>(bytes->length), file.c_str());
      EXPECT_EQ(arrow_seen_from(*mesh, 1.0f), pointing);
      EXPECT_EQ(arrow_seen_from(*mesh, -1.0f), pointing);
      mesh_destroy(mesh);
    }
  }
}
