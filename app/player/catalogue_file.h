#pragma once

#include "common/utils/json_fwd.h"

// The JSON object of a bundle catalogue ("fleet.data", "career.data"): a u32 little-endian length and
// one LZ4 block of UTF-8 JSON text. A missing or unreadable file or a broken container stops the
// program, as for every bundle file; a text that does not parse, or whose top level is not an object,
// is logged and gives an empty object, so every lookup of the catalogue answers empty.
Json catalogue_read_bundle_file(const char* name);
