#pragma once

#include <memory>
#include <string>

#include "ui/list_view.h"

class ImageView;
class Label;

// One reason of the problem report: a rounded box with the reason's text and a check mark for the
// chosen one. The box grows to full size in the accent colour while pressed; at rest it is a little
// smaller, in the accent colour when chosen, else half-clear white.
class ProblemAlertCell : public ListCell {
 public:
  static constexpr const char* kReuseIdentifier = "problemCell";
  static constexpr double kHighlightSeconds = 0.3;
  static constexpr float kRestScale = 0.95f;
  static constexpr uint32_t kAccentColor = 0x2AD5FA;

  ProblemAlertCell();

  // Shows the reason's text and whether it is the chosen one (a chosen one plays the small button
  // sound).
  void setProblem(const std::string& text, bool chosen);
  void setHighlighted(bool highlighted) override;

  bool isChosen() const { return chosen_; }
  const std::shared_ptr<View>& v() const { return v_; }
  const std::shared_ptr<Label>& title() const { return title_; }
  const std::shared_ptr<ImageView>& tag() const { return tag_; }

 private:
  std::shared_ptr<View> v_;
  std::shared_ptr<Label> title_;
  std::shared_ptr<ImageView> tag_;
  bool chosen_ = false;
};
