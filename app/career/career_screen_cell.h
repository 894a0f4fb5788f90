#pragma once

#include <memory>
#include <string>

#include "app/shell/theme_colors.h"
#include "platform/foundation/json_fwd.h"
#include "ui/list_view.h"

class CareerCardFocus;
class CareerScreen;
class ColoredCircle;
class ImageView;
class Label;
class UIImage;

// The two lines of a card's title: the first empty when the title fits on the second alone or not
// at all; the second empty when the whole title fits the limit.
struct CareerTitleLines {
  std::string first;
  std::string second;

  bool operator==(const CareerTitleLines&) const = default;
};

// Deals the words of `title` (split at single spaces) over two lines of at most `limit` points in
// `font`: the whole title on the first line when it is not wider than the limit; otherwise each
// word, in order, joins the first line (as " word") while that line stays narrower than the limit,
// else the second. A long word can so leave the first line empty.
CareerTitleLines career_title_lines(const std::string& title, const UIFont& font, float limit);

// The card of one career event (reuse identifier "eventCell"): the event's picture (black and white
// with a tinted cover when locked), its type icon, its title on one or two labels (one wrapping and
// shrinking label on a tablet), the medal of its best result on a disc or the lock, the car tier and
// the corner badge "NEW" or "IN PROGRESS". It rests at 0.885 of its size; highlighted (touched or
// focused) it grows to full size and leans toward the pointer. Pictures come from the screen, its
// weak parent. Main thread only.
class CareerScreenCell : public ListCell {
 public:
  static constexpr const char* kReuseIdentifier = "eventCell";

  explicit CareerScreenCell(const Rect& frame = {});

  // Shows the event dictionary with the screen's annotations ("in_progress", "new", "completed",
  // "best_result").
  void setEvent(const Json& event);
  void setHighlighted(bool highlighted) override;
  void prepareForReuse() override;
  void setParent(const std::weak_ptr<CareerScreen>& parent) { parent_ = parent; }
  // What a press of the focused card does.
  void setOnPress(std::function<void()> action);

  // The template icon of the shown event's "type".
  std::shared_ptr<UIImage> iconForEventType() const;

  // Leans the highlighted card toward the point (card coordinates); nothing while not highlighted.
  void tiltToward(Point point);

  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;

  const std::shared_ptr<View>& card() const { return v_; }
  const std::shared_ptr<View>& imgContainer() const { return imgContainer_; }
  const std::shared_ptr<ImageView>& sharpBg() const { return sharpBg_; }
  const std::shared_ptr<View>& cover() const { return cover_; }
  // The stroke around the picture.
  const std::shared_ptr<View>& stroke() const { return stroke_; }
  const std::shared_ptr<ImageView>& icon() const { return icon_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  // Null on a tablet.
  const std::shared_ptr<Label>& titleLabel2() const { return titleLabel2_; }
  const std::shared_ptr<ColoredCircle>& circle() const { return circle_; }
  const std::shared_ptr<ImageView>& medal() const { return medal_; }
  const std::shared_ptr<ImageView>& lock() const { return lock_; }
  // Null until a card first shows a badge.
  const std::shared_ptr<ImageView>& newBg() const { return newBg_; }
  const std::shared_ptr<Label>& newLabel() const { return newLabel_; }
  const std::shared_ptr<Label>& carLabel() const { return carLabel_; }
  const std::shared_ptr<ImageView>& carIcon() const { return carIcon_; }
  const std::shared_ptr<CareerCardFocus>& focus() const { return focus_; }
  const Json& event() const { return *event_; }

 private:
  void buildTitles();
  void placeTitles(const std::string& title);
  void showUnlocked();
  void showLocked();
  void showBadge(const std::string& text);
  void restTilt();

  bool tablet_ = false;
  float ips_ = 1;
  float ipds_ = 1;
  std::weak_ptr<CareerScreen> parent_;
  std::shared_ptr<Json> event_;
  const ThemeColors* colors_ = nullptr;
  std::shared_ptr<View> v_;
  std::shared_ptr<View> imgContainer_;
  std::shared_ptr<ImageView> sharpBg_;
  std::shared_ptr<View> cover_;
  std::shared_ptr<View> stroke_;
  std::shared_ptr<ImageView> icon_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> titleLabel2_;
  std::shared_ptr<ColoredCircle> circle_;
  std::shared_ptr<ImageView> medal_;
  std::shared_ptr<ImageView> lock_;
  std::shared_ptr<ImageView> newBg_;
  std::shared_ptr<Label> newLabel_;
  std::shared_ptr<Label> carLabel_;
  std::shared_ptr<ImageView> carIcon_;
  std::shared_ptr<CareerCardFocus> focus_;
  Point cardRest_;
  Point pictureRest_;
  bool tiltReady_ = false;
  bool tilting_ = false;
};
