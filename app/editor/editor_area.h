#pragma once

#include "platform/foundation/json_fwd.h"

// Gives a new track's document the area the player chose, in 400-unit cells; the area's base
// surface stays.
void editor_replace_area(Json& document, int width, int height);
