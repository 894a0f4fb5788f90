#pragma once

#include <string>
#include <vector>

#include "tools/garage_content/garage_picture.h"
#include "tools/mlzpack/mesh_source.h"

// The garage room's content: the models of every mesh the props table names and the pictures of
// every texture it names, the irradiance map the car's paint reflects and the two flare sprites.

struct NamedMesh {
  std::string file;
  MeshSource source;
};

struct NamedPicture {
  std::string file;
  GaragePicture picture;
  bool alpha;
};

std::vector<NamedMesh> garage_room_meshes();
std::vector<NamedPicture> garage_room_pictures();
