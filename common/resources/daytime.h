#pragma once

#include <cstdint>

// The light in use: a scene sets both before it loads or builds anything, and every builder and
// drawer reads them. They keep their last values for the rest of the run.
extern int32_t current_daytime;  // 1 day, 2 dusk, 3 night
extern int32_t current_weather;  // 1 clear, 2 rain, 3 fog
