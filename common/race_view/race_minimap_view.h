#pragma once

#include <cstdint>

// The minimap of a player slot in its corner of the screen (the countdown and the race only): the
// viewport by device class and race type, the minimap projection of the slot and the car's heading and
// drawn position. Main (GL) thread only.
void race_draw_minimap(uint32_t slot);
