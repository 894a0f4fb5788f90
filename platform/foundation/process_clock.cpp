/*
 * Adds the CPU clock's whole seconds and nanoseconds into one double.
 */
#include "platform/foundation/process_clock.h"

#include <ctime>

double process_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
