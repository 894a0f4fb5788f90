#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/json_fwd.h"
#include "ui/list_view.h"

class CareerCardFocus;
class ImageView;
class Label;
class TDCircleProgressView;

// The card of one career season (reuse identifier "seasonCell"): the season's picture in its
// colours, its title, a ring with the completion in percent (or the lock while the season is
// locked), a star per season rank and, on a tablet, the count of its rallies and stages. It rests at
// 0.885 of its size and grows to full size while highlighted (touched or focused). Main thread only.
class CareerScreenSeasonCell : public ListCell {
 public:
  static constexpr const char* kReuseIdentifier = "seasonCell";

  explicit CareerScreenSeasonCell(const Rect& frame = {});

  // Shows the screen's season dictionary ("season_index", "title", "events", "stage_count",
  // "completion", "unlocked").
  void setSeason(const Json& season);
  void setHighlighted(bool highlighted) override;
  void prepareForReuse() override;
  // What a press of the focused card does.
  void setOnPress(std::function<void()> action);

  const std::shared_ptr<View>& card() const { return v_; }
  const std::shared_ptr<View>& bgContainer() const { return bgContainer_; }
  const std::shared_ptr<ImageView>& bg() const { return bg_; }
  // The stroke around the picture.
  const std::shared_ptr<View>& stroke() const { return stroke_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<Label>& seasonLabel() const { return seasonLabel_; }
  // Null on a phone.
  const std::shared_ptr<Label>& detailsLabel() const { return detailsLabel_; }
  const std::shared_ptr<View>& circle() const { return circle_; }
  const std::shared_ptr<ImageView>& lock() const { return lock_; }
  const std::shared_ptr<TDCircleProgressView>& progressView() const { return progressView_; }
  const std::shared_ptr<Label>& progressLabel() const { return progressLabel_; }
  const std::shared_ptr<Label>& progressCaption() const { return progressCaption_; }
  const std::vector<std::shared_ptr<ImageView>>& stars() const { return stars_; }
  const std::shared_ptr<CareerCardFocus>& focus() const { return focus_; }
  const Color& primaryColor() const { return primaryColor_; }
  const Color& secondaryColor() const { return secondaryColor_; }

 private:
  void placeStars(int count);

  bool tablet_ = false;
  float ips_ = 1;
  float ipds_ = 1;
  std::shared_ptr<View> v_;
  std::shared_ptr<View> bgContainer_;
  std::shared_ptr<ImageView> bg_;
  std::shared_ptr<View> stroke_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> seasonLabel_;
  std::shared_ptr<Label> detailsLabel_;
  std::shared_ptr<View> circle_;
  std::shared_ptr<ImageView> lock_;
  std::shared_ptr<TDCircleProgressView> progressView_;
  std::shared_ptr<Label> progressLabel_;
  std::shared_ptr<Label> progressCaption_;
  std::shared_ptr<CareerCardFocus> focus_;
  std::vector<std::shared_ptr<ImageView>> stars_;
  Color primaryColor_;
  Color secondaryColor_;
};
