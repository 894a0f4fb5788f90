/*
 * Defines the shared light selection, which starts as a clear day.
 */
#include "common/resources/daytime.h"

int32_t current_daytime = 1;
int32_t current_weather = 1;
