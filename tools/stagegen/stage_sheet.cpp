// The contact sheet of the career's stage outlines, for review: every stage's main road seen from
// above in its own box, two events to a row in play order, each box with the stage's key, title,
// length, road surface, daytime and weather (a dusk box greyed, a night box dark), and its gold time
// (the reference driver's clean run) with that run's average speed; crests drawn thicker, bridges
// red, the start green, the checkpoints blue and the finish black.
//   stagesheet CAREER.json OUT.png   (CAREER.json: the completed career stagegen writes)
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/road/road.h"
#include "common/road/road_json.h"
#include "platform/base/json.h"

namespace {

constexpr int kBoxWidth = 230, kBoxHeight = 210, kCaption = 46, kPadding = 14;
constexpr int kBoxesPerEvent = 4, kEventsPerRow = 2;

struct Rgb {
  double r, g, b;
};

Rgb theme_colour(const std::string& theme) {
  if (theme == "theme1") return {0.86, 0.93, 0.84};
  if (theme == "theme2") return {0.86, 0.91, 0.97};
  return {0.97, 0.89, 0.80};
}

// The paper darkened for the stage's daytime.
Rgb paper_colour(const Json& stage) {
  const Rgb theme = theme_colour(stage.value("theme", ""));
  const std::string daytime = stage.value("daytime", "");
  const double light = daytime == "night" ? 0.55 : daytime == "dusk" ? 0.8 : 1.0;
  return {theme.r * light, theme.g * light, theme.b * light};
}

// "day" or the stage's daytime, and its weather when it has one.
std::string conditions(const Json& stage) {
  std::string text = stage.value("daytime", "day");
  if (stage.contains("weather")) text += ", " + stage["weather"].get<std::string>();
  return text;
}

// Where a road point lands in the box: the whole road fitted into it, its aspect kept, with y up as
// the game's outlines draw it.
struct Fit {
  double scale, left, top, box_x, box_y;
  void to(Vec2 p, double* x, double* y) const {
    *x = box_x + (p.x - left) * scale;
    *y = box_y + (top - p.y) * scale;
  }
};

Fit fit_road(const Road& road, double box_x, double box_y, double width, double height) {
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (float s = 0; s <= road.total_length; s += 5) {
    const Vec2 p = road.eval(road.arcval2t(s));
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  const double scale = std::min(width / std::max(1.0f, hi.x - lo.x), height / std::max(1.0f, hi.y - lo.y));
  return {scale, lo.x - (width / scale - (hi.x - lo.x)) / 2, hi.y + (height / scale - (hi.y - lo.y)) / 2,
          box_x, box_y};
}

// The segments from..to of the road as one stroked line.
void stroke_segments(cairo_t* cr, const Road& road, const Fit& fit, uint32_t from, uint32_t to, double width,
                     Rgb colour) {
  double x, y;
  fit.to(road.eval(static_cast<float>(from)), &x, &y);
  cairo_move_to(cr, x, y);
  for (float t = static_cast<float>(from); t <= static_cast<float>(to) + 1; t += 0.05f) {
    fit.to(road.eval(t), &x, &y);
    cairo_line_to(cr, x, y);
  }
  cairo_set_line_width(cr, width);
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
  cairo_stroke(cr);
}

void dot(cairo_t* cr, const Road& road, const Fit& fit, float t, double radius, Rgb colour) {
  double x, y;
  fit.to(road.eval(t), &x, &y);
  cairo_arc(cr, x, y, radius, 0, 6.2832);
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
  cairo_fill(cr);
}

void draw_stage(cairo_t* cr, const std::string& key, const Json& stage, double left, double top) {
  const Rgb paper = paper_colour(stage);
  cairo_rectangle(cr, left + 3, top + 3, kBoxWidth - 6, kBoxHeight - 6);
  cairo_set_source_rgb(cr, paper.r, paper.g, paper.b);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 12);
  cairo_move_to(cr, left + 10, top + 17);
  cairo_show_text(cr, (key + "  " + stage.value("title", "")).c_str());
  const Json& roads = stage["road_data"];
  Road road;
  if (!roads.is_array() || roads.empty() || !road_load_main_json(roads[0], &road)) {
    cairo_move_to(cr, left + 10, top + kBoxHeight / 2.0);
    cairo_show_text(cr, "no road");
    return;
  }
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 10);
  const double km = stage.value("length", 0.0);
  const int gold = stage.value("target_times", Json::object()).value("gold", Json::object()).value("time", 0);
  char facts[96];
  std::snprintf(facts, sizeof facts, "%.2f km %s, %s", km,
                road.segments.size ? road.segments[0].road_type : "", conditions(stage).c_str());
  cairo_move_to(cr, left + 10, top + 30);
  cairo_show_text(cr, facts);
  std::snprintf(facts, sizeof facts, "gold %.1f s, %.0f km/h", gold / 100.0,
                gold > 0 ? km * 360000.0 / gold : 0.0);
  cairo_move_to(cr, left + 10, top + 42);
  cairo_show_text(cr, facts);

  const Fit fit = fit_road(road, left + kPadding, top + kCaption + 4, kBoxWidth - 2 * kPadding,
                           kBoxHeight - kCaption - 4 - kPadding);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const uint32_t segments = road.segments.size;
  stroke_segments(cr, road, fit, 0, segments - 1, 2.5, {0.2, 0.2, 0.2});
  for (uint32_t k = 0; k < segments; ++k) {
    if (road.segments[k].bridge) {
      stroke_segments(cr, road, fit, k, k, 4.5, {0.85, 0.1, 0.1});
    } else if (road.segments[k].level > 0) {
      stroke_segments(cr, road, fit, k, k, 5.0, {0.85, 0.5, 0.1});
    }
  }
  for (float t : road.checkpoints) dot(cr, road, fit, t, 3.5, {0.1, 0.3, 0.9});
  dot(cr, road, fit, road.start, 4.5, {0.1, 0.7, 0.2});
  dot(cr, road, fit, road.finish, 4.5, {0, 0, 0});
  road_destroy(&road);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: stagesheet CAREER.json OUT.png\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  const Json career = Json::parse(in, nullptr, false);
  if (!career.is_object() || !career.contains("seasons") || !career.contains("events")) {
    std::fprintf(stderr, "stagesheet: %s is not a career\n", argv[1]);
    return 1;
  }
  std::vector<std::string> event_keys;
  for (const Json& season : career["seasons"]) {
    for (const Json& key : season.value("events", Json::array())) {
      const Json& event = career["events"].value(key.get<std::string>(), Json::object());
      if (event.contains("stages")) event_keys.push_back(key);
    }
  }
  const int rows = static_cast<int>((event_keys.size() + kEventsPerRow - 1) / kEventsPerRow);
  const int width = kEventsPerRow * kBoxesPerEvent * kBoxWidth + (kEventsPerRow - 1) * 12;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, rows * kBoxHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  for (size_t e = 0; e < event_keys.size(); ++e) {
    const double left = static_cast<double>(e % kEventsPerRow) * (kBoxesPerEvent * kBoxWidth + 12);
    const double top = static_cast<double>(e / kEventsPerRow) * kBoxHeight;
    std::vector<std::pair<int, std::string>> stages;
    for (const auto& [key, stage] : career["events"][event_keys[e]]["stages"].items())
      stages.emplace_back(stage.value("index", 0), key);
    std::sort(stages.begin(), stages.end());
    for (size_t s = 0; s < stages.size() && s < kBoxesPerEvent; ++s) {
      draw_stage(cr, stages[s].second, career["events"][event_keys[e]]["stages"][stages[s].second],
                 left + static_cast<double>(s) * kBoxWidth, top);
    }
  }
  cairo_destroy(cr);
  const cairo_status_t written = cairo_surface_write_to_png(surface, argv[2]);
  cairo_surface_destroy(surface);
  if (written != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "stagesheet: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
