/*
 * Measures a stage's legs from its track and checks a run against them. The leg lengths come from
 * the road's own arc length, and the run's cumulative times are cut at the same gates, so both
 * lists must line up before speeds are compared. Faults are collected into one text, empty for a
 * clean run.
 */
#include "tools/stagegen/run_legs.h"

#include <numeric>

#include "common/road/road.h"
#include "common/road/road_json.h"
#include "common/utils/text.h"
#include "platform/base/json.h"

namespace {

// km/h from metres and hundredths of a second.
double kmh(double metres, int hundredths) { return hundredths > 0 ? metres * 360.0 / hundredths : 0.0; }

void add(std::string& faults, const std::string& fault) { faults += (faults.empty() ? "" : ", ") + fault; }

}  // namespace

std::vector<double> stage_leg_metres(const Json& track_document) {
  const Json roads = track_document.value("road", Json());
  Road road;
  if (!roads.is_array() || roads.empty() || !road_load_main_json(roads[0], &road)) return {};
  std::vector<double> gates = {road.t2arcval(road.start)};
  for (float checkpoint : road.checkpoints) gates.push_back(road.t2arcval(checkpoint));
  // With n checkpoints this makes n + 2 gates and so n + 1 legs.
  gates.push_back(road.t2arcval(road.finish));
  road_destroy(&road);
  std::vector<double> legs;
  for (size_t i = 1; i < gates.size(); ++i) legs.push_back(std::abs(gates[i] - gates[i - 1]));
  return legs;
}

std::string reference_run_fault(const Json& run, const std::vector<double>& leg_metres) {
  std::string faults;
  const double condition = run.value("condition", 1.0);
  if (condition < kWholeCar) add(faults, utils_format_string("the car finished at %.0f %%", condition * 100));
  const Json checkpoints = run.value("checkpoints", Json::array());
  const size_t gates = leg_metres.empty() ? 0 : leg_metres.size() - 1;
  // Returns early because the speeds below need exactly one split per checkpoint.
  if (leg_metres.empty() || checkpoints.size() != gates) {
    add(faults, utils_format_string("%zu of the %zu checkpoints passed", checkpoints.size(), gates));
    return faults;
  }
  std::vector<int> times = {0};
  for (const Json& split : checkpoints) times.push_back(split.get<int>());
  times.push_back(run.at("time").get<int>());
  const double average = kmh(std::accumulate(leg_metres.begin(), leg_metres.end(), 0.0), times.back());
  for (size_t leg = 0; leg < leg_metres.size(); ++leg) {
    // Three legs of 1000 m with times 3000, 6000 and 21000 average 51.4 km/h; the last leg, at 24,
    // is under half of that and is reported.
    const double speed = kmh(leg_metres[leg], times[leg + 1] - times[leg]);
    if (speed < kSlowestLegShare * average)
      add(faults, utils_format_string("leg %zu at %.0f km/h of the run's %.0f", leg + 1, speed, average));
  }
  return faults;
}
