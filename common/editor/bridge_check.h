#pragma once

// Whether two bridge segments (set by the player or raised by the road builder where roads cross),
// of any roads, cross each other: their road outlines overlap and one pair of their road edges
// crosses. Saving is refused while this holds.
bool editor_has_intersecting_bridges();
