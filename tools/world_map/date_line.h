#pragma once

#include <vector>

#include "platform/services/world_shapes.h"

// A land ring as closed pieces within -180..180 degrees of longitude, so that a map of the world
// between the date line's two sides fills only the land. A ring that crosses the date line (a step of
// more than half the world) is followed across it and cut there into a piece on each side; one that
// goes round a pole is closed over that pole; one along a single parallel encloses nothing and gives
// no piece.
std::vector<WorldLine> land_ring_pieces(const WorldLine& ring);
