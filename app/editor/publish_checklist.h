#pragma once

#include <string>
#include <vector>

#include "platform/foundation/json_fwd.h"

// One check of the publish checklist: what it checks, what it found, and whether it passed.
struct PublishChecklistItem {
  std::string caption;
  std::string value;
  bool passed = false;
};

// The four checks of an own track, in order: "Title", "Location", "Track type" and "Record".
// `trackInfo` is the track's construction row ("title", "city", "country", "type"); `record` the
// test-drive record the database answers for it (null when there is none).
std::vector<PublishChecklistItem> publish_checklist_items(const Json& trackInfo, const Json& record);
bool publish_checklist_passed(const std::vector<PublishChecklistItem>& items);

// The length of a UTF-8 text in UTF-16 units, as titles are measured.
size_t text_utf16_length(const std::string& utf8);
