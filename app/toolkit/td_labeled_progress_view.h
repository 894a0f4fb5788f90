#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/color.h"
#include "ui/view.h"

class Label;
class TDProgressView;

// A captioned row around a progress bar: the caption right-aligned before the bar, the front value's
// text after it and, once first needed, the back value's text further right (the garage's
// performance rows: the car's value and its upgraded value). Main thread only.
class TDLabeledProgressView : public View {
 public:
  // The caption shows in capitals.
  TDLabeledProgressView(const std::string& caption, int32_t captionWidth, int32_t progressWidth,
                        const Rect& frame);
  explicit TDLabeledProgressView(const Rect& frame);

  // Creates the back label unless it exists.
  void createBackLabel();
  // Shows the text as given.
  void setCaption(const std::string& text);
  void setProgressStyle(int32_t style);
  void setFrontProgressStyle(int32_t frontStyle, int32_t backProgress);
  // Both fractions at once; a back text (an empty one too) shows in the back label, made if needed.
  void setFrontProgressValue(float front, const std::string& frontText, float back,
                             const std::optional<std::string>& backText);
  // The front fraction and text; the back label exists from then on, showing nothing.
  void setProgressValue(float value, const std::string& text);
  // With a back colour the back label (made if needed) takes it and shows; without, it hides.
  void setFrontValueColor(const Color& front, const std::optional<Color>& back);
  void setValueColor(const Color& color);

  const std::shared_ptr<TDProgressView>& progressView() const { return progressView_; }
  const std::shared_ptr<Label>& captionLabel() const { return captionLabel_; }
  const std::shared_ptr<Label>& frontLabel() const { return frontLabel_; }
  void setFrontLabel(std::shared_ptr<Label> label) { frontLabel_ = std::move(label); }
  // Null until first needed.
  const std::shared_ptr<Label>& backLabel() const { return backLabel_; }
  void setBackLabel(std::shared_ptr<Label> label) { backLabel_ = std::move(label); }

 private:
  TDLabeledProgressView(int32_t captionWidth, int32_t progressWidth, const Rect& frame);

  std::shared_ptr<TDProgressView> progressView_;
  int32_t progressWidth_ = 0;
  int32_t captionWidth_ = 0;
  std::shared_ptr<Label> captionLabel_;
  std::shared_ptr<Label> frontLabel_;
  std::shared_ptr<Label> backLabel_;
};
