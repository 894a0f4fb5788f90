// Writes the garage room's models and pictures into the bundle folder.
//   garagecontent BUNDLE_DIR

#include <cstdio>
#include <string>

#include "tools/garage_content/garage_room.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: garagecontent BUNDLE_DIR\n");
    return 2;
  }
  const std::string bundle = argv[1];
  for (const NamedMesh& mesh : garage_room_meshes()) {
    if (!mesh_source_write_mlz(mesh.source, bundle + "/" + mesh.file)) {
      std::fprintf(stderr, "garagecontent: cannot write %s\n", mesh.file.c_str());
      return 1;
    }
  }
  for (const NamedPicture& picture : garage_room_pictures()) {
    if (!picture.picture.write(bundle + "/" + picture.file, picture.alpha)) {
      std::fprintf(stderr, "garagecontent: cannot write %s\n", picture.file.c_str());
      return 1;
    }
  }
  return 0;
}
