#include "app/player/server_reply.h"

#include <nlohmann/json.hpp>

namespace {

bool read_code(const Json& object, int& code) {
  auto found = object.find("code");
  if (found == object.end()) return false;
  if (found->is_number_integer()) {
    code = found->get<int>();
    return true;
  }
  if (found->is_string()) {
    try {
      size_t used = 0;
      const std::string& text = found->get_ref<const std::string&>();
      code = std::stoi(text, &used);
      return used == text.size();
    } catch (const std::exception&) {
      return false;
    }
  }
  return false;
}

}  // namespace

ServerReply server_reply_read(const std::string& body, ServerReplyRule rule) {
  ServerReply reply;
  Json object = Json::parse(body, nullptr, false);
  if (!object.is_object()) return reply;

  bool has_code = read_code(object, reply.code);
  auto message = object.find("message");
  if (message != object.end() && message->is_string()) reply.message = message->get<std::string>();
  bool accepted = has_code && (rule == ServerReplyRule::CodeBelowOne ? reply.code < 1 : reply.code == 0);
  reply.outcome = accepted ? ServerOutcome::Succeeded : ServerOutcome::Refused;
  reply.object = std::make_shared<const Json>(std::move(object));
  return reply;
}

bool server_record_stored(const std::string& body) {
  return server_reply_read(body, ServerReplyRule::CodeBelowOne).outcome == ServerOutcome::Succeeded;
}
