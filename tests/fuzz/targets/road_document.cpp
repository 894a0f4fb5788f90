// A road dictionary of a track document (JSON text with its base64 blobs). Differential: an accepted
// road saves, the save loads, and saving that gives the same dictionary.
#include <nlohmann/json.hpp>

#include "common/road/road_json.h"
#include "common/utils/json.h"
#include "tests/fuzz/fuzz_target.h"

FUZZ_TARGET(road_document) {
  std::optional<Json> dictionary = utils_json_from_data({data, size});
  if (!dictionary) return 0;
  Road road;
  if (road_load_json(*dictionary, &road)) {
    Json saved = road_save_json(&road);
    Road again;
    fuzz_require(road_load_json(saved, &again), "a saved road loads");
    fuzz_require(road_save_json(&again) == saved, "a loaded save saves the same dictionary");
    road_destroy(&again);
  }
  road_destroy(&road);
  return 0;
}
