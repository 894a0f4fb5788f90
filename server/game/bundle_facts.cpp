#include "server/game/bundle_facts.h"

#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"

namespace {

Json read_bundle_json(const std::string& bundleDir, const char* name) {
  std::string text;
  if (!path_read_file(path_join(bundleDir, name), &text)) return Json();
  Json value = Json::parse(text, nullptr, false);
  return value.is_object() ? value : Json();
}

}  // namespace

std::optional<GameServerConfig> game_server_config_from_bundle(const std::string& bundleDir) {
  const Json info = read_bundle_json(bundleDir, "Info.json");
  const Json career = read_bundle_json(bundleDir, "career.json");
  const auto name = info.is_object() ? info.find("CFBundleName") : info.end();
  const auto events = career.is_object() ? career.find("events") : career.end();
  if (!info.is_object() || name == info.end() || !name->is_string() || !career.is_object() ||
      events == career.end() || !events->is_object()) {
    LOG("the bundle in %s lacks the game's name or its career", bundleDir.c_str());
    return std::nullopt;
  }
  GameServerConfig config{.gameName = name->get<std::string>()};
  for (const auto& [eventKey, event] : events->items()) {
    const auto stages = event.find("stages");
    if (stages == event.end() || !stages->is_object()) continue;
    for (const auto& [stageKey, stage] : stages->items()) {
      const auto id = stage.find("server_id");
      if (id != stage.end() && id->is_number_integer()) config.stageServerIds[stageKey] = id->get<int64_t>();
    }
  }
  return config;
}
