// Draws every named picture of the UI from the readable list into the bundle, at 1x and @2x.
//
//   uiart LIST OUT_DIR FLAGS_DIR
//
// The list's format is described in art_list.h; FLAGS_DIR holds the flag set's drawings, one SVG file
// a country ("de.svg"). A list with faults, or a flag without its drawing, writes nothing and names
// them.
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "tools/ui_art/art_drawing.h"
#include "tools/ui_art/art_list.h"

// fontconfig, which sets the words of the pictures, keeps a process-wide cache that is never freed;
// our own leaks still show.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: uiart LIST OUT_DIR FLAGS_DIR\n");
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
  const std::string flags_dir = argv[3];
  for (const ArtImage& image : images ? *images : std::vector<ArtImage>()) {
    if (image.draw == "flag" && !path_exists(art_flag_file(flags_dir, image.name)))
      faults.push_back(image.name + ": the flag set has no " + art_flag_file(flags_dir, image.name));
  }
  if (!images || !faults.empty()) {
    for (const std::string& fault : faults) std::fprintf(stderr, "uiart: %s: %s\n", argv[1], fault.c_str());
    return 1;
  }
  for (const ArtImage& image : *images) {
    std::string error;
    if (!art_write(image, argv[2], flags_dir, &error)) {
      std::fprintf(stderr, "uiart: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
