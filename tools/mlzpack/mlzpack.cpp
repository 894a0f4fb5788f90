// Writes a ".mlz" model from a Wavefront OBJ file:
//   mlzpack [--kind N] [--collision] [--bvh] [--shadow] input.obj output.mlz

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "tools/mlzpack/mesh_source.h"

// Options and paths may come in any order. Exit code 2 means wrong usage, 1 a failed read or
// write.
int main(int argc, char** argv) {
  MeshSource source;
  const char* paths[2] = {nullptr, nullptr};
  int path_count = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // A trailing --kind without a number fails this test and ends in the usage message.
    if (arg == "--kind" && i + 1 < argc) {
      source.kind = std::atoi(argv[++i]);
    } else if (arg == "--collision") {
      source.collision = true;
    } else if (arg == "--bvh") {
      // The tree is built over the collision mesh, so this option switches that on too.
      source.collision = source.bvh = true;
    } else if (arg == "--shadow") {
      source.shadow = true;
    } else if (path_count < 2 && !arg.starts_with("--")) {
      paths[path_count++] = argv[i];
    } else {
      // Unknown options and a third path land here; -1 can never pass the check for two paths.
      path_count = -1;
      break;
    }
  }
  if (path_count != 2) {
    std::fprintf(stderr, "usage: mlzpack [--kind N] [--collision] [--bvh] [--shadow] input.obj output.mlz\n");
    return 2;
  }
  std::string error;
  if (!mesh_source_read_obj(paths[0], &source, &error)) {
    std::fprintf(stderr, "mlzpack: %s\n", error.c_str());
    return 1;
  }
  if (!mesh_source_write_mlz(source, paths[1])) {
    std::fprintf(stderr, "mlzpack: cannot write %s\n", paths[1]);
    return 1;
  }
  return 0;
}
