// The career's stages, in two steps:
//   stagegen CAREER_SOURCE RUNS TRACK_DIR CAREER.json: lays out every career stage's track from its
//     seed, writes the track documents into TRACK_DIR under the stages' file names and the career with
//     each stage's roads, medal times and rewards (from the reference runs in RUNS) into CAREER.json.
//   stagegen --drive GAME CAREER_SOURCE BUNDLE_DIR RUNS: drives every stage's track in BUNDLE_DIR with
//     the reference driver of GAME's headless race, in each of its styles at the stage's daytime and
//     weather, and writes each stage's fastest clean run into RUNS; with a stage that has no clean run
//     it names the stage and what went wrong, writes nothing and fails.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/json.h"
#include "tools/stagegen/career_stages.h"
#include "tools/stagegen/reference_runs.h"

namespace {

bool write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text << '\n';
  if (out.flush()) return true;
  std::fprintf(stderr, "stagegen: cannot write %s\n", path.c_str());
  return false;
}

// The JSON object of the file, or null (with a message) when it is not one.
Json read_object(const char* path, const char* what) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  Json value = Json::parse(text.str(), nullptr, false);
  if (in && !value.is_discarded() && value.is_object()) return value;
  std::fprintf(stderr, "stagegen: %s is not %s\n", path, what);
  return nullptr;
}

int lay_out(char** argv) {
  const Json source = read_object(argv[1], "a career source");
  const Json runs = read_object(argv[2], "a file of reference runs");
  if (source.is_null() || runs.is_null() || !source.contains("events")) return 1;
  bool written = true;
  const Json career =
      career_with_stage_tracks(source, runs, [&](const std::string& file, const Json& document) {
        written = write_text(std::string(argv[3]) + "/" + file, document.dump()) && written;
      });
  return written && write_text(argv[4], career.dump(1)) ? 0 : 1;
}

int drive(char** argv) {
  const Json source = read_object(argv[3], "a career source");
  const std::string bundle = argv[4];
  const Json fleet = read_object((bundle + "/fleet.json").c_str(), "a fleet source");
  if (source.is_null() || fleet.is_null() || !source.contains("events")) return 1;
  std::string error;
  const Json runs = reference_runs(argv[2], source, fleet, bundle, error);
  if (runs.is_null()) {
    std::fprintf(stderr, "stagegen: %s\n", error.c_str());
    return 1;
  }
  return write_text(argv[5], runs.dump(1)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--drive") == 0) return drive(argv);
  if (argc == 5) return lay_out(argv);
  std::fprintf(stderr,
               "usage: stagegen CAREER_SOURCE RUNS TRACK_DIR CAREER.json\n"
               "       stagegen --drive GAME CAREER_SOURCE BUNDLE_DIR RUNS\n");
  return 2;
}
