#include "tools/stagegen/stage_layout.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/base/log.h"
#include "tools/trackwriter/track_drivability.h"

namespace {

constexpr double kCell = 400;      // metres per area cell
constexpr double kMargin = 70;     // between the area's edge and the lanes' centre lines
constexpr double kLaneInset = 40;  // the lanes stop short of the turns' bulge
constexpr double kLaneGap = 150;   // between two lanes' centre lines
constexpr double kSway = 28;       // largest sideways wander of a lane point
constexpr double kTurnBulge = 45;  // how far a turn reaches past its lanes' ends

// The area sizes the game offers, smallest first.
constexpr int kAreas[][2] = {{1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}, {4, 3}};

struct Palette {
  const char* theme;
  const char* ground;
  std::vector<const char*> roads, borders, sides, houses, misc, vehicles;
  int surfaces;  // painted ground values run from 2 to this
};

const Palette kPalettes[] = {
    {"theme1",
     "grass",
     {"gravel", "dirt", "asphalt", "cobbles"},
     {"border_grass", "border_stones"},
     {"meadow", "moss", "mud", "gravel"},
     {"cottage", "barn", "shed"},
     {"haybale", "rock", "log_pile", "fence"},
     {"tractor", "wreck"},
     5},
    {"theme2",
     "snow",
     {"packed_snow", "snow", "ice", "asphalt"},
     {"border_snow", "border_poles"},
     {"snow", "frozen_grass", "ice"},
     {"chalet", "cabin", "woodshed"},
     {"snowman", "snow_fence", "rock", "log_pile"},
     {"snowmobile", "snowplough"},
     3},
    {"theme3",
     "red_sand",
     {"red_dirt", "sand", "asphalt"},
     {"border_sand", "border_rocks"},
     {"red_sand", "dry_grass", "rock", "salt_flat"},
     {"homestead", "water_tank", "windmill"},
     {"termite_mound", "boulder", "oil_drum"},
     {"road_train", "ute_wreck"},
     4},
};

// splitmix64: the same numbers on every platform, unlike the standard distributions.
class Dice {
 public:
  explicit Dice(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform(double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1p-53;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  bool chance(double p) { return uniform(0, 1) < p; }
  template <typename T>
  const T& pick(const std::vector<T>& v) {
    return v[static_cast<size_t>(below(static_cast<int>(v.size())))];
  }

 private:
  uint64_t state_;
};

struct Point {
  double x, y;
};

// Whole metres keep the source readable; the layout's clearances are far larger than the rounding.
double metres(double v) { return std::round(v); }

// The lanes of an area: their centre lines' heights and the x range they run over.
struct Lanes {
  double width, height, x_lo, x_hi;
  std::vector<double> y;
};

Lanes lanes_of(int cells_x, int cells_y) {
  Lanes lanes{
      cells_x * kCell, cells_y * kCell, kMargin + kLaneInset, cells_x * kCell - kMargin - kLaneInset, {}};
  const int count = static_cast<int>((lanes.height - 2 * kMargin) / kLaneGap) + 1;
  const double spare = lanes.height - 2 * kMargin - (count - 1) * kLaneGap;
  for (int i = 0; i < count; ++i) lanes.y.push_back(kMargin + spare / 2 + i * kLaneGap);
  return lanes;
}

double polyline_length(const std::vector<Point>& points) {
  double total = 0;
  for (size_t i = 1; i < points.size(); ++i)
    total += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  return total;
}

// The whole serpentine: lane 0 left to right, a turn, lane 1 back, and so on. The two points at each
// lane end lie on the lane's centre line so that the signs and the turns stay clear of the road.
std::vector<Point> serpentine(const Lanes& lanes, Dice& dice, std::vector<int>& lane_of_point) {
  std::vector<Point> points;
  for (size_t lane = 0; lane < lanes.y.size(); ++lane) {
    const bool forward = lane % 2 == 0;
    std::vector<double> xs{lanes.x_lo};
    const double span = lanes.x_hi - lanes.x_lo;
    const int steps = std::max(2, static_cast<int>(span / 95));
    for (int k = 1; k < steps; ++k) xs.push_back(lanes.x_lo + span * k / steps + dice.uniform(-10, 10));
    xs.push_back(lanes.x_hi);
    if (!forward) std::reverse(xs.begin(), xs.end());
    for (size_t k = 0; k < xs.size(); ++k) {
      const bool end = k <= 1 || k + 2 >= xs.size();
      points.push_back({xs[k], lanes.y[lane] + (end ? 0 : dice.uniform(-kSway, kSway))});
      lane_of_point.push_back(static_cast<int>(lane));
    }
    if (lane + 1 < lanes.y.size()) {
      const double x = forward ? lanes.x_hi + kTurnBulge : lanes.x_lo - kTurnBulge;
      points.push_back({x, (lanes.y[lane] + lanes.y[lane + 1]) / 2});
      lane_of_point.push_back(-1);
    }
  }
  return points;
}

struct Layout {
  int cells_x = 0, cells_y = 0;
  Lanes lanes;
  std::vector<Point> points;
  std::vector<int> lane_of_point;  // -1 for a turn's bulge
  std::vector<int> gates;          // the checkpoints' segments, ascending
  int bridge = -1;                 // the bridge's segment, -1 for none
};

// Whether points from..to (inclusive) all lie on one lane.
bool on_one_lane(const Layout& layout, int from, int to) {
  if (from < 0 || to >= static_cast<int>(layout.points.size())) return false;
  const int lane = layout.lane_of_point[static_cast<size_t>(from)];
  for (int i = from; i <= to; ++i) {
    if (layout.lane_of_point[static_cast<size_t>(i)] != lane || lane < 0) return false;
  }
  return true;
}

// Segment s leads along a lane from well after the last turn on to the next point: the two segments
// before it and the one after lie on its lane. Gates and the bridge stand on such segments, laid
// straight, so that a car comes to them on a straight run-up.
bool straight_run(const Layout& layout, int s) { return on_one_lane(layout, s - 2, s + 2); }

// Takes the sway out of the lane points around segment s: the segments before, on and after it run
// along their lane's centre line.
void straighten(Layout& layout, int s) {
  for (int i = std::max(s - 2, 0); i <= std::min(s + 2, static_cast<int>(layout.points.size()) - 1); ++i) {
    const int lane = layout.lane_of_point[static_cast<size_t>(i)];
    if (lane >= 0) layout.points[static_cast<size_t>(i)].y = layout.lanes.y[static_cast<size_t>(lane)];
  }
}

// Where the checkpoints and the bridge go, with the road laid straight around them and before the
// finish (halfway along the last segment, after the last three points, which lie on one lane). The
// checkpoints stand about evenly along the road, the bridge anywhere else on the longer stages.
void plan_gates_and_bridge(Layout& layout, Dice& dice) {
  const int segments = static_cast<int>(layout.points.size()) - 1;
  straighten(layout, segments);
  std::vector<double> along{0};  // the distance at each point
  for (size_t i = 1; i < layout.points.size(); ++i)
    along.push_back(along.back() + std::hypot(layout.points[i].x - layout.points[i - 1].x,
                                              layout.points[i].y - layout.points[i - 1].y));
  auto middle = [&](int s) {
    return (along[static_cast<size_t>(s)] + along[static_cast<size_t>(s) + 1]) / 2;
  };
  const int wanted = std::clamp(static_cast<int>(along.back() / 600), 1, 6);
  // On the smallest areas a lane has only three points: there a gate stands on its middle segment.
  for (int reach : {2, 1}) {
    for (int k = 1, after = -1; k <= wanted; ++k) {
      const double target = along.back() * k / (wanted + 1);
      int best = -1;
      for (int s = after + 2; s + 2 < segments; ++s) {
        if (on_one_lane(layout, s - reach, s + reach) &&
            (best < 0 || std::fabs(middle(s) - target) < std::fabs(middle(best) - target)))
          best = s;
      }
      if (best < 0) break;
      layout.gates.push_back(best);
      after = best;
    }
    if (!layout.gates.empty()) break;
  }
  if (layout.gates.empty()) FATAL("stage layout: no straight run for a checkpoint");
  for (int s : layout.gates) straighten(layout, s);
  if (along.back() <= 1500) return;
  std::vector<int> free;
  for (int s = 3; s + 3 < segments; ++s) {
    const bool near_gate =
        std::any_of(layout.gates.begin(), layout.gates.end(), [s](int g) { return std::abs(g - s) <= 2; });
    if (straight_run(layout, s) && !near_gate) free.push_back(s);
  }
  if (free.empty()) return;
  layout.bridge = free[static_cast<size_t>(dice.below(static_cast<int>(free.size())))];
  straighten(layout, layout.bridge);
}

// The length of the first `keep` points.
double length_of(const Layout& layout, size_t keep) {
  return polyline_length({layout.points.begin(), layout.points.begin() + static_cast<long>(keep)});
}

// The smallest offered area whose serpentine is long enough, cut where its length comes nearest to
// the asked one with the finish on a lane after a straight run-up: the last three points on one lane.
Layout lay_out(Dice& dice, double length_m) {
  for (const auto& area : kAreas) {
    Layout layout{area[0], area[1], lanes_of(area[0], area[1]), {}, {}};
    layout.points = serpentine(layout.lanes, dice, layout.lane_of_point);
    if (polyline_length(layout.points) < length_m * 1.05) continue;
    auto finishes = [&](size_t keep) {
      return on_one_lane(layout, static_cast<int>(keep) - 3, static_cast<int>(keep) - 1);
    };
    size_t keep = 2;
    while (keep < layout.points.size() && length_of(layout, keep) < length_m) ++keep;
    size_t longer = keep, shorter = keep;
    while (longer < layout.points.size() && !finishes(longer)) ++longer;
    while (shorter > 3 && !finishes(shorter)) --shorter;
    keep = finishes(shorter) && length_m - length_of(layout, shorter) < length_of(layout, longer) - length_m
               ? shorter
               : longer;
    layout.points.resize(keep);
    layout.lane_of_point.resize(keep);
    plan_gates_and_bridge(layout, dice);
    return layout;
  }
  FATAL("stage layout: %.0f m is longer than the largest area holds", length_m);
}

// Mirrors the layout across the area's middle lines (the lanes stay symmetric inside the area).
void mirror(Layout& layout, bool flip_x, bool flip_y) {
  for (Point& p : layout.points) {
    if (flip_x) p.x = layout.lanes.width - p.x;
    if (flip_y) p.y = layout.lanes.height - p.y;
  }
  if (flip_y) {
    for (double& y : layout.lanes.y) y = layout.lanes.height - y;
  }
}

// Segments well inside a lane, away from the start's and the finish's segments and clear of the
// gates and the bridge: where hills may go.
std::vector<int> hill_segments(const Layout& layout) {
  std::vector<int> found;
  const int segments = static_cast<int>(layout.points.size()) - 1;
  auto near = [](int s, int other, int reach) { return other >= 0 && std::abs(s - other) <= reach; };
  for (int s = 3; s + 3 < segments; ++s) {
    if (!on_one_lane(layout, s - 1, s + 2) || near(s, layout.bridge, 2)) continue;
    if (std::any_of(layout.gates.begin(), layout.gates.end(), [&](int g) { return near(s, g, 1); })) continue;
    found.push_back(s);
  }
  return found;
}

// A road parameter halfway along segment s, as the source writes it.
double middle_of(int s) { return s + 0.5; }

Json main_road(const Layout& layout, const Palette& palette, Dice& dice) {
  Json points = Json::array();
  for (const Point& p : layout.points) points.push_back({metres(p.x), metres(p.y)});
  const int segments = static_cast<int>(layout.points.size()) - 1;
  const int width = 8 + 2 * dice.below(3);
  Json road = {{"points", points},
               {"width", width},
               {"surface",
                {{"road", dice.pick(palette.roads)},
                 {"border", dice.pick(palette.borders)},
                 {"side", dice.pick(palette.sides)}}},
               {"start", 0.3},
               {"finish", middle_of(segments - 1)}};
  Json gates = Json::array();
  for (int s : layout.gates) gates.push_back(middle_of(s));
  road["checkpoints"] = gates;

  // The bridge stands wider than its road, so that its parapets start clear of the road's edges.
  if (layout.bridge >= 0) {
    road["bridges"] = Json::array({Json::array({layout.bridge, layout.bridge})});
    road["widths"] = Json::array({Json::array({layout.bridge, layout.bridge, width + kBridgeWidening})});
  }
  // Hills each take a segment of their own, apart from one another.
  std::vector<int> free = hill_segments(layout);
  Json hills = Json::array();
  const int hill_count = std::min(static_cast<int>(polyline_length(layout.points) / 900), 3);
  for (int k = 0; k < hill_count && !free.empty(); ++k) {
    const int s = free[static_cast<size_t>(dice.below(static_cast<int>(free.size())))];
    std::erase_if(free, [s](int other) { return std::abs(other - s) <= 2; });
    hills.push_back({s, s, 2 + 2 * dice.below(3)});
  }
  if (!hills.empty()) road["hills"] = hills;
  return road;
}

// Places between two lanes: the gap's centre line, clear of both roads by more than a house.
struct Gap {
  double y;
  double x_lo, x_hi;
};

std::vector<Gap> gaps_of(const Layout& layout) {
  int last_lane = 0;
  for (int lane : layout.lane_of_point) last_lane = std::max(last_lane, lane);
  std::vector<Gap> gaps;
  for (int lane = 0; lane < last_lane; ++lane) {
    const size_t l = static_cast<size_t>(lane);
    gaps.push_back(
        {(layout.lanes.y[l] + layout.lanes.y[l + 1]) / 2, layout.lanes.x_lo + 30, layout.lanes.x_hi - 30});
  }
  // A one-lane stage still has the strip on either side of its lane.
  if (gaps.empty()) {
    const double y = layout.lanes.y[0];
    const double side = y > layout.lanes.height / 2 ? -1 : 1;
    gaps.push_back({y + side * kLaneGap / 2, layout.lanes.x_lo + 30, layout.lanes.x_hi - 30});
  }
  return gaps;
}

Json scenery(const Layout& layout, const Palette& palette, Dice& dice) {
  Json objects = Json::array();
  auto place = [&](const char* name, double x, double y, double degrees) {
    objects.push_back({name, metres(x), metres(y), metres(degrees)});
  };
  const std::vector<Gap> gaps = gaps_of(layout);
  for (const Gap& gap : gaps) {
    // A farm: a house with a few smaller things around it.
    const double x = dice.uniform(gap.x_lo + 20, gap.x_hi - 20);
    place(dice.pick(palette.houses), x, gap.y + dice.uniform(-6, 6), 90 * dice.below(4));
    for (int k = dice.below(3); k >= 0; --k)
      place(dice.pick(palette.misc), x + dice.uniform(14, 30) * (dice.chance(0.5) ? 1 : -1),
            gap.y + dice.uniform(-12, 12), dice.uniform(0, 360));
    if (dice.chance(0.4)) place(dice.pick(palette.vehicles), dice.uniform(gap.x_lo, gap.x_hi), gap.y + 18, 0);
  }
  // One gap carries a power line.
  const Gap& line = gaps[static_cast<size_t>(dice.below(static_cast<int>(gaps.size())))];
  for (double x = line.x_lo; x <= line.x_hi; x += 60) place("electric_pole", x, line.y - 20, 90);
  // A warning sign at each turn, inside the loop just before the lane ends: the curve swings out
  // past the lane's line, never in.
  for (size_t i = 2; i + 1 < layout.points.size(); ++i) {
    if (layout.lane_of_point[i] >= 0) continue;
    const Point& before = layout.points[i - 2];
    const Point& end = layout.points[i - 1];
    const Point& bulge = layout.points[i];
    const double ahead = end.x > before.x ? 1 : -1;
    const bool turns_left = (bulge.y > end.y) == (ahead > 0);
    place(turns_left ? "sign_left" : "sign_right", end.x - ahead * 25, end.y + (bulge.y - end.y) * 0.45,
          ahead > 0 ? 0 : 180);
  }
  return objects;
}

Json rectangles_in_gaps(const Layout& layout, Dice& dice, int first_value, int last_value,
                        double half_height) {
  Json rects = Json::array();
  for (const Gap& gap : gaps_of(layout)) {
    if (!dice.chance(0.7)) continue;
    const double x0 = dice.uniform(gap.x_lo, gap.x_hi - 120);
    rects.push_back({metres(x0), metres(gap.y - half_height), metres(x0 + dice.uniform(80, 240)),
                     metres(gap.y + half_height), first_value + dice.below(last_value - first_value + 1)});
  }
  return rects;
}

}  // namespace

Json stage_track_source(uint64_t seed, const std::string& theme, double length_m) {
  const auto palette = std::find_if(std::begin(kPalettes), std::end(kPalettes),
                                    [&](const Palette& p) { return theme == p.theme; });
  if (palette == std::end(kPalettes)) FATAL("stage layout: no palette for theme \"%s\"", theme.c_str());
  Dice dice(seed);
  Layout layout = lay_out(dice, length_m);
  mirror(layout, dice.chance(0.5), dice.chance(0.5));
  Json source = {{"theme", palette->theme},
                 {"area", {layout.cells_x, layout.cells_y, palette->ground}},
                 {"horiz_light_angle", 30 + 5 * dice.below(7)},
                 {"roads", Json::array({main_road(layout, *palette, dice)})},
                 {"scenery", scenery(layout, *palette, dice)},
                 {"painted", rectangles_in_gaps(layout, dice, 2, palette->surfaces, 25)},
                 {"forest", rectangles_in_gaps(layout, dice, 1, 3, 40)}};
  return source;
}
