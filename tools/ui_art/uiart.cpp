// Draws every named picture of the UI from the readable list into the bundle, at 1x and @2x.
//
//   uiart LIST OUT_DIR
//
// The list's format is described in art_list.h. A list with faults writes nothing and names them.
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/ui_art/art_drawing.h"
#include "tools/ui_art/art_list.h"

// fontconfig, which sets the words of the pictures, keeps a process-wide cache that is never freed;
// our own leaks still show.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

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
  for (const ArtImage& image : *images) {
    std::string error;
    if (!art_write(image, argv[2], &error)) {
      std::fprintf(stderr, "uiart: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
