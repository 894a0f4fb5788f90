// Draws every named picture of the UI from the readable list into the bundle, at 1x and @2x.
//
//   uiart LIST OUT_DIR
//
// A world picture reads its place table from the list's folder.
// The list's format is described in art_list.h. A list with faults writes nothing and names them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "platform/services/geo_places.h"
#include "tools/ui_art/art_drawing.h"
#include "tools/ui_art/art_list.h"

// fontconfig, which sets the words of the pictures, keeps a process-wide cache that is never freed;
// our own leaks still show.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

// The world's land discs: the places of the geocoder's table.
bool read_spots(const std::string& path, ArtImage* world) {
  std::string text;
  if (!path_read_file(path, &text)) return false;
  const std::optional<std::vector<GeoPlace>> places = geo_places_read(text);
  if (!places) return false;
  for (const GeoPlace& place : *places)
    world->spots.emplace_back(place.coordinate.latitude, place.coordinate.longitude);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: uiart LIST OUT_DIR\n");
    return 2;
  }
  std::ifstream file(argv[1]);
  if (!file) {
    std::fprintf(stderr, "uiart: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << file.rdbuf();
  std::vector<std::string> faults;
  std::optional<std::vector<ArtImage>> images = art_read_list(text.str(), &faults);
  if (!images) {
    for (const std::string& fault : faults) std::fprintf(stderr, "uiart: %s: %s\n", argv[1], fault.c_str());
    return 1;
  }
  const std::string list_dir = std::filesystem::path(argv[1]).parent_path().string();
  for (ArtImage& image : *images) {
    if (image.draw == "world" && !read_spots(path_join(list_dir, image.places), &image)) {
      std::fprintf(stderr, "uiart: %s: cannot read the place table %s\n", image.name.c_str(),
                   image.places.c_str());
      return 1;
    }
  }
  for (const ArtImage& image : *images) {
    std::string error;
    if (!art_write(image, argv[2], &error)) {
      std::fprintf(stderr, "uiart: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
