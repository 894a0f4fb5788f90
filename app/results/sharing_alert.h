#pragma once

#include <memory>

#include "app/toolkit/td_alert.h"
#include "platform/foundation/json_fwd.h"

class ShareDialog;
class TDZoomingButton;
class UIImage;
class ImageView;

// Shares a finished race: a panel rising from the bottom shows the share picture composed from the
// race's still (logo, dirt, and a bar with the track's title and the player's time) with SHARE,
// which opens the share dialog with a text and the picture (any number of times, the alert stays),
// and CLOSE, which lets the panel sink and removes the alert. Main thread only.
class SharingAlert : public TDAlert {
 public:
  // Escape and B press CLOSE.
  std::shared_ptr<Control> escapeButton() const override;
  static constexpr double kRiseSeconds = 0.3;
  static constexpr double kSinkSeconds = 0.25;

  // `image` is the race's still (null: none was taken); `trackDict` the track or career stage
  // ("title"); `raceResults` the RaceResults ("playerRes" → "time").
  SharingAlert(const std::shared_ptr<UIImage>& image, const Json& trackDict, const Json& raceResults);
  ~SharingAlert() override;

  // The share picture of the still's size in points and pixels (without a still: a dark picture of the
  // screen's size), or the still itself when nothing can be drawn.
  std::shared_ptr<UIImage> prepareSharingImage(const std::shared_ptr<UIImage>& still) const;
  // What that picture is drawn from: the still under the shadow, the logo, the dirt and the info bar
  // with the track's title and the player's time.
  std::shared_ptr<View> sharingCanvas(const std::shared_ptr<UIImage>& still) const;
  // The base opening, with the panel rising from the bottom edge.
  void show() override;
  // SHARE: the share dialog over the alert, unless the last one is still open.
  void share();
  // CLOSE.
  using TDAlert::hide;
  void hide();
  // The text shared with the picture.
  std::string shareText() const;

  const std::shared_ptr<UIImage>& image() const { return image_; }
  const std::shared_ptr<ImageView>& preview() const { return preview_; }
  const std::shared_ptr<TDZoomingButton>& shareButton() const { return shareButton_; }
  const std::shared_ptr<TDZoomingButton>& closeButton() const { return closeButton_; }
  // The last share dialog opened (null before the first).
  std::shared_ptr<ShareDialog> shareDialog() const { return shareDialog_.lock(); }

 private:
  std::unique_ptr<Json> trackDict_;
  std::unique_ptr<Json> results_;
  std::shared_ptr<UIImage> image_;
  std::shared_ptr<ImageView> preview_;
  std::shared_ptr<TDZoomingButton> shareButton_;
  std::shared_ptr<TDZoomingButton> closeButton_;
  std::weak_ptr<ShareDialog> shareDialog_;
};
