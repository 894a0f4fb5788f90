// trackwriter SOURCE.json DOCUMENT.json [KEY]: writes the track document of a hand-written track source,
// or with KEY an object that holds the document under that key (the editor's default tracks keep it
// under "track_data").
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/base/json.h"
#include "tools/trackwriter/track_source.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: trackwriter SOURCE.json DOCUMENT.json [KEY]\n");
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
  Json document = track_source_to_document(source);
  if (argc == 4) document = Json{{argv[3], std::move(document)}};
  std::ofstream out(argv[2]);
  out << document.dump() << '\n';
  if (!out) {
    std::fprintf(stderr, "trackwriter: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
