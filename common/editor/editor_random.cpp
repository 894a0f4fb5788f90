/*
 * Draws random numbers through a replaceable function pointer; the default engine is seeded on its
 * first use and then kept.
 */
#include "common/editor/editor_random.h"

#include <random>

namespace {

uint32_t system_random() {
  static std::mt19937 engine{std::random_device{}()};
  return static_cast<uint32_t>(engine());
}

EditorRandomSource source = system_random;

}  // namespace

uint32_t editor_random() { return source(); }

void editor_set_random_source(EditorRandomSource replacement) {
  source = replacement ? replacement : system_random;
}
