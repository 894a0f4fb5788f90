/*
 * Reads single values of a car model by walking nested JSON objects key by key. The typed readers
 * go through at(), and at() through optional(), so a missing key, a wrong kind or a short array
 * ends in fail(). Only optional() reports absence to its caller, as null.
 */
#include "common/resources/car_description.h"

#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

const Json* find(const Json& object, std::string_view key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

// fail() prints this name, so it is found with lookups that cannot stop the program, and a
// placeholder stands in when there is no mesh text.
CarDescription::CarDescription(const Json& model) : model_(model) {
  const Json* body = model.is_object() ? find(model, "body") : nullptr;
  const Json* mesh = body && body->is_object() ? find(*body, "mesh") : nullptr;
  name_ = mesh && mesh->is_string() ? mesh->get<std::string>() : std::string("(no body mesh)");
}

const Json* CarDescription::optional(std::initializer_list<std::string_view> path) const {
  const Json* value = &model_;
  for (std::string_view key : path) {
    // A value on the way that is not an object counts as a missing key.
    value = value->is_object() ? find(*value, key) : nullptr;
    if (!value) return nullptr;
  }
  return value;
}

const Json& CarDescription::at(std::initializer_list<std::string_view> path) const {
  const Json* value = optional(path);
  if (!value) fail(path, "is missing");
  return *value;
}

// The pointer leads into the string held by the model, so it lives no longer than that.
const char* CarDescription::text(std::initializer_list<std::string_view> path) const {
  const Json& value = at(path);
  if (!value.is_string()) fail(path, "is not a text");
  return value.get_ref<const std::string&>().c_str();
}

float CarDescription::number(std::initializer_list<std::string_view> path) const {
  const Json& value = at(path);
  if (!value.is_number()) fail(path, "is not a number");
  return value.get<float>();
}

float CarDescription::element(std::initializer_list<std::string_view> path, size_t i) const {
  const Json& value = at(path);
  if (!value.is_array() || value.size() <= i || !value[i].is_number()) fail(path, "has too few numbers");
  return value[i].get<float>();
}

void CarDescription::fail(std::initializer_list<std::string_view> path, const char* problem) const {
  std::string keys;
  // The path {"body", "mesh"} is printed as "body" → "mesh".
  for (std::string_view key : path) keys += (keys.empty() ? "\"" : " → \"") + std::string(key) + "\"";
  FATAL("car %s: %s %s", name_.c_str(), keys.c_str(), problem);
}
