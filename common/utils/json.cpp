#include "common/utils/json.h"

#include <cmath>
#include <string_view>

#include "platform/base/json.h"
#include "platform/base/json_read.h"
#include "platform/base/log.h"

namespace {

// The first value in the tree that JSON text cannot hold, as a reason; empty when there is none.
std::string unwritable_reason(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_float:
      return std::isfinite(value.get<double>()) ? "" : "invalid number value (NaN or infinity)";
    case Json::value_t::binary:
      return "binary data is not JSON";
    case Json::value_t::discarded:
      return "discarded value is not JSON";
    case Json::value_t::array:
    case Json::value_t::object:
      for (const Json& child : value) {
        std::string reason = unwritable_reason(child);
        if (!reason.empty()) return reason;
      }
      return "";
    default:
      return "";
  }
}

// Parses the text; on failure the reason says why and no value is returned.
std::optional<Json> parse_json(const char* begin, const char* end, bool allow_bare_value,
                               std::string& reason) {
  std::optional<Json> value = json_read(std::string_view(begin, static_cast<size_t>(end - begin)), &reason);
  if (!value || allow_bare_value || value->is_object() || value->is_array()) return value;
  reason = "the text is not an array or an object";
  return std::nullopt;
}

// The most of a text a log line shows: a damaged download may be megabytes long.
constexpr size_t kLoggedTextBytes = 300;

// The text's beginning for a log line, cut between two characters, with the whole size when cut.
std::string logged_excerpt(std::string_view text) {
  if (text.size() <= kLoggedTextBytes) return std::string(text);
  size_t cut = kLoggedTextBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

std::optional<std::string> utils_json_to_string(const Json& value) {
  std::string reason = unwritable_reason(value);
  if (reason.empty()) {
    try {
      return value.dump();
    } catch (const Json::exception& error) {
      reason = error.what();
    }
  }
  const std::string shown = logged_excerpt(value.dump(-1, ' ', false, Json::error_handler_t::replace));
  LOG("failed to dump json obj -> NSString* (object: %s), error: %s", shown.c_str(),
      logged_excerpt(reason).c_str());
  return std::nullopt;
}

std::optional<Json> utils_json_from_data(std::span<const uint8_t> bytes) {
  const char* begin = reinterpret_cast<const char*>(bytes.data());
  std::string reason;
  std::optional<Json> value = parse_json(begin, begin + bytes.size(), false, reason);
  if (!value) {
    const std::string text = logged_excerpt(std::string_view(begin, bytes.size()));
    LOG("failed to load json obj from NSData* (string: %s), error: %s", text.c_str(),
        logged_excerpt(reason).c_str());
  }
  return value;
}

std::optional<Json> utils_json_from_string(const std::string& text) {
  std::string reason;
  std::optional<Json> value = parse_json(text.data(), text.data() + text.size(), true, reason);
  if (!value) {
    LOG("failed to load json obj from NSString* (string: %s), error: %s", logged_excerpt(text).c_str(),
        logged_excerpt(reason).c_str());
  }
  return value;
}
