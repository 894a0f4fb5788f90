// stagegen CAREER_SOURCE.json TRACK_DIR CAREER.json: lays out every career stage's track from its seed,
// writes the track documents into TRACK_DIR under the stages' file names and the career with each
// stage's roads into CAREER.json.
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tools/stagegen/career_stages.h"

namespace {

bool write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text << '\n';
  if (out.flush()) return true;
  std::fprintf(stderr, "stagegen: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: stagegen CAREER_SOURCE.json TRACK_DIR CAREER.json\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream text;
  text << in.rdbuf();
  const Json source = Json::parse(text.str(), nullptr, false);
  if (!in || source.is_discarded() || !source.is_object() || !source.contains("events")) {
    std::fprintf(stderr, "stagegen: %s is not a career source\n", argv[1]);
    return 1;
  }
  bool written = true;
  const Json career = career_with_stage_tracks(source, [&](const std::string& file, const Json& document) {
    written = write_text(std::string(argv[2]) + "/" + file, document.dump()) && written;
  });
  return written && write_text(argv[3], career.dump(1)) ? 0 : 1;
}
