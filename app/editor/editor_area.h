#pragma once

#include "platform/foundation/json_fwd.h"

// Gives a new track's document the area the player chose, in 400-unit cells: the area's base surface
// stays, and the painted ground and the forest are remade for the new size with every cell in its
// place (their texts are made for the document's own size, which the editor would otherwise refuse
// and open bare).
void editor_replace_area(Json& document, int width, int height);
