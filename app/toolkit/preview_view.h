#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/utils/json_fwd.h"
#include "ui/color.h"
#include "ui/view.h"

// Told the surface shares of the main road after each drawing pass: one text per surface type
// ("62% GRAVEL"), in the order of the pass's share table. Every pass reports the whole list again.
class PreviewViewDelegate {
 public:
  virtual ~PreviewViewDelegate() = default;
  virtual void previewViewAddMaterials(const std::vector<std::string>& materials) = 0;
};

// One share text: the share in whole per cent and the surface's name ("62% GRAVEL"), at most 200
// bytes, cut on a character boundary.
std::string preview_share_text(float percent, const std::string& name);

// What a preview draws of its roads, made once from the road list.
struct PreviewRoads;

// The outline of a track seen from above on a clear background: the road centrelines fitted into
// the view, the start and finish icons and the checkpoint dots. The roads are read from their
// dictionaries once, when they are given. An empty road list, or one in which no segment is shown,
// draws and reports nothing. Main thread only.
class PreviewView : public View {
 public:
  explicit PreviewView(const Rect& frame = {});

  // A road dictionary is kept as a one-element list, an array as it is; anything else is logged and
  // the previous road list stays.
  void updateRoad(const Json& road, const std::string& theme);

  const Json& roadData() const;
  // The main road's length from its start to its finish (metres) of the roads last given; none
  // without roads, and for a main road that does not load, is a secondary one or has no length between
  // its gates.
  std::optional<float> drivenLength() const;
  const std::string& reqTheme() const { return reqTheme_; }
  // Where the start flag stands in the view's bounds; none without a main road's start to mark.
  std::optional<Point> startPoint() const;

  // 0 normal, 1 white, 2 grey: the icon images and the checkpoint colour.
  int style() const { return style_; }
  void setStyle(int style);
  const Color& lineColor() const { return lineColor_; }
  // Also sets the opacity to 1.
  void setLineColor(const Color& color);
  float colorAlpha() const { return colorAlpha_; }
  void setLineColorAlpha(float alpha);
  float lineWidth() const { return lineWidth_; }
  void setLineWidth(float width);
  float padding() const { return padding_; }
  void setPadding(float padding);
  float iconsScale() const { return iconsScale_; }
  void setIconsScale(float scale);
  bool renderCheckpoints() const { return renderCheckpoints_; }
  void setRenderCheckpoints(bool render);
  void setDelegate(PreviewViewDelegate* delegate);

  bool drawsContent() const override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  std::shared_ptr<Json> roadData_;
  // Made when the roads are given, so a drawing loads no road: a long road's segments take megabytes
  // for the moment they are read, and a redraw may come while a race holds its own.
  std::shared_ptr<const PreviewRoads> roads_;
  std::string reqTheme_;
  int style_ = 0;
  Color lineColor_ = Color::white(0.5f, 1);
  float colorAlpha_ = 0.7f;
  float lineWidth_ = 6;
  float padding_ = 20;
  float iconsScale_ = 1;
  bool renderCheckpoints_ = true;
  PreviewViewDelegate* delegate_ = nullptr;
  // Road types already logged as missing from their theme.
  std::set<std::string> reportedTypes_;
};
