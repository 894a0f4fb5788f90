#pragma once

#include <cstdint>

// The editor's source of uniform random 32-bit integers (the first heading tried for a placed
// object). Tests put a fixed source in its place.

using EditorRandomSource = uint32_t (*)();

// The next number of the current source.
uint32_t editor_random();

// Replaces the source; null puts the default (seeded from the system's entropy) back.
void editor_set_random_source(EditorRandomSource source);
