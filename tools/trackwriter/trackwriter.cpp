// trackwriter SOURCE.json DOCUMENT.json: writes the track document of a hand-written track source.
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tools/trackwriter/track_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: trackwriter SOURCE.json DOCUMENT.json\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream text;
  text << in.rdbuf();
  const Json source = Json::parse(text.str(), nullptr, false);
  if (!in || source.is_discarded()) {
    std::fprintf(stderr, "trackwriter: %s is not JSON\n", argv[1]);
    return 1;
  }
  const Json document = track_source_to_document(source);
  std::ofstream out(argv[2]);
  out << document.dump() << '\n';
  if (!out) {
    std::fprintf(stderr, "trackwriter: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
