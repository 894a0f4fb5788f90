/*
 * Turns road dictionaries into a small drawing model and draws it fitted to the view. updateRoad
 * makes the model through make_preview_roads, which keeps the shown curves, their bounding box and
 * the first road's gates, checkpoints and surfaces; drawRect, startPoint and drivenLength then
 * read that model and not the roads. fit_box serves both the drawing and startPoint. With a
 * delegate set, a pass that has something to show ends by reporting the surface shares.
 */
#include "app/toolkit/preview_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>

#include "app/shell/td_image.h"
#include "common/geometry/upright_turn.h"
#include "common/microstl/string_hash_map.h"
#include "common/resources/theme.h"
#include "common/road/road_json.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/bundle.h"
#include "ui/graphics_context.h"
#include "ui/ui_image.h"

namespace {

constexpr float kIconSize = 27;
constexpr float kCheckpointSize = 12;
constexpr float kLongRoad = 10000;
constexpr float kLongRoadLineShare = 0.6f;
constexpr size_t kShareTextBytes = 200;

// Holds for negative values too: -0.25 gives 0.75.
float fraction_of(float t) { return t - std::floor(t); }

// A main road shows the driven range between its gates with a margin of about a segment.
bool segment_shown(const Road& road, bool main, uint32_t index) {
  if (!road.segments[index].minimap) return false;
  if (!main) return true;
  const float lo = std::min(road.start, road.finish);
  const float hi = std::max(road.start, road.finish);
  const float i = static_cast<float>(index);
  // Gates at 2.5 and 7.2 give the range 1.5 to 7.7, so segments 2 to 7 are shown; gates at 2.1 and
  // 7.8 give 0.1 to 9.3, so segments 1 to 9.
  const float first = fraction_of(lo) >= 0.3f ? lo - 1 : lo - 2;
  const float last = fraction_of(hi) > 0.7f ? hi + 1.5f : hi + 0.5f;
  return i >= first && i <= last;
}

// The view's mapping of world points: fitted and centred, world y upwards.
struct Fit {
  float k = 1;
  float width = 0, height = 0;
  AxisBox box{};
  // The first term centres the scaled box, and y is subtracted so that a larger world y lands
  // higher. In a 100 by 100 view with a box from 0 to 40 both ways and k = 2, world (0, 0) maps to
  // (10, 90) and (40, 40) to (90, 10).
  Point map(Vec2 p) const {
    return {(width - k * (box.max_x - box.min_x)) / 2 + k * (p.x - box.min_x),
            (height + k * (box.max_y - box.min_y)) / 2 - k * (p.y - box.min_y)};
  }
};

// The smaller of the two scales wins, so the whole box fits. Padding comes off the width twice but
// off the height one and a half times: a 200 by 100 view with padding 20 leaves 160 by 70, and an
// 80 by 70 box gets min(2, 1) = 1.
Fit fit_box(const AxisBox& box, float width, float height, float padding) {
  Fit fit{1, width, height, box};
  const float bw = box.max_x - box.min_x;
  const float bh = box.max_y - box.min_y;
  // A box without width (or height) limits the scale by its other side only.
  const float kx = bw > 0 ? (width - 2 * padding) / bw : INFINITY;
  const float ky = bh > 0 ? (height - 1.5f * padding) / bh : INFINITY;
  fit.k = std::min(kx, ky);
  // When neither side has an extent both scales are infinite; 1 keeps map() finite.
  if (!std::isfinite(fit.k)) fit.k = 1;
  return fit;
}

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through whole and
// an accented letter keeps its case.
std::string upper_case(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The icon centred on the point, turned, and mirrored left to right where asked.
void draw_icon(GraphicsContext& context, const char* name, Point centre, float size, float turn,
               bool mirrored = false) {
  const std::shared_ptr<UIImage> image = TDImage::imageNamed(name);
  if (!image) return;
  context.saveGState();
  // The move to the centre comes first, so the turn and the mirroring act about the icon's middle
  // and the image is drawn around the origin.
  context.translate(centre.x, centre.y);
  context.rotate(turn);
  if (mirrored) context.scale(-1, 1);
  context.drawImage(*image, rect_make(-size / 2, -size / 2, size, size));
  context.restoreGState();
}

Color checkpoint_colour(int style) {
  if (style == 2) return Color::white(0.5f, 1);
  if (style == 1) return Color::white(0.8f, 1);
  return Color::rgba(0.82f, 0.95f, 0.41f, 1);
}

}  // namespace

// Holds copies and no pointers into a Road, so it outlives the roads it was made from. For a
// secondary main road the gates, the turn and the checkpoints keep their defaults, so test
// `secondary` before using them.
struct PreviewRoads {
  struct Curve {
    Vec2 from, to, from_handle, to_handle;
  };
  // A main road segment's surface and its length along the road.
  struct Surface {
    char road_type[kRoadNameMax + 1];
    float length;
  };
  bool shown = false;  // some segment is shown: a road list without one draws nothing
  AxisBox box = kRoadEmptyBox;
  std::vector<Curve> curves;
  float driven_length = 0;
  bool secondary = false;
  Vec2 start{}, finish{};
  float start_turn = 0;
  std::vector<Vec2> checkpoints;
  std::vector<Surface> surfaces;
  float total_length = 0;
};

namespace {

void add_shown_segments(const Road& road, bool main, PreviewRoads* out) {
  for (uint32_t i = 0; i < road.segments.size; ++i) {
    if (!segment_shown(road, main, i)) continue;
    // The box grows only with segments that are drawn, so hidden stretches do not shrink the
    // picture.
    out->box = geom_box_union(out->box, road.segments[i].road_outline.box);
    out->shown = true;
    // Segment i runs from point i to point i + 1, so a road must hold one more point than it has
    // segments.
    const SplinePoint& from = road.points[i];
    const SplinePoint& to = road.points[i + 1];
    out->curves.push_back({from.position, to.position, from.out_handle, to.in_handle});
  }
}

void add_main_road(const Road& main, PreviewRoads* out) {
  // The absolute value makes the length the same whichever gate lies first on the road.
  out->driven_length = std::fabs(main.t2arcval(main.start) - main.t2arcval(main.finish));
  out->secondary = main.secondary != 0;
  if (!main.secondary) {
    const Vec2 along = main.tangent(main.start);
    // The view's y runs down, the world's up: the world angle turns the other way on screen.
    out->start_turn = -std::atan2(along.y, along.x);
    // Driven against its own direction, the road's tangent points backwards, hence the half turn.
    // A tangent of (0, 1) gives -pi/2, up on the screen; driven in reverse it becomes pi/2, down.
    if (main.finish < main.start) out->start_turn += std::numbers::pi_v<float>;
    out->start = main.eval(main.start);
    out->finish = main.eval(main.finish);
    for (float t : main.checkpoints) out->checkpoints.push_back(main.eval(t));
  }
  // A secondary road gets this far too, so its surfaces are reported although its icons are not
  // drawn.
  if (main.total_length <= 0) return;
  out->total_length = main.total_length;
  out->surfaces.resize(main.segments.size);
  for (uint32_t i = 0; i < main.segments.size; ++i) {
    PreviewRoads::Surface& surface = out->surfaces[i];
    // Copies kRoadNameMax + 1 bytes whatever the name's length, so the segment's field must be at
    // least that large and hold its terminator.
    std::memcpy(surface.road_type, main.segments[i].road_type, sizeof surface.road_type);
    const MicroVector<ArcTableEntry>& table = main.arctables[i];
    surface.length = table.empty() ? 0 : table[table.size - 1].length;
  }
}

// The roads are read one at a time and freed before the next. A main road that does not load leaves
// nothing to fit the others to; a later one that does not load is left out.
std::shared_ptr<const PreviewRoads> make_preview_roads(const Json& list) {
  auto roads = std::make_shared<PreviewRoads>();
  bool first = true;
  for (const Json& dictionary : list) {
    Road road;
    const bool loaded = road_load_json(dictionary, &road);
    if (loaded) {
      add_shown_segments(road, first, roads.get());
      if (first) add_main_road(road, roads.get());
    }
    // Comes before the failure check, so the early return does not skip it. Whatever the model
    // needs must have been copied by now.
    road_destroy(&road);
    if (!loaded && first) return nullptr;
    first = false;
  }
  // Still true only when the list was empty.
  if (first) return nullptr;
  return roads;
}

}  // namespace

std::string preview_share_text(float percent, const std::string& name) {
  char share[24];
  std::snprintf(share, sizeof share, "%.0f%% ", percent);
  std::string text = share + name;
  if (text.size() <= kShareTextBytes) return text;
  // Cut before the character that the limit would split.
  size_t end = kShareTextBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  // With a 3-byte character at bytes 199 to 201, `end` steps back from 200 to 199 and the text
  // keeps 199 bytes.
  text.resize(end);
  return text;
}

PreviewView::PreviewView(const Rect& frame) : View(frame) { setBackgroundColor(Color::clear()); }

std::optional<Point> PreviewView::startPoint() const {
  if (!roads_ || !roads_->shown || roads_->secondary) return std::nullopt;
  const Size size = bounds().size;
  // The same fit as the drawing's, so the point matches the drawn flag when a pass is given the
  // whole bounds.
  return fit_box(roads_->box, size.width, size.height, padding_).map(roads_->start);
}

const Json& PreviewView::roadData() const {
  static const Json none;
  return roadData_ ? *roadData_ : none;
}

std::optional<float> PreviewView::drivenLength() const {
  // The negated comparison also turns a NaN length into no value.
  if (!roads_ || roads_->secondary || !(roads_->driven_length > 0)) return std::nullopt;
  return roads_->driven_length;
}

void PreviewView::updateRoad(const Json& road, const std::string& theme) {
  if (road.is_object()) {
    roadData_ = std::make_shared<Json>(Json::array({road}));
  } else if (road.is_array()) {
    roadData_ = std::make_shared<Json>(road);
  } else {
    LOG("track preview: the road is neither a dictionary nor an array");
  }
  // Null here means that no list has been accepted yet, and the theme stays as it was. After bad
  // input with an earlier list the code goes on: the old roads are made again, under the new
  // theme.
  if (!roadData_) return;
  roads_ = make_preview_roads(*roadData_);
  reqTheme_ = theme;
  setNeedsDisplay();
}

void PreviewView::setStyle(int style) {
  if (style == style_) return;
  style_ = style;
  setNeedsDisplay();
}

void PreviewView::setLineColor(const Color& color) {
  lineColor_ = color;
  colorAlpha_ = 1;
  setNeedsDisplay();
}

void PreviewView::setLineColorAlpha(float alpha) {
  colorAlpha_ = alpha;
  setNeedsDisplay();
}

void PreviewView::setLineWidth(float width) {
  lineWidth_ = width;
  setNeedsDisplay();
}

void PreviewView::setPadding(float padding) {
  padding_ = padding;
  setNeedsDisplay();
}

void PreviewView::setIconsScale(float scale) {
  iconsScale_ = scale;
  setNeedsDisplay();
}

void PreviewView::setRenderCheckpoints(bool render) {
  renderCheckpoints_ = render;
  setNeedsDisplay();
}

void PreviewView::setDelegate(PreviewViewDelegate* delegate) {
  delegate_ = delegate;
  setNeedsDisplay();
}

bool PreviewView::drawsContent() const { return roadData_ && !roadData_->empty(); }

void PreviewView::drawRect(GraphicsContext& context, const Rect& rect) {
  if (!drawsContent() || !roads_ || !roads_->shown) return;
  const PreviewRoads& roads = *roads_;
  context.setStrokeColor(colorByChangingAlphaTo(colorAlpha_, lineColor_));
  // At the default width of 6 a long road is drawn 3.6 wide.
  context.setLineWidth(roads.driven_length > kLongRoad ? lineWidth_ * kLongRoadLineShare : lineWidth_);
  context.setLineCap(LineCap::Round);
  context.setLineJoin(LineJoin::Round);
  const Fit fit = fit_box(roads.box, rect.size.width, rect.size.height, padding_);
  for (const PreviewRoads::Curve& curve : roads.curves) {
    context.beginPath();
    context.moveTo(fit.map(curve.from));
    // The end point goes first, then the two control points.
    context.addCurveTo(fit.map(curve.to), fit.map(curve.from_handle), fit.map(curve.to_handle));
    // Segments are separate paths with no join between them; the round caps cover the gap at a
    // bend.
    context.strokePath();
  }

  const float icon = kIconSize * iconsScale_;
  if (!roads.secondary) {
    // The flag points the way the road is driven, its cloth at the top of the pole.
    const UprightTurn flag = geom_upright_turn(roads.start_turn);
    draw_icon(context, style_ == 2 ? "track_preview_icon_start_grey" : "track_preview_icon_start_white",
              fit.map(roads.start), icon, flag.turn, flag.mirrored);
    draw_icon(context, style_ == 2 ? "track_preview_icon_finish_grey" : "track_preview_icon_finish_white",
              fit.map(roads.finish), icon, 0);
    if (renderCheckpoints_) {
      const float dot = kCheckpointSize * iconsScale_;
      context.setFillColor(checkpoint_colour(style_));
      context.setStrokeColor(Color::white(0.3f, 1));
      context.setLineWidth(1);
      for (Vec2 checkpoint : roads.checkpoints) {
        const Point p = fit.map(checkpoint);
        const Rect circle = rect_make(p.x - dot / 2, p.y - dot / 2, dot, dot);
        context.fillEllipseInRect(circle);
        context.strokeEllipseInRect(circle);
      }
    }
  }

  if (!delegate_) return;
  std::vector<std::string> materials;
  // A missing theme, or a road without length, still leads to the report below, with an empty
  // list.
  const Theme* theme = res_find_theme(reqTheme_.c_str());
  if (theme && !roads.surfaces.empty() && roads.total_length > 0) {
    StringHashMap<float, sizeof(ThemeRoadSurface::type)> totals;
    for (const PreviewRoads::Surface& surface : roads.surfaces) {
      const char* type = nullptr;
      for (const ThemeRoadSurface& entry : theme->road_surfaces) {
        // The loop has no break, so the later of two entries with one name wins.
        if (std::strcmp(entry.name, surface.road_type) == 0) type = entry.type;
      }
      if (!type || !type[0]) {
        // insert() tells whether the name is new. The set outlasts a change of theme, so a type is
        // logged once per view.
        if (reportedTypes_.insert(surface.road_type).second) {
          LOG("track preview: road type \"%s\" is not in theme %s", surface.road_type, theme->name);
        }
        // The skipped length still counts in total_length, so the reported shares then add up to
        // less than 100.
        continue;
      }
      if (float* total = totals.find(type)) {
        *total += surface.length;
      } else {
        totals.insert_or_assign(type, surface.length);
      }
    }
    for (const auto& slot : totals) {
      const std::string name = upper_case(Bundle::mainBundle().localizedStringForKey(slot.key, "", "Editor"));
      // The share is of the whole main road, not of the driven part: 310 of gravel on a road of
      // 500 gives 62.
      materials.push_back(preview_share_text(slot.value * 100 / roads.total_length, name));
    }
  }
  delegate_->previewViewAddMaterials(materials);
}
