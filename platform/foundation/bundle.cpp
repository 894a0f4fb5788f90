/*
 * Finds files in one folder and answers lookups in its information dictionary and string tables.
 * Both kinds of dictionary pass through one reader that always returns a JSON object, so the
 * lookups need no failure path. Each is read on first use and then kept in the bundle, which means
 * later changes to the files are not seen.
 */
#include "platform/foundation/bundle.h"

#include "platform/base/json.h"
#include "platform/base/json_depth.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"

namespace {

// Reads a bundle dictionary. The wording of string tables comes with the screens, so a missing
// file is normal and gives an empty dictionary; a damaged one is logged and read as empty.
Json read_bundle_dictionary(const std::string& path) {
  if (!path_exists(path)) return Json::object();
  std::string text;
  path_read_file(path, &text);
  if (!json_depth_within_limit(text)) {
    LOG("bundle file %s is not a JSON dictionary (%s); ignoring it", path.c_str(), kJsonTooDeepReason);
    return Json::object();
  }
  // With exceptions turned off, bad syntax comes back as a discarded value; valid JSON of another
  // kind, such as an array, is refused by the same test.
  Json dictionary = Json::parse(text, nullptr, false);
  if (dictionary.is_discarded() || !dictionary.is_object()) {
    LOG("bundle file %s is not a JSON dictionary; ignoring it", path.c_str());
    return Json::object();
  }
  return dictionary;
}

Bundle::StringMissHandler& string_miss_handler() {
  static Bundle::StringMissHandler handler;
  return handler;
}

}  // namespace

Bundle& Bundle::mainBundle() {
  // Never deleted, so code running during program exit can still use it.
  static Bundle* bundle = new Bundle(path_bundle_dir());
  return *bundle;
}

Bundle::Bundle(std::string path) : path_(std::move(path)) {}
Bundle::~Bundle() = default;

std::string Bundle::pathForResource(std::string_view name, std::string_view type) const {
  std::string file(name);
  if (!type.empty()) {
    file += '.';
    file += type;
  }
  std::string path = path_join(path_, file);
  return path_exists(path) ? path : std::string();
}

const Json& Bundle::infoDictionary() const {
  // An empty result is kept as well, so a missing file is looked for only once.
  if (!info_) info_ = std::make_unique<Json>(read_bundle_dictionary(path_join(path_, "Info.json")));
  return *info_;
}

std::string Bundle::objectForInfoDictionaryKey(const std::string& key) const {
  const Json& info = infoDictionary();
  auto it = info.find(key);
  return it != info.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const Json& Bundle::table(const std::string& name) const {
  // Creates an empty slot for a new name. The dictionary it then receives is never replaced, so
  // the returned reference holds as long as the bundle.
  auto& slot = tables_[name];
  if (!slot)
    slot = std::make_unique<Json>(read_bundle_dictionary(path_join(path_, "strings/" + name + ".json")));
  return *slot;
}

std::string Bundle::localizedStringForKey(const std::string& key, const std::string& value,
                                          const std::string& table_name) const {
  const std::string name = table_name.empty() ? "Localizable" : table_name;
  const Json& strings = table(name);
  auto it = strings.find(key);
  // An entry that is not a text counts as a miss, just like an absent key.
  if (it != strings.end() && it->is_string()) return it->get<std::string>();
  // The handler gets the resolved table name, "Localizable" rather than an empty one.
  if (string_miss_handler()) string_miss_handler()(name, key);
  return value.empty() ? key : value;
}

void Bundle::setStringMissHandler(StringMissHandler handler) { string_miss_handler() = std::move(handler); }
