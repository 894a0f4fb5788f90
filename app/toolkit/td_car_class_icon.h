#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/color.h"
#include "ui/view.h"

class ImageView;
class Label;
class UIImage;

// The garage's car-class badge, 116 x 51 points: a rating number and a class letter on a plate
// coloured by the style (0 white, 1 blue, 3 lime) or, for any other style, by the class (B
// turquoise, C and D yellow, others lime). Optional marks on its left edge: an upgrade on its way
// to the car, and an upgrade the player has not looked at yet; the profile's notifications keep them
// up to date while the badge lives. Main thread only.
class TDCarClassIcon : public View {
 public:
  // The badge at `scale`, centred at `pos`.
  TDCarClassIcon(float scale, Point pos, int32_t style);
  explicit TDCarClassIcon(const Rect& frame);

  void setRating(int rating, const std::string& carClass);
  int32_t style() const { return style_; }
  void setStyle(int32_t style);
  // The plate and the class colour of the stored class and style.
  std::shared_ptr<UIImage> iconImageRespectingClass() const;
  Color colorRepectingClass() const;

  // With the flag on, the delivering mark follows the car's bought upgrades not yet delivered, kept
  // up to date as upgrades are bought and delivered; off, it hides.
  void setCheckDelivering(bool check, const std::string& carKey);
  // With the flag on, the new mark follows the car's upgrades marked new and not yet viewed; off,
  // it hides.
  void setCheckNew(bool check, const std::string& carKey);

  const std::shared_ptr<ImageView>& bg() const { return bg_; }
  const std::shared_ptr<Label>& ratingLabel() const { return ratingLabel_; }
  const std::shared_ptr<Label>& classLabel() const { return classLabel_; }
  const std::shared_ptr<ImageView>& deliveringIcon() const { return deliveringIcon_; }
  const std::shared_ptr<ImageView>& newIcon() const { return newIcon_; }

 private:
  void updateStyle();
  void updateDelivering();
  void updateNew();
  void observe(const char* notification, void (TDCarClassIcon::*update)());

  std::shared_ptr<ImageView> bg_;
  std::shared_ptr<Label> ratingLabel_;
  std::shared_ptr<Label> classLabel_;
  std::string carClass_;
  std::string carKey_;
  std::shared_ptr<ImageView> deliveringIcon_;
  std::shared_ptr<ImageView> newIcon_;
  bool checkDelivering_ = false;
  bool checkNew_ = false;
  int32_t style_ = 0;
};
