#include "app/player/catalogue_math/career_math.h"

float career_season_completion(int finished, int64_t points, int event_count) {
  if (event_count <= 0) return 0.0f;
  const float events = static_cast<float>(event_count);
  return 0.5f * (static_cast<float>(finished) / events + static_cast<float>(points) / (10.0f * events));
}

int career_rally_fuel_price(int energy_cost, int stage_count) {
  const int64_t fuel = static_cast<int64_t>(energy_cost) * stage_count;
  return static_cast<int>(static_cast<double>(fuel) * 0.8);
}
