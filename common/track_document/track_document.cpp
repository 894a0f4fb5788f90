/*
 * Reads the theme, area, light angle, roads and scenery out of a track document, checking type and
 * range before a value is handed on. Most readers log the fault and return no value, while the
 * light angle and the listing's theme name fall back to a default. Scenery passes through several
 * stages, from base64 text through optional inflating to the blob parser, with a size limit around
 * each; the setter runs the same stages backwards. Roads and texts are returned as pointers into
 * the document, so it must outlive them and stay unchanged meanwhile.
 */
#include "common/track_document/track_document.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "common/utils/codecs.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

constexpr uint32_t kMaxThemeName = 7;
constexpr uint32_t kMaxAreaCells = 16;

// A count stored as a number, integer or decimal alike, taken by its whole part as the writers' own
// numeric conversion does; no value when it is not a number or falls outside [min, max].
std::optional<int64_t> whole_number(const Json& value, int64_t min, int64_t max) {
  if (value.is_number_integer()) {
    // Tested as unsigned first: a number above the signed 64-bit range would turn negative in the
    // conversion below.
    if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(max)) return std::nullopt;
    const int64_t n = value.get<int64_t>();
    return n < min || n > max ? std::nullopt : std::optional<int64_t>(n);
  }
  if (!value.is_number()) return std::nullopt;
  // Cut towards zero before the range test: 16.9 counts as 16 and passes a limit of 16, while 0.9
  // becomes 0 and fails a minimum of 1.
  const double n = std::trunc(value.get<double>());
  // Written as a negated "inside" test so that NaN, for which both comparisons are false, is
  // refused before the cast.
  if (!(n >= static_cast<double>(min) && n <= static_cast<double>(max))) return std::nullopt;
  return static_cast<int64_t>(n);
}

}  // namespace

std::optional<std::string> track_document_theme(const Json& document) {
  if (!document.is_object() || !document.contains("theme")) {
    LOG("track nema \"theme\"");
    return std::nullopt;
  }
  const Json& theme = document["theme"];
  if (!theme.is_string() || theme.get_ref<const std::string&>().empty() ||
      theme.get_ref<const std::string&>().size() > kMaxThemeName) {
    LOG("track: \"theme\" is not a theme name");
    return std::nullopt;
  }
  return theme.get<std::string>();
}

std::string track_listing_theme_name(const Json* theme) {
  if (theme && theme->is_string()) return theme->get<std::string>();
  if (theme) {
    if (std::optional<int64_t> n = whole_number(*theme, INT32_MIN, INT32_MAX)) {
      return "theme" + std::to_string(*n);
    }
  }
  return "theme1";
}

std::optional<TrackArea> track_document_area(const Json& document) {
  const auto it = document.find("area");
  if (it == document.end() || !it->is_array() || it->size() < 2 || it->size() > 3) {
    LOG("track: \"area\" is not an array of two or three values");
    return std::nullopt;
  }
  TrackArea area{};
  for (int i = 0; i < 2; ++i) {
    const std::optional<int64_t> cells = whole_number((*it)[i], 1, kMaxAreaCells);
    if (!cells) {
      LOG("track: \"area\" element %d is not a size from 1 to %u", i, kMaxAreaCells);
      return std::nullopt;
    }
    (i == 0 ? area.width : area.height) = static_cast<uint32_t>(*cells);
  }
  if (it->size() == 3) {
    if (!(*it)[2].is_string()) {
      LOG("track: \"area\" surface is not a text");
      return std::nullopt;
    }
    area.surface = (*it)[2].get<std::string>();
  }
  return area;
}

float track_document_light_angle(const Json& document) {
  const auto it = document.find("horiz_light_angle");
  if (it == document.end() || !it->is_number()) return kTrackDefaultLightAngle;
  // A double beyond the float's range would become an infinite sun angle.
  const float angle = static_cast<float>(it->get<double>());
  if (!std::isfinite(angle)) {
    LOG("track: \"horiz_light_angle\" %g is no angle; %g taken", it->get<double>(),
        static_cast<double>(kTrackDefaultLightAngle));
    return kTrackDefaultLightAngle;
  }
  return angle;
}

std::optional<std::vector<const Json*>> track_document_roads(const Json& document) {
  const auto it = document.find("road");
  if (it == document.end()) {
    LOG("track: no \"road\"");
    return std::nullopt;
  }
  std::vector<const Json*> roads;
  // A lone object counts as a list of one road.
  if (it->is_object()) {
    roads.push_back(&*it);
    return roads;
  }
  if (!it->is_array() || it->empty() || it->size() > kTrackMaxRoads) {
    LOG("track: \"road\" is not a road or an array of 1 to %u roads", kTrackMaxRoads);
    return std::nullopt;
  }
  for (size_t i = 0; i < it->size(); ++i) {
    if (!(*it)[i].is_object()) {
      LOG("track: road %zu is not a dictionary", i);
      return std::nullopt;
    }
    roads.push_back(&(*it)[i]);
  }
  return roads;
}

// Null when the key is missing or holds no text. The pointer is the document's own string, not a
// copy.
const char* track_document_text(const Json& document, const char* key) {
  const auto it = document.find(key);
  if (it == document.end() || !it->is_string()) return nullptr;
  return it->get_ref<const std::string&>().c_str();
}

std::optional<SceneryBlob> track_document_scenery(const Json& document) {
  const char* text = track_document_text(document, "scenery");
  if (!text) {
    LOG("track: no \"scenery\" text");
    return std::nullopt;
  }
  // Checked before decoding, so an oversized text costs no decoding work or memory.
  if (std::strlen(text) > static_cast<size_t>(kSceneryMaxText)) {
    LOG("track: \"scenery\" longer than %d bytes", kSceneryMaxText);
    return std::nullopt;
  }
  std::optional<ByteBuffer> bytes = utils_base64_decode(text);
  if (!bytes) {
    LOG("track: \"scenery\" is not base64");
    return std::nullopt;
  }
  // The presence of "scenerylen" is what marks the blob as deflated; without it the decoded bytes
  // are the blob itself, and only their length is checked.
  const auto length_key = document.find("scenerylen");
  if (length_key != document.end()) {
    const std::optional<int64_t> read = whole_number(*length_key, 0, kSceneryMaxBytes);
    if (!read) {
      LOG("track: \"scenerylen\" is not a length from 0 to %d", kSceneryMaxBytes);
      return std::nullopt;
    }
    const int32_t length = static_cast<int32_t>(*read);
    bytes = utils_inflate_buffer(*bytes, length, kSceneryMaxBytes);
    if (!bytes) {
      LOG("track: \"scenery\" does not inflate");
      return std::nullopt;
    }
    // The length must match exactly, so a stream that ends early is refused here even if the
    // shortened blob would end between two records.
    if (bytes->length != length) {
      LOG("track: \"scenery\" inflates to %d bytes, not the %d of \"scenerylen\"", bytes->length, length);
      return std::nullopt;
    }
  } else if (bytes->length > kSceneryMaxBytes) {
    LOG("track: \"scenery\" blob longer than %d bytes", kSceneryMaxBytes);
    return std::nullopt;
  }
  // The records hold their own copies of the names, so the decoded bytes can go when this returns.
  return scenery_blob_parse(utils_buffer_to_data(*bytes));
}

void track_document_set_scenery(Json& document, const std::vector<SceneryRecord>& records) {
  const ByteBuffer blob = scenery_blob_encode(records);
  document["scenery"] = utils_base64_encode(utils_deflate_buffer(blob));
  // The length before deflating, which is what track_document_scenery compares the inflated size
  // with. Both keys have to be written together.
  document["scenerylen"] = blob.length;
}
