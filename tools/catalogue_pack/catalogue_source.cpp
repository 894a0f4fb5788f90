/*
 * Turns the readable JSON of a catalogue into packed bytes and refuses a source whose
 * cross-references don't hold. The text is parsed, checked by the fault function of its kind, then
 * written out again as compact JSON and compressed. A fault function returns the first problem it
 * meets as text, and an empty text means a pass. Both rely on the caller having checked that the
 * root is a dictionary.
 */
#include "tools/catalogue_pack/catalogue_source.h"

#include "common/utils/lz4_pack.h"
#include "platform/base/json.h"

namespace {

using Json = nlohmann::json;

bool has_object(const Json& dictionary, const char* key) {
  auto found = dictionary.find(key);
  return found != dictionary.end() && found->is_object();
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// An empty text when the fleet holds what the game looks up, else the first fault.
std::string fleet_fault(const Json& fleet) {
  // This comes before the lookups below, because operator[] on a const dictionary needs the key to
  // exist.
  for (const char* key : {"cars", "upgrade_parts", "car_classes"}) {
    if (!has_object(fleet, key)) return quoted(key) + " is not a dictionary";
  }
  const Json& parts = fleet["upgrade_parts"];
  const Json& classes = fleet["car_classes"];
  for (const auto& [carKey, car] : fleet["cars"].items()) {
    if (!car.is_object()) return "car " + carKey + " is not a dictionary";
    // A car without a class gets null here, which fails is_string and is reported like an unknown
    // class. The text is read only after that test, since get would throw on another type.
    const Json carClass = car.value("class", Json());
    if (!carClass.is_string() || !classes.contains(carClass.get<std::string>())) {
      return "car " + carKey + ": \"class\" names no class of \"car_classes\"";
    }
    if (!car.contains("upgrades")) continue;
    if (!car["upgrades"].is_object()) return "car " + carKey + ": \"upgrades\" is not a dictionary";
    for (const auto& [group, slots] : car["upgrades"].items()) {
      if (!slots.is_array()) return "car " + carKey + ": upgrade group " + group + " is not a list";
      for (const Json& slot : slots) {
        // value() throws on anything but a dictionary, so a slot of another type becomes null and
        // is reported as naming no known part.
        const Json key = slot.is_object() ? slot.value("key", Json()) : Json();
        if (!key.is_string() || !parts.contains(key.get<std::string>())) {
          return "car " + carKey + ": upgrade group " + group + " names a part that \"upgrade_parts\" lacks";
        }
      }
    }
  }
  return "";
}

// An empty text when the career holds what the game looks up, else the first fault.
std::string career_fault(const Json& career) {
  for (const char* key : {"events", "opponents"}) {
    if (!has_object(career, key)) return quoted(key) + " is not a dictionary";
  }
  const Json& events = career["events"];
  if (!events.contains("E1")) return "the first event \"E1\" is missing";
  auto seasons = career.find("seasons");
  if (seasons == career.end() || !seasons->is_array() || seasons->size() != 4) {
    return "\"seasons\" is not a list of four seasons";
  }
  for (size_t i = 0; i < seasons->size(); ++i) {
    const Json& season = (*seasons)[i];
    // A season that isn't a dictionary, or has no "events", becomes null and fails the list test;
    // an empty list passes. The messages count seasons from 0.
    const Json list = season.is_object() ? season.value("events", Json()) : Json();
    if (!list.is_array()) return "season " + std::to_string(i) + ": \"events\" is not a list";
    for (const Json& key : list) {
      if (!key.is_string() || !events.contains(key.get<std::string>())) {
        return "season " + std::to_string(i) + " lists an event that \"events\" lacks";
      }
    }
  }
  return "";
}

}  // namespace

std::optional<CatalogueKind> catalogue_kind_named(const std::string& name) {
  if (name == "fleet") return CatalogueKind::Fleet;
  if (name == "career") return CatalogueKind::Career;
  return std::nullopt;
}

std::optional<ByteBuffer> catalogue_pack_source(CatalogueKind kind, const std::string& text,
                                                std::string& error) {
  Json source;
  try {
    source = Json::parse(text);
  } catch (const Json::exception& failure) {
    error = failure.what();
    return std::nullopt;
  }
  if (!source.is_object()) {
    error = "the source is not a dictionary";
    return std::nullopt;
  }
  // This replaces whatever the caller had in error, so the text is empty after a pass.
  error = kind == CatalogueKind::Fleet ? fleet_fault(source) : career_fault(source);
  if (!error.empty()) return std::nullopt;
  // The parsed value is packed, not the text as read, so the source's spacing and indentation
  // don't reach the bundle.
  const std::string packed = source.dump();
  return utils_lz4_pack(reinterpret_cast<const uint8_t*>(packed.data()), static_cast<int32_t>(packed.size()));
}
