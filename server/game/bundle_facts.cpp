/*
 * Gathers what the game server must know from the game's own bundle: the game's name, the themes'
 * server ids and the stages' server ids. A missing name, career or theme id stops the whole
 * configuration, while a stage without an id is just left out. Files are read through one helper
 * that turns failures into a null value, which the callers then test for.
 */
#include "server/game/bundle_facts.h"

#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"

namespace {

Json read_bundle_json(const std::string& bundleDir, const char* name) {
  std::string text;
  if (!path_read_file(path_join(bundleDir, name), &text)) return Json();
  // The false turns exceptions off: bad text gives a discarded value, which is no object and so
  // ends as null below, like a missing file.
  Json value = Json::parse(text, nullptr, false);
  return value.is_object() ? value : Json();
}

// The themes of the resource list by name, with their server ids; none when one does not read.
std::optional<std::map<std::string, int>> theme_server_ids(const std::string& bundleDir) {
  const Json resources = read_bundle_json(bundleDir, "resources.json");
  // The end iterator stands for "no list" in both cases, so the one test below covers an
  // unreadable file and a missing key.
  const auto files = resources.is_object() ? resources.find("themes") : resources.end();
  if (files == resources.end() || !files->is_array()) return std::nullopt;
  std::map<std::string, int> ids;
  for (const Json& file : *files) {
    const Json theme =
        file.is_string() ? read_bundle_json(bundleDir, file.get_ref<const std::string&>().c_str()) : Json();
    const auto name = theme.is_object() ? theme.find("name") : theme.end();
    const auto id = theme.is_object() ? theme.find("server_id") : theme.end();
    if (name == theme.end() || !name->is_string() || id == theme.end() || !id->is_number_integer()) {
      // One bad theme fails the lot, so a partial table is never taken for a full one.
      return std::nullopt;
    }
    // When two themes share a name, the later one in the list wins.
    ids[name->get<std::string>()] = id->get<int>();
  }
  return ids;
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
  std::optional<std::map<std::string, int>> themes = theme_server_ids(bundleDir);
  // An empty theme list reads without error but is refused here as well.
  if (!themes || themes->empty()) {
    LOG("the bundle in %s lacks its themes' names and server ids", bundleDir.c_str());
    return std::nullopt;
  }
  GameServerConfig config{.gameName = name->get<std::string>(), .themeServerIds = std::move(*themes)};
  for (const auto& [eventKey, event] : events->items()) {
    const auto stages = event.find("stages");
    // An event without a stages object adds nothing and does not fail the rest.
    if (stages == event.end() || !stages->is_object()) continue;
    for (const auto& [stageKey, stage] : stages->items()) {
      const auto id = stage.find("server_id");
      // Keyed by the stage alone, without its event: a stage key found under two events keeps the
      // id met last.
      if (id != stage.end() && id->is_number_integer()) config.stageServerIds[stageKey] = id->get<int64_t>();
    }
  }
  return config;
}
