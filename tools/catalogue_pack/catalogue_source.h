#pragma once

#include <optional>
#include <string>

#include "common/utils/byte_buffer.h"

// The bundle catalogues made from their readable sources: JSON text packed as a
// u32 little-endian length and one LZ4 block of compact JSON.
enum class CatalogueKind { Fleet, Career };

// The kind named "fleet" or "career"; none for another name.
std::optional<CatalogueKind> catalogue_kind_named(const std::string& name);

// The packed catalogue of the source text, or none with the reason in `error` when the text does not
// parse or does not hold what the game looks up: for the fleet the "cars", "upgrade_parts" and
// "car_classes" dictionaries, each car's class among the classes and each of its upgrade slots among
// the parts; for the career the "events" and "opponents" dictionaries, four seasons whose events all
// exist, and the first event "E1".
std::optional<ByteBuffer> catalogue_pack_source(CatalogueKind kind, const std::string& text,
                                                std::string& error);
