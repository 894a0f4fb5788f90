#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/utils/json_fwd.h"

// Looks values up in a car model dictionary of the fleet ("model" of a fleet car), which is bundle
// data: a key that is missing or of the wrong kind stops the program with a message naming the car
// (by its body mesh) and the key path. The dictionary must outlive the reader.
class CarDescription {
 public:
  explicit CarDescription(const Json& model);

  // The value at the key path, or null when a key on the way is missing.
  const Json* optional(std::initializer_list<std::string_view> path) const;
  const Json& at(std::initializer_list<std::string_view> path) const;
  const char* text(std::initializer_list<std::string_view> path) const;
  float number(std::initializer_list<std::string_view> path) const;
  // Element i of an array of numbers.
  float element(std::initializer_list<std::string_view> path, size_t i) const;

  // The car's name in messages: its body mesh.
  const std::string& name() const { return name_; }

  // Stops the program naming the car, the key path and the problem.
  [[noreturn]] void fail(std::initializer_list<std::string_view> path, const char* problem) const;

 private:
  const Json& model_;
  std::string name_;
};
