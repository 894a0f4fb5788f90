#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/services/world_shapes.h"

// The world's shapes out of a TopoJSON topology of the countries with their land (the Natural Earth
// shapes of the npm package world-atlas): the rings of the object "land", cut at the date line (see
// date_line.h), and as borders every arc that two different countries of the object "countries"
// share. Faults (a missing object, an arc index out of range, a geometry of an unknown type) are
// added to `faults`; the shapes made then are empty.
WorldShapes world_source_read(std::string_view topojson, std::vector<std::string>* faults);
