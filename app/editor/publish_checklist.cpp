/*
 * Turns a track's construction row and its test-drive record into display rows, each with a pass
 * flag, and folds those flags into one verdict. Texts are read through text_of, so a missing or
 * wrongly typed one becomes an empty string and fails its check. The type row has no failing
 * branch, so title, location and record alone decide the verdict.
 */
#include "app/editor/publish_checklist.h"

#include "app/editor/track_type_alert.h"
#include "app/player/player_json.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "ui/text_layout.h"

namespace {

constexpr size_t kMinimumTitleLength = 4;
constexpr const char* kUntitled = "Untitled track";

std::string text_of(const Json& info, const char* key) {
  const Json* value = json_member(info, key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

PublishChecklistItem title_item(const Json& trackInfo) {
  const std::string title = text_of(trackInfo, "title");
  // The placeholder is matched exactly, so "untitled track" in lower case goes on to the length
  // check.
  if (title.empty() || title == kUntitled) return {"Title", "Please set track title", false};
  // "abc" counts 3 and fails, while two characters of four UTF-8 bytes each already count 4 and
  // pass.
  if (text_utf16_length(title) < kMinimumTitleLength) {
    return {"Title", "Track title should have at least 4 letters", false};
  }
  return {"Title", title, true};
}

PublishChecklistItem location_item(const Json& trackInfo) {
  const std::string city = text_of(trackInfo, "city");
  if (city.empty()) return {"Location", "Please set track location", false};
  return {"Location", utils_format_string("%s, %s", city.c_str(), text_of(trackInfo, "country").c_str()),
          true};
}

PublishChecklistItem type_item(const Json& trackInfo) {
  return {"Track type", text_uppercase(track_type_name(json_int32(json_member(trackInfo, "type")))), true};
}

PublishChecklistItem record_item(const Json& record) {
  if (!record.is_object()) return {"Record", "Please do a test drive on track", false};
  const Json* time = json_member(record, "time");
  const double hundredths = time && time->is_number() ? time->get<double>() : 0.0;
  return {"Record", utils_make_time_string(static_cast<int32_t>(hundredths)), true};
}

}  // namespace

size_t text_utf16_length(const std::string& utf8) {
  size_t units = 0;
  for (unsigned char byte : utf8) {
    // Only lead bytes are counted: C3 A9 gives one unit, and F0 9F 98 80 gives two.
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    units += byte >= 0xF0 ? 2 : 1;        // four-byte sequences are surrogate pairs
  }
  return units;
}

std::vector<PublishChecklistItem> publish_checklist_items(const Json& trackInfo, const Json& record) {
  return {title_item(trackInfo), location_item(trackInfo), type_item(trackInfo), record_item(record)};
}

// An empty list passes, since no item in it fails.
bool publish_checklist_passed(const std::vector<PublishChecklistItem>& items) {
  for (const PublishChecklistItem& item : items) {
    if (!item.passed) return false;
  }
  return true;
}
