// Writes the garage's models and pictures into the bundle folder: the room's, and the parts and
// pictures the garage adds to the fleet's cars.
//   garagecontent BUNDLE_DIR RESOURCES_DIR

#include <cstdio>
#include <string>

#include "tools/garage_content/garage_car_content.h"
#include "tools/garage_content/garage_room.h"

namespace {

bool write(const std::string& bundle, const std::vector<NamedMesh>& meshes,
           const std::vector<NamedPicture>& pictures) {
  for (const NamedMesh& mesh : meshes) {
    if (!mesh_source_write_mlz(mesh.source, bundle + "/" + mesh.file)) {
      std::fprintf(stderr, "garagecontent: cannot write %s\n", mesh.file.c_str());
      return false;
    }
  }
  for (const NamedPicture& picture : pictures) {
    if (!picture.picture.write(bundle + "/" + picture.file, picture.alpha)) {
      std::fprintf(stderr, "garagecontent: cannot write %s\n", picture.file.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: garagecontent BUNDLE_DIR RESOURCES_DIR\n");
    return 2;
  }
  const std::string bundle = argv[1];
  std::vector<GarageBody> bodies;
  std::string error;
  if (!garage_fleet_bodies(std::string(argv[2]) + "/fleet.json", &bodies, &error)) {
    std::fprintf(stderr, "garagecontent: %s\n", error.c_str());
    return 1;
  }
  const bool written = write(bundle, garage_room_meshes(), garage_room_pictures()) &&
                       write(bundle, garage_car_meshes(bodies), garage_car_pictures(bodies));
  return written ? 0 : 1;
}
