// A track document as the race and the editor read it: theme, area, light angle, the roads, the
// texts and the scenery blob. An input that does not start with '{' is a scenery blob by itself
// (no blob can: its first byte is a name length of at most 23 or the signature's 0xBA), so the blob
// reader is reached without base64 and zlib in between. Differential: the records of an accepted
// blob, written by the document's writer, read back equal.
#include "common/track_document/track_document.h"

#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>

#include "common/road/road_json.h"
#include "common/track_document/scenery_blob.h"
#include "common/utils/json.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_records(const SceneryRecord& a, const SceneryRecord& b) {
  return std::strcmp(a.name, b.name) == 0 && same_bits(a.x, b.x) && same_bits(a.y, b.y) &&
         same_bits(a.angle, b.angle) && a.flag == b.flag;
}

void check_written_blob_reads_back(const SceneryBlob& blob) {
  Json document = Json::object();
  track_document_set_scenery(document, blob.records);
  const std::optional<SceneryBlob> again = track_document_scenery(document);
  fuzz_require(again.has_value(), "a written scenery blob reads");
  fuzz_require(again->version == kSceneryVersion, "a written scenery blob has the current version");
  fuzz_require(again->records.size() == blob.records.size(), "a written scenery blob keeps every object");
  for (size_t i = 0; i < blob.records.size(); ++i) {
    fuzz_require(same_records(again->records[i], blob.records[i]),
                 "a written scenery object reads back equal");
  }
}

void read_roads(const Json& document) {
  const std::optional<std::vector<const Json*>> dictionaries = track_document_roads(document);
  if (!dictionaries) return;
  for (size_t i = 0; i < dictionaries->size(); ++i) {
    Road road;
    const bool read =
        i == 0 ? road_load_main_json(*(*dictionaries)[i], &road) : road_load_json(*(*dictionaries)[i], &road);
    road_destroy(&road);
    if (!read) return;
  }
}

}  // namespace

FUZZ_TARGET(track_document) {
  if (size > 0 && data[0] != '{') {
    const std::optional<SceneryBlob> blob = scenery_blob_parse({data, size});
    if (blob) check_written_blob_reads_back(*blob);
    return 0;
  }
  const std::optional<Json> document = utils_json_from_data({data, size});
  if (!document || !document->is_object()) return 0;
  track_document_theme(*document);
  track_document_area(*document);
  track_document_light_angle(*document);
  track_document_text(*document, "decals");
  track_document_text(*document, "vegetation_coverage");
  read_roads(*document);
  const std::optional<SceneryBlob> blob = track_document_scenery(*document);
  if (blob) check_written_blob_reads_back(*blob);
  return 0;
}
