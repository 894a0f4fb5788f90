#include "platform/base/json_read.h"

#include "platform/base/json.h"

std::optional<Json> json_read(std::string_view text, std::string* reason, int max_depth) {
  if (!json_depth_within_limit(text, max_depth)) {
    if (reason) *reason = "nested deeper than " + std::to_string(max_depth) + " levels";
    return std::nullopt;
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& error) {
    // Where, never what: the parser's own text quotes the bytes it read, and they may be a secret.
    if (reason) *reason = "parse error at byte " + std::to_string(error.byte);
  } catch (const Json::exception& error) {
    if (reason) *reason = error.what();
  }
  return std::nullopt;
}
