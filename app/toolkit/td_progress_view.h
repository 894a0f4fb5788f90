#pragma once

#include <cstdint>
#include <memory>

#include "ui/ui_image.h"
#include "ui/view.h"

class ImageView;

// A horizontal bar: a stretched empty track with two fills from its left end, a back fill under a
// front fill, each in one of the progress styles (0 none, 1 grey, 2 blue, 3 green, 4 dark grey, 5
// red, any other grey). A shown fill is at least 10 points wide and a full one ends 4 points before
// the track's right end. Takes no touches. Main thread only.
class TDProgressView : public View {
 public:
  explicit TDProgressView(const Rect& frame);
  TDProgressView(int32_t style, const Rect& frame);
  TDProgressView(int32_t frontStyle, int32_t backStyle, const Rect& frame);

  // The front style, with no back fill style.
  void setProgressStyle(int32_t style);
  void setFrontProgressStyle(int32_t frontStyle, int32_t backProgress);
  // The stretched fill picture of the style; null for style 0.
  std::shared_ptr<UIImage> progressImageForStyle(int32_t style) const;

  // The front fraction with no back fill; animated changes take 0.3 s unless told otherwise.
  void setProgress(float progress);
  void setProgress(float progress, bool animated);
  void setProgress(float progress, bool animated, double duration);
  void setFrontProgress(float front, float back, bool animated);
  // A fill whose fraction is not above 0 hides; the others get their widths, at once or over the
  // duration.
  void setFrontProgress(float front, float back, bool animated, double duration);

  int32_t frontStyle() const { return frontStyle_; }
  int32_t backStyle() const { return backStyle_; }
  const std::shared_ptr<ImageView>& trackView() const { return trackView_; }
  const std::shared_ptr<ImageView>& frontProgressView() const { return frontProgressView_; }
  const std::shared_ptr<ImageView>& backProgressView() const { return backProgressView_; }

 private:
  std::shared_ptr<ImageView> trackView_;
  std::shared_ptr<ImageView> frontProgressView_;
  std::shared_ptr<ImageView> backProgressView_;
  std::shared_ptr<UIImage> trackImage_;
  int32_t frontStyle_ = 0;
  int32_t backStyle_ = 0;
  EdgeInsets insets_{9, 9, 8, 8};
};
