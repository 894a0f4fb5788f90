#include "tools/stagegen/stage_layout.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <optional>
#include <vector>

#include "platform/base/json.h"
#include "platform/base/log.h"
#include "tools/trackwriter/track_drivability.h"
#include "tools/trackwriter/track_source.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kCell = 400;           // metres per area cell
constexpr double kEdge = 55;            // the road's centre line keeps this far inside the area
constexpr double kClearance = 45;       // between centre-line stretches that lie apart along the road
constexpr double kNearAlong = 100;      // stretches nearer than this along the road are one stretch
constexpr double kStep = 5;             // metres between the samples a layout is checked with
constexpr double kStartAlong = 20;      // the start gate, after the road's first metres
constexpr double kFinishRunUp = 120;    // the last straight: the finish's run-up and the road after it
constexpr double kAfterFinish = 35;     // road past the finish gate
constexpr double kGentleRadius = 100;   // gates, bridges and crests stand where bends are no tighter
constexpr double kTightRadius = 60;     // bends a crest must not throw a car into
constexpr double kBridgeSettle = 90;    // straight road before a bridge
constexpr double kBridgeSpan = 70;      // the shortest bridge
constexpr double kBridgeClear = 40;     // straight road after a bridge
constexpr double kShortestSegment = 8;  // a shorter segment would kink the road's spline
constexpr int kAttemptsPerArea = 40;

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

// Whole metres keep the source readable; the layout's clearances are far larger than the rounding.
double metres(double v) { return std::round(v); }
double degrees(double radians) { return radians * 180 / kPi; }

// A piece of the road: a straight, or an arc turning by `turn` radians (left, counter-clockwise,
// positive) over its length.
struct Piece {
  double length;
  double turn;
  double radius() const { return turn == 0 ? INFINITY : length / std::fabs(turn); }
};

// The stretches a stage is put together from.
enum Stretch { kLongStraight, kShortStraight, kSweeper, kBend, kHairpin, kSBend, kChicane, kStretchKinds };

std::vector<Piece> stretch_pieces(Stretch kind, Dice& dice) {
  const double side = dice.chance(0.5) ? 1 : -1;
  auto straight = [&](double lo, double hi) { return Piece{dice.uniform(lo, hi), 0}; };
  auto arc = [&](double radius_lo, double radius_hi, double degrees_lo, double degrees_hi, double way) {
    const double radius = dice.uniform(radius_lo, radius_hi);
    const double angle = dice.uniform(degrees_lo, degrees_hi) * kPi / 180;
    return Piece{radius * angle, way * angle};
  };
  switch (kind) {
    case kLongStraight:
      return {straight(200, 340)};
    case kShortStraight:
      return {straight(50, 110)};
    case kSweeper:
      return {arc(100, 180, 40, 100, side)};
    case kBend:
      return {straight(20, 40), arc(45, 75, 60, 110, side)};
    case kHairpin:
      return {straight(40, 60), arc(24, 30, 160, 185, side), straight(30, 50)};
    case kSBend:
      return {arc(50, 90, 40, 75, side), straight(10, 25), arc(50, 90, 40, 75, -side)};
    case kChicane: {
      const double radius = dice.uniform(30, 40), angle = dice.uniform(25, 35) * kPi / 180;
      return {Piece{30, 0}, Piece{radius * angle, side * angle}, Piece{2 * radius * angle, -2 * side * angle},
              Piece{radius * angle, side * angle}, Piece{30, 0}};
    }
    case kStretchKinds:
      break;
  }
  return {};
}

// How often each stretch comes, by the stage's character: flowing, technical or mixed. Each stage
// shakes its character's weights further.
constexpr double kCharacters[3][kStretchKinds] = {
    // long, short, sweeper, bend, hairpin, S-bend, chicane
    {3, 1.5, 4, 1.5, 0.5, 3, 0.7},
    {1, 2.5, 1, 3, 3, 2, 2},
    {2, 2, 2.5, 2.5, 1.5, 2.5, 1.5},
};

struct Pose {
  double x, y, heading;
};

Pose advance(const Pose& from, const Piece& piece, double distance) {
  if (piece.turn == 0)
    return {from.x + distance * std::cos(from.heading), from.y + distance * std::sin(from.heading),
            from.heading};
  const double curvature = piece.turn / piece.length, heading = from.heading + curvature * distance;
  return {from.x + (std::sin(heading) - std::sin(from.heading)) / curvature,
          from.y - (std::cos(heading) - std::cos(from.heading)) / curvature, heading};
}

struct Sample {
  double x, y, along;
};

// The road's centre line as it is laid piece by piece, checked as it grows: it stays inside the area
// and clear of itself. The samples are also filed in a grid of cells as wide as the clearance, so
// that a check looks only at the cells around a sample.
class Walk {
 public:
  Walk(double width, double height, Pose start)
      : width_(width),
        height_(height),
        columns_(static_cast<int>(width / kClearance) + 1),
        cells_(static_cast<size_t>(columns_ * (static_cast<int>(height / kClearance) + 1))),
        end_(start) {
    add({start.x, start.y, 0});
  }

  // Adds the pieces when the whole stretch stays inside and clear; otherwise leaves the walk as it was.
  bool extend(const std::vector<Piece>& stretch) {
    const size_t before = samples_.size();
    Pose pose = end_;
    double along = length();
    for (const Piece& piece : stretch) {
      const int steps = std::max(1, static_cast<int>(std::ceil(piece.length / kStep)));
      for (int k = 1; k <= steps; ++k) {
        const Pose at = advance(pose, piece, piece.length * k / steps);
        const Sample sample{at.x, at.y, along + piece.length * k / steps};
        if (!clear(sample)) {
          cut_to(before);
          return false;
        }
        add(sample);
      }
      pose = advance(pose, piece, piece.length);
      along += piece.length;
    }
    stretches_.push_back({stretch, end_, before});
    end_ = pose;
    return true;
  }

  // Takes the last stretch away.
  void undo() {
    cut_to(stretches_.back().first_sample);
    end_ = stretches_.back().from;
    stretches_.pop_back();
  }

  size_t stretch_count() const { return stretches_.size(); }
  double length() const { return samples_.back().along; }
  const std::vector<Sample>& samples() const { return samples_; }
  std::vector<Piece> pieces() const {
    std::vector<Piece> all;
    for (const LaidStretch& s : stretches_) all.insert(all.end(), s.pieces.begin(), s.pieces.end());
    return all;
  }
  Pose start() const { return stretches_.empty() ? end_ : stretches_.front().from; }

 private:
  struct LaidStretch {
    std::vector<Piece> pieces;
    Pose from;
    size_t first_sample;
  };

  int column(double x) const { return static_cast<int>(x / kClearance); }
  std::vector<uint32_t>& cell_of(const Sample& s) {
    return cells_[static_cast<size_t>(column(s.y) * columns_ + column(s.x))];
  }

  void add(const Sample& s) {
    cell_of(s).push_back(static_cast<uint32_t>(samples_.size()));
    samples_.push_back(s);
  }

  // Drops the samples from `size` on, the latest first: each cell files its samples in order.
  void cut_to(size_t size) {
    while (samples_.size() > size) {
      cell_of(samples_.back()).pop_back();
      samples_.pop_back();
    }
  }

  bool clear(const Sample& s) const {
    if (s.x < kEdge || s.x > width_ - kEdge || s.y < kEdge || s.y > height_ - kEdge) return false;
    const int cx = column(s.x), cy = column(s.y);
    for (int y = cy - 1; y <= cy + 1; ++y) {
      for (int x = cx - 1; x <= cx + 1; ++x) {
        if (x < 0 || y < 0 || x >= columns_ || static_cast<size_t>(y * columns_ + x) >= cells_.size())
          continue;
        for (uint32_t i : cells_[static_cast<size_t>(y * columns_ + x)]) {
          const Sample& other = samples_[i];
          if (other.along > s.along - kNearAlong) break;
          const double dx = other.x - s.x, dy = other.y - s.y;
          if (dx * dx + dy * dy < kClearance * kClearance) return false;
        }
      }
    }
    return true;
  }

  double width_, height_;
  int columns_;
  std::vector<std::vector<uint32_t>> cells_;
  Pose end_;
  std::vector<Sample> samples_;
  std::vector<LaidStretch> stretches_;
};

struct Point {
  double x, y;
};

struct Layout {
  int cells_x = 0, cells_y = 0;
  std::vector<Piece> pieces;
  std::vector<double> piece_along;  // where each piece starts
  std::vector<Sample> samples;      // every few metres along the centre line
  std::vector<Point> points;        // the road's points
  std::vector<double> point_along;
  double start = 0, finish = 0;  // along the road
  std::vector<double> gates;     // the checkpoints along the road, ascending
  int bridge_first = -1, bridge_last = -1;
  struct Hill {
    int first, last, level;
  };
  std::vector<Hill> hills;
};

// Whether every piece that reaches into from..to bends no tighter than `radius`.
bool gentle(const Layout& layout, double from, double to, double radius) {
  for (size_t i = 0; i < layout.pieces.size(); ++i) {
    const double begin = layout.piece_along[i], end = begin + layout.pieces[i].length;
    if (end > from && begin < to && layout.pieces[i].radius() < radius) return false;
  }
  return true;
}

// The road parameter at a distance along the road: its segment and the share of it.
double parameter_at(const Layout& layout, double along) {
  const auto& a = layout.point_along;
  const size_t k = static_cast<size_t>(
      std::clamp<std::ptrdiff_t>(std::upper_bound(a.begin(), a.end(), along) - a.begin() - 1, 0,
                                 static_cast<std::ptrdiff_t>(a.size()) - 2));
  return static_cast<double>(k) + std::clamp((along - a[k]) / (a[k + 1] - a[k]), 0.0, 1.0);
}

// The road's points: a few on each straight, more on each arc the tighter it bends, so that the
// road's spline through them follows the arcs. Points are kept some metres apart: a very short
// segment would kink the spline.
void place_points(Layout& layout, Pose start) {
  layout.points = {{start.x, start.y}};
  layout.point_along = {0};
  Pose pose = start;
  double along = 0;
  for (const Piece& piece : layout.pieces) {
    const int parts = piece.turn == 0 ? static_cast<int>(std::ceil(piece.length / 45))
                                      : std::max(static_cast<int>(std::ceil(std::fabs(piece.turn) / 0.45)),
                                                 static_cast<int>(std::ceil(piece.length / 35)));
    for (int k = 1; k <= std::max(parts, 1); ++k) {
      const double d = piece.length * k / std::max(parts, 1);
      if (along + d - layout.point_along.back() < kShortestSegment) continue;
      const Pose at = advance(pose, piece, d);
      layout.points.push_back({at.x, at.y});
      layout.point_along.push_back(along + d);
    }
    pose = advance(pose, piece, piece.length);
    along += piece.length;
  }
}

// The segments that lie wholly between two distances along the road.
std::pair<int, int> segments_within(const Layout& layout, double from, double to) {
  int first = -1, last = -1;
  for (size_t k = 0; k + 1 < layout.points.size(); ++k) {
    if (layout.point_along[k] >= from && layout.point_along[k + 1] <= to) {
      if (first < 0) first = static_cast<int>(k);
      last = static_cast<int>(k);
    }
  }
  return {first, last};
}

// Checkpoints about evenly along the road, each after a gentle run-up.
bool plan_gates(Layout& layout) {
  const double total = layout.samples.back().along;
  const int wanted = std::clamp(static_cast<int>(total / 600), 1, 6);
  double after = layout.start + 100;
  for (int k = 1; k <= wanted; ++k) {
    const double target = layout.finish * k / (wanted + 1);
    std::optional<double> best;
    for (double s = after; s < layout.finish - 100; s += kStep) {
      if (!gentle(layout, s - kGateRunUp - 15, s + 10, kGentleRadius)) continue;
      if (!best || std::fabs(s - target) < std::fabs(*best - target)) best = s;
    }
    if (!best) return false;
    layout.gates.push_back(*best);
    after = *best + 150;
  }
  return true;
}

// Keeps `along` apart from the gates, the start and the finish by `gap`.
bool clear_of_gates(const Layout& layout, double from, double to, double gap) {
  auto near = [&](double gate) { return gate > from - gap && gate < to + gap; };
  return !near(layout.start) && !near(layout.finish) &&
         std::none_of(layout.gates.begin(), layout.gates.end(), near);
}

// On the longer stages a bridge on a long straight, wider than its road: well into the straight, so
// that a car comes out of the bend before it, settled and without braking, long enough for gentle
// ramps, and clear of the bend after it.
void plan_bridge(Layout& layout, Dice& dice) {
  if (layout.samples.back().along <= 1500) return;
  std::vector<std::pair<int, int>> spans;
  for (size_t i = 0; i < layout.pieces.size(); ++i) {
    if (layout.pieces[i].turn != 0) continue;
    const double begin = layout.piece_along[i] + kBridgeSettle,
                 end = layout.piece_along[i] + layout.pieces[i].length - kBridgeClear;
    auto [first, last] = segments_within(layout, begin, end);
    if (first < 0) continue;
    last = std::min(last, first + 1);
    const double from = layout.point_along[static_cast<size_t>(first)],
                 to = layout.point_along[static_cast<size_t>(last) + 1];
    if (to - from >= kBridgeSpan && clear_of_gates(layout, from, to, 40)) spans.emplace_back(first, last);
  }
  if (spans.empty()) return;
  const auto [first, last] = spans[static_cast<size_t>(dice.below(static_cast<int>(spans.size())))];
  layout.bridge_first = first;
  layout.bridge_last = last;
}

// Crests on straights and sweepers, apart from the gates, the bridge and one another, never just
// before a tight bend.
void plan_hills(Layout& layout, Dice& dice) {
  struct Span {
    int first, last;
  };
  std::vector<Span> spans;
  for (size_t i = 0; i < layout.pieces.size(); ++i) {
    if (layout.pieces[i].radius() < 150 || layout.pieces[i].length < 100) continue;
    const double begin = layout.piece_along[i] + 30,
                 end = layout.piece_along[i] + layout.pieces[i].length - 40;
    auto [first, last] = segments_within(layout, begin, end);
    if (first < 0) continue;
    last = std::min(last, first + 2);
    const double from = layout.point_along[static_cast<size_t>(first)],
                 to = layout.point_along[static_cast<size_t>(last) + 1];
    if (to - from < 40 || !clear_of_gates(layout, from, to, 40) || !gentle(layout, to, to + 90, kTightRadius))
      continue;
    const bool near_bridge =
        layout.bridge_first >= 0 && last + 2 >= layout.bridge_first && first <= layout.bridge_last + 2;
    if (!near_bridge) spans.push_back({first, last});
  }
  const int count = std::min(static_cast<int>(layout.samples.back().along / 700), 4);
  for (int k = 0; k < count && !spans.empty(); ++k) {
    const Span span = spans[static_cast<size_t>(dice.below(static_cast<int>(spans.size())))];
    std::erase_if(spans, [&](const Span& other) {
      return other.last + 2 >= span.first && other.first <= span.last + 2;
    });
    layout.hills.push_back({span.first, span.last, 2 + 2 * dice.below(3)});
  }
  std::sort(layout.hills.begin(), layout.hills.end(),
            [](const Layout::Hill& a, const Layout::Hill& b) { return a.first < b.first; });
}

// One try at a layout in the area: a walk of stretches from a random start, put back a little where
// it runs into the area's edge or its own road, then its gates, bridge and crests.
std::optional<Layout> try_layout(Dice& dice, int cells_x, int cells_y, double length_m,
                                 const double (&weights)[kStretchKinds]) {
  const double width = cells_x * kCell, height = cells_y * kCell;
  Walk walk(
      width, height,
      {dice.uniform(kEdge, width - kEdge), dice.uniform(kEdge, height - kEdge), dice.uniform(0, 2 * kPi)});
  if (!walk.extend({{dice.uniform(70, 110), 0}})) return std::nullopt;
  double total_weight = 0;
  for (double w : weights) total_weight += w;
  auto pick_kind = [&] {
    double roll = dice.uniform(0, total_weight);
    for (int k = 0; k < kStretchKinds; ++k) {
      if ((roll -= weights[k]) < 0) return static_cast<Stretch>(k);
    }
    return kShortStraight;
  };
  const double overshoot = std::clamp(length_m * 0.1, 50.0, 100.0);
  int budget = 600, misses = 0;
  while (walk.length() + kFinishRunUp < length_m - 30) {
    if (--budget < 0) return std::nullopt;
    const std::vector<Piece> stretch = stretch_pieces(pick_kind(), dice);
    double stretch_length = 0;
    for (const Piece& p : stretch) stretch_length += p.length;
    // A stretch too long for the length left is no miss: a shorter one may follow.
    if (walk.length() + stretch_length + kFinishRunUp > length_m + overshoot) continue;
    if (walk.extend(stretch)) {
      misses = 0;
    } else if (++misses > 10) {
      if (walk.stretch_count() <= 1) return std::nullopt;
      walk.undo();
      misses = 0;
    }
  }
  if (!walk.extend({{std::clamp(length_m - walk.length(), kFinishRunUp, 2 * kFinishRunUp), 0}}) &&
      !walk.extend({{kFinishRunUp, 0}}))
    return std::nullopt;

  Layout layout;
  layout.cells_x = cells_x;
  layout.cells_y = cells_y;
  layout.pieces = walk.pieces();
  layout.samples = walk.samples();
  for (double along = 0; const Piece& p : layout.pieces) {
    layout.piece_along.push_back(along);
    along += p.length;
  }
  place_points(layout, walk.start());
  layout.start = kStartAlong;
  layout.finish = walk.length() - kAfterFinish;
  if (!plan_gates(layout)) return std::nullopt;
  plan_bridge(layout, dice);
  plan_hills(layout, dice);
  return layout;
}

Json main_road(const Layout& layout, const Palette& palette, Dice& dice) {
  Json points = Json::array();
  for (const Point& p : layout.points) points.push_back({metres(p.x), metres(p.y)});
  const int width = 8 + 2 * dice.below(3);
  Json road = {{"points", points},
               {"width", width},
               {"surface",
                {{"road", dice.pick(palette.roads)},
                 {"border", dice.pick(palette.borders)},
                 {"side", dice.pick(palette.sides)}}},
               {"start", parameter_at(layout, layout.start)},
               {"finish", parameter_at(layout, layout.finish)}};
  Json gates = Json::array();
  for (double s : layout.gates) gates.push_back(parameter_at(layout, s));
  road["checkpoints"] = gates;
  // The bridge stands wider than its road, so that its parapets start clear of the road's edges.
  if (layout.bridge_first >= 0) {
    road["bridges"] = Json::array({Json::array({layout.bridge_first, layout.bridge_last})});
    road["widths"] =
        Json::array({Json::array({layout.bridge_first, layout.bridge_last, width + kBridgeWidening})});
  }
  Json hills = Json::array();
  for (const Layout::Hill& h : layout.hills) hills.push_back({h.first, h.last, h.level});
  if (!hills.empty()) road["hills"] = hills;
  return road;
}

// The distance from a point to the road's centre line.
double road_distance(const Layout& layout, double x, double y) {
  double nearest = INFINITY;
  for (const Sample& s : layout.samples)
    nearest = std::min(nearest, (s.x - x) * (s.x - x) + (s.y - y) * (s.y - y));
  return std::sqrt(nearest);
}

// Whether a point lies in the area, `inset` from its edges, and `clearance` from the road.
bool free_spot(const Layout& layout, double x, double y, double inset, double clearance) {
  const double width = layout.cells_x * kCell, height = layout.cells_y * kCell;
  return x >= inset && x <= width - inset && y >= inset && y <= height - inset &&
         road_distance(layout, x, y) >= clearance;
}

// The pose of the road at a distance along it.
Pose pose_at(const Layout& layout, double along) {
  const auto& s = layout.samples;
  size_t k = 1;
  while (k + 1 < s.size() && s[k].along < along) ++k;
  return {s[k].x, s[k].y, std::atan2(s[k].y - s[k - 1].y, s[k].x - s[k - 1].x)};
}

Json scenery(const Layout& layout, const Palette& palette, Dice& dice) {
  Json objects = Json::array();
  auto place = [&](const char* name, double x, double y, double angle) {
    objects.push_back({name, metres(x), metres(y), metres(angle)});
  };
  const double width = layout.cells_x * kCell, height = layout.cells_y * kCell;
  const double length = layout.samples.back().along;

  // Farms: a house well off the road with a few smaller things and now and then a vehicle around it.
  std::vector<Point> farms;
  const int wanted_farms = std::max(1, static_cast<int>(length / 500));
  for (int tries = 0; tries < 200 && static_cast<int>(farms.size()) < wanted_farms; ++tries) {
    const double x = dice.uniform(30, width - 30), y = dice.uniform(30, height - 30);
    const bool apart = std::all_of(farms.begin(), farms.end(),
                                   [&](const Point& f) { return std::hypot(f.x - x, f.y - y) > 120; });
    if (!apart || !free_spot(layout, x, y, 30, 40)) continue;
    farms.push_back({x, y});
    place(dice.pick(palette.houses), x, y, 90 * dice.below(4));
    for (int k = dice.below(3); k >= 0; --k) {
      const double a = dice.uniform(0, 2 * kPi), r = dice.uniform(14, 30);
      const double ox = x + r * std::cos(a), oy = y + r * std::sin(a);
      if (free_spot(layout, ox, oy, 10, 16)) place(dice.pick(palette.misc), ox, oy, dice.uniform(0, 360));
    }
    if (dice.chance(0.4)) {
      const double a = dice.uniform(0, 2 * kPi);
      const double vx = x + 22 * std::cos(a), vy = y + 22 * std::sin(a);
      if (free_spot(layout, vx, vy, 10, 18)) place(dice.pick(palette.vehicles), vx, vy, dice.uniform(0, 360));
    }
  }
  // A power line straight across the area, its poles standing clear of the road (the wires span it).
  const double line_heading = dice.uniform(0, kPi);
  const double cx = dice.uniform(width * 0.3, width * 0.7), cy = dice.uniform(height * 0.3, height * 0.7);
  const double reach = std::hypot(width, height);
  for (double d = -reach; d <= reach; d += 45) {
    const double x = cx + d * std::cos(line_heading), y = cy + d * std::sin(line_heading);
    if (free_spot(layout, x, y, 10, 15)) place("electric_pole", x, y, degrees(line_heading) + 90);
  }
  // A warning sign before each tight bend, on its inside: a car runs wide of a bend, never in.
  for (size_t i = 0; i < layout.pieces.size(); ++i) {
    const Piece& piece = layout.pieces[i];
    if (piece.radius() > 80 || std::fabs(piece.turn) < kPi / 3) continue;
    const double along = layout.piece_along[i] - 25;
    if (along < kStartAlong + 10) continue;
    const Pose at = pose_at(layout, along);
    const double side = piece.turn > 0 ? 1 : -1;
    const double x = at.x - side * 15 * std::sin(at.heading), y = at.y + side * 15 * std::cos(at.heading);
    if (free_spot(layout, x, y, 5, 14))
      place(piece.turn > 0 ? "sign_left" : "sign_right", x, y, degrees(at.heading));
  }
  return objects;
}

// Rectangles off the road: each point of a rectangle (every 10 m) lies `clearance` from the road.
Json rectangles_off_road(const Layout& layout, Dice& dice, int count, int first_value, int last_value,
                         double clearance, double max_width, double max_height) {
  const double width = layout.cells_x * kCell, height = layout.cells_y * kCell;
  Json rects = Json::array();
  for (int tries = 0, placed = 0; tries < 60 && placed < count; ++tries) {
    const double w = dice.uniform(max_width / 3, max_width), h = dice.uniform(max_height / 3, max_height);
    const double x0 = dice.uniform(0, width - w), y0 = dice.uniform(0, height - h);
    bool clear = true;
    for (double x = x0; x <= x0 + w && clear; x += 10) {
      for (double y = y0; y <= y0 + h && clear; y += 10) clear = road_distance(layout, x, y) >= clearance;
    }
    if (!clear) continue;
    rects.push_back({metres(x0), metres(y0), metres(x0 + w), metres(y0 + h),
                     first_value + dice.below(last_value - first_value + 1)});
    ++placed;
  }
  return rects;
}

}  // namespace

Json stage_track_source(uint64_t seed, const std::string& theme, double length_m) {
  const auto palette = std::find_if(std::begin(kPalettes), std::end(kPalettes),
                                    [&](const Palette& p) { return theme == p.theme; });
  if (palette == std::end(kPalettes)) FATAL("stage layout: no palette for theme \"%s\"", theme.c_str());
  Dice dice(seed);
  double weights[kStretchKinds];
  const double(&character)[kStretchKinds] = kCharacters[dice.below(3)];
  for (int k = 0; k < kStretchKinds; ++k) weights[k] = character[k] * dice.uniform(0.5, 1.5);

  for (const auto& area : kAreas) {
    const double usable = (area[0] * kCell - 2 * kEdge) * (area[1] * kCell - 2 * kEdge);
    if (usable < length_m * 140) continue;
    for (int attempt = 0; attempt < kAttemptsPerArea; ++attempt) {
      const std::optional<Layout> layout = try_layout(dice, area[0], area[1], length_m, weights);
      if (!layout) continue;
      const int light_angle = 30 + 5 * dice.below(7);
      Json source = {{"theme", palette->theme},
                     {"area", {layout->cells_x, layout->cells_y, palette->ground}},
                     {"horiz_light_angle", light_angle},
                     {"roads", Json::array({main_road(*layout, *palette, dice)})}};
      if (!track_drivability_faults(track_source_to_document(source)).empty()) continue;
      const int rectangles = std::max(2, static_cast<int>(length_m / 400));
      source["scenery"] = scenery(*layout, *palette, dice);
      source["painted"] = rectangles_off_road(*layout, dice, rectangles, 2, palette->surfaces, 20, 240, 60);
      source["forest"] = rectangles_off_road(*layout, dice, rectangles, 1, 3, 30, 200, 100);
      return source;
    }
  }
  FATAL("stage layout: no layout of %.0f m fits the largest area", length_m);
}
