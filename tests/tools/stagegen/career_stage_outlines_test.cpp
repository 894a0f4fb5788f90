// The career's stages as the game ships them (the bundle's career, the roads the pre-race view draws):
// no two stages of an event look alike in outline or run through the same bends, and the career
// drives through every kind of bend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "app/player/catalogue_file.h"
#include "app/player/catalogue_values.h"
#include "common/road/road.h"
#include "common/road/road_json.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct CareerStage {
  std::string key;
  std::vector<Vec2> line;  // the main road's centre line, a point every kSpacing metres
};

constexpr float kSpacing = 2.0f;

// Every stage of the shipped career by event, in stage order.
std::map<std::string, std::vector<CareerStage>> career_stages() {
  const Json career = catalogue_read_bundle_file("career.data");
  std::map<std::string, std::vector<CareerStage>> events;
  for (const auto& [event_key, event] : catalogue_member(career, "events").items()) {
    std::map<int, CareerStage> ordered;
    for (const auto& [stage_key, stage] : catalogue_member(event, "stages").items()) {
      const Json& road_data = catalogue_member(stage, "road_data");
      const Json roads =
          road_data.is_string() ? Json::parse(road_data.get<std::string>(), nullptr, false) : road_data;
      Road road;
      EXPECT_TRUE(roads.is_array() && !roads.empty() && road_load_json(roads[0], &road)) << stage_key;
      CareerStage found{stage_key, {}};
      for (float s = 0; s <= road.total_length; s += kSpacing)
        found.line.push_back(road.eval(road.arcval2t(s)));
      road_destroy(&road);
      ordered[catalogue_int(stage, "index")] = std::move(found);
    }
    for (auto& [index, stage] : ordered) events[event_key].push_back(std::move(stage));
  }
  return events;
}

// The outline as the pre-race view fits it into its box: the line resampled at `count` even steps,
// centred, its larger side scaled to 1.
std::vector<Vec2> fitted_outline(const std::vector<Vec2>& line, int count) {
  Vec2 lo = line[0], hi = line[0];
  for (const Vec2& p : line) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  const float size = std::max(hi.x - lo.x, hi.y - lo.y);
  std::vector<Vec2> outline;
  for (int k = 0; k < count; ++k) {
    const Vec2& p = line[(line.size() - 1) * static_cast<size_t>(k) / static_cast<size_t>(count - 1)];
    outline.push_back({(p.x - (lo.x + hi.x) / 2) / size, (p.y - (lo.y + hi.y) / 2) / size});
  }
  return outline;
}

// How far apart two outlines lie on average, taking the nearest of their mirror images and of either
// direction: a mirrored or reversed copy looks alike.
float outline_difference(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
  float nearest = 1e30f;
  for (int variant = 0; variant < 8; ++variant) {
    const float mx = variant & 1 ? -1.0f : 1.0f, my = variant & 2 ? -1.0f : 1.0f;
    const bool reversed = variant & 4;
    float total = 0;
    for (size_t k = 0; k < a.size(); ++k) {
      const Vec2& q = b[reversed ? b.size() - 1 - k : k];
      total += std::hypot(a[k].x - mx * q.x, a[k].y - my * q.y);
    }
    nearest = std::min(nearest, total / static_cast<float>(a.size()));
  }
  return nearest;
}

// A bend of the road: a run where it turns tighter than a radius of 300 m.
struct Bend {
  float turn;        // radians, left positive
  float start, end;  // metres along the road
};

std::vector<Bend> bends_of(const std::vector<Vec2>& line) {
  // The heading over 10 m, so that the joins between the spline's pieces do not count as bends.
  constexpr size_t kReach = 3;
  std::vector<float> heading;
  for (size_t i = kReach; i + kReach < line.size(); ++i) {
    const Vec2 d = line[i + kReach] - line[i - kReach];
    heading.push_back(std::atan2(d.y, d.x));
  }
  std::vector<Bend> bends;
  bool in_bend = false;
  for (size_t i = 1; i < heading.size(); ++i) {
    float change = heading[i] - heading[i - 1];
    change = std::atan2(std::sin(change), std::cos(change));
    const float curvature = change / kSpacing;
    const float at = static_cast<float>(i + kReach) * kSpacing;
    const bool bending = std::fabs(curvature) > 1.0f / 300;
    if (bending && (!in_bend || (bends.back().turn > 0) != (curvature > 0))) {
      bends.push_back({0, at, at});
    }
    in_bend = bending;
    if (!bending) continue;
    Bend& bend = bends.back();
    bend.turn += change;
    bend.end = at;
  }
  std::erase_if(bends, [](const Bend& b) { return std::fabs(b.turn) < 10 * kPi / 180; });
  return bends;
}

// A bend's kind by how far it turns and, for the others, how wide it sweeps on average.
char kind_of(const Bend& bend) {
  const float degrees = std::fabs(bend.turn) * 180 / kPi;
  if (degrees >= 140) return 'H';                                            // hairpin
  if (degrees < 45) return 'k';                                              // kink
  return (bend.end - bend.start) / std::fabs(bend.turn) >= 100 ? 'W' : 'B';  // sweeper or bend
}

// The bends in order, each with its kind and whether it turns the way the one before did ('=') or
// the other way ('~'): the same word for a stage and its mirror image.
std::string bend_word(const std::vector<Bend>& bends) {
  std::string word;
  for (size_t i = 0; i < bends.size(); ++i) {
    if (i > 0) word += (bends[i].turn > 0) == (bends[i - 1].turn > 0) ? '=' : '~';
    word += kind_of(bends[i]);
  }
  return word;
}

// The kinds of stretch a stage holds: hairpins, sweepers, S-bends (two bends of 30 degrees or more
// the opposite ways one after the other), chicanes (three kinks flicking left and right within
// 150 m) and long straights (150 m without a bend).
std::set<std::string> stretches_of(const std::vector<Bend>& bends, float length) {
  std::set<std::string> kinds;
  float straight_from = 0;
  for (size_t i = 0; i < bends.size(); ++i) {
    const Bend& b = bends[i];
    if (b.start - straight_from >= 150) kinds.insert("long straight");
    straight_from = b.end;
    if (kind_of(b) == 'H') kinds.insert("hairpin");
    if (kind_of(b) == 'W') kinds.insert("sweeper");
    if (i > 0) {
      const Bend& a = bends[i - 1];
      if ((a.turn > 0) != (b.turn > 0) && b.start - a.end < 30 && std::fabs(a.turn) >= kPi / 6 &&
          std::fabs(b.turn) >= kPi / 6)
        kinds.insert("S-bend");
    }
    if (i > 1) {
      const Bend& a = bends[i - 2];
      const Bend& m = bends[i - 1];
      if (b.end - a.start < 150 && (a.turn > 0) != (m.turn > 0) && (m.turn > 0) != (b.turn > 0))
        kinds.insert("chicane");
    }
  }
  if (length - straight_from >= 150) kinds.insert("long straight");
  return kinds;
}

class CareerStageOutlines : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    events_ = new std::map<std::string, std::vector<CareerStage>>(career_stages());
  }
  static void TearDownTestSuite() {
    delete events_;
    events_ = nullptr;
  }
  static const std::map<std::string, std::vector<CareerStage>>& events() { return *events_; }

 private:
  static std::map<std::string, std::vector<CareerStage>>* events_;
};

std::map<std::string, std::vector<CareerStage>>* CareerStageOutlines::events_ = nullptr;

}  // namespace

TEST_F(CareerStageOutlines, NoTwoStagesOfAnEventLookAlikeOrRunThroughTheSameBends) {
  ASSERT_GE(events().size(), 10u);
  for (const auto& [event_key, stages] : events()) {
    for (size_t i = 0; i < stages.size(); ++i) {
      for (size_t j = i + 1; j < stages.size(); ++j) {
        SCOPED_TRACE(stages[i].key + " and " + stages[j].key);
        EXPECT_GT(outline_difference(fitted_outline(stages[i].line, 96), fitted_outline(stages[j].line, 96)),
                  0.08f);
        EXPECT_NE(bend_word(bends_of(stages[i].line)), bend_word(bends_of(stages[j].line)));
      }
    }
  }
}

TEST_F(CareerStageOutlines, EveryStageWindsThroughSeveralKindsOfBendAndTheCareerThroughThemAll) {
  std::map<std::string, int> stages_with;
  int stage_count = 0;
  for (const auto& [event_key, stages] : events()) {
    for (const CareerStage& stage : stages) {
      SCOPED_TRACE(stage.key);
      const std::vector<Bend> bends = bends_of(stage.line);
      const std::set<std::string> kinds =
          stretches_of(bends, static_cast<float>(stage.line.size()) * kSpacing);
      std::set<char> bend_kinds;
      for (const Bend& b : bends) bend_kinds.insert(kind_of(b));
      EXPECT_GE(bend_kinds.size(), 2u) << bend_word(bends);
      for (const std::string& kind : kinds) ++stages_with[kind];
      ++stage_count;
    }
  }
  for (const char* kind : {"hairpin", "sweeper", "S-bend", "chicane", "long straight"})
    EXPECT_GE(stages_with[kind], stage_count / 5) << kind;
}
