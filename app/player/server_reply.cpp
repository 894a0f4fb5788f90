/*
 * Turns the text of a game-server answer into a ServerReply. The body is parsed, its code and
 * message are read, and the rule decides between Succeeded and Refused; a body that is no JSON
 * object leaves the reply at its defaults, Ignored with a null object.
 */
#include "app/player/server_reply.h"

#include <charconv>
#include <limits>

#include "platform/base/json.h"
#include "platform/base/json_read.h"

namespace {

// "code" as an int: an integer, or the whole decimal text of one. A value outside the int range is
// no code, so it can never be cut down to one that succeeds.
bool read_code(const Json& object, int& code) {
  auto found = object.find("code");
  if (found == object.end()) return false;
  if (found->is_number_unsigned()) {
    const uint64_t value = found->get<uint64_t>();
    // Compared before the cast, because 4294967296 cut to 32 bits would be 0, a success.
    if (value > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
    code = static_cast<int>(value);
    return true;
  }
  // This test also holds for unsigned numbers, so the unsigned branch has to come first.
  if (found->is_number_integer()) {
    const int64_t value = found->get<int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
    code = static_cast<int>(value);
    return true;
  }
  if (found->is_string()) {
    const std::string& text = found->get_ref<const std::string&>();
    const char* end = text.data() + text.size();
    int value = 0;
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // The number must fill the whole text: "12a" stops early and is refused, "-1" passes.
    if (error != std::errc() || stop != end || text.empty()) return false;
    code = value;
    return true;
  }
  return false;
}

}  // namespace

ServerReply server_reply_read(const std::string& body, ServerReplyRule rule) {
  ServerReply reply;
  std::optional<Json> read = json_read(body);
  if (!read || !read->is_object()) return reply;
  Json& object = *read;

  bool has_code = read_code(object, reply.code);
  auto message = object.find("message");
  if (message != object.end() && message->is_string()) reply.message = message->get<std::string>();
  bool accepted = has_code && (rule == ServerReplyRule::CodeBelowOne ? reply.code < 1 : reply.code == 0);
  reply.outcome = accepted ? ServerOutcome::Succeeded : ServerOutcome::Refused;
  // Moved last, after code and message have been read from the object.
  reply.object = std::make_shared<const Json>(std::move(object));
  return reply;
}
