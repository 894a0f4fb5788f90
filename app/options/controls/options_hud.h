#pragma once

#include <array>
#include <memory>

#include "app/options/controls/options_hud_geometry.h"
#include "platform/foundation/json_fwd.h"
#include "ui/color.h"
#include "ui/view.h"

class GestureRecognizer;
class ImageView;
class Label;
class OptionsHudImageView;
class PanGestureRecognizer;
class TDBlurredButton;
struct SpriteAtlas;

// The on-screen layout editor: the current scheme's controls drawn with the race's button pictures
// at their stored places, dragged with one pointer, tinted red and Save disabled while two of them
// overlap; Save stores the layout, Reset restores the scheme's default, Hide leaves without
// saving. It slides up over its superview when shown and down and out when hidden; its owner keeps
// it between showings. Main thread only.
class OptionsHud : public View {
 public:
  // `atlas` gives the controls' sizes and outlines; null takes the game's controls atlas.
  explicit OptionsHud(const Rect& frame, const SpriteAtlas* atlas = nullptr);
  ~OptionsHud() override;

  // Loads the current scheme's layout, places its controls and slides in.
  void show();
  // Slides out and leaves its superview; nothing is saved.
  void hide();
  // Stores the layout of a scheme 0 to 4, announces the change (also when nothing was stored) and
  // hides.
  void save();
  // Restores the current scheme's default layout, announces it and shows it.
  void resetToDefaults();
  // The enabled controls and their boxes from the loaded layout.
  void reset();
  // Places and tints the control views and runs the overlap test.
  void updatePositions();
  // The pan recogniser's action.
  void updateDrag(GestureRecognizer& recognizer);

  const std::shared_ptr<TDBlurredButton>& saveButton() const { return saveButton_; }
  const std::shared_ptr<TDBlurredButton>& resetButton() const { return resetButton_; }
  const std::shared_ptr<TDBlurredButton>& hideButton() const { return hideButton_; }
  const std::shared_ptr<Label>& caption() const { return caption_; }
  // The control's view, null until a showing needed it.
  std::shared_ptr<OptionsHudImageView> controlView(int control) const { return btn_[control]; }
  bool enabled(int control) const { return enabled_[control]; }
  const HudBox& box(int control) const { return rect_[control]; }
  int dragIndex() const { return drag_idx_; }
  const HudMetrics& metrics() const { return metrics_; }
  const Json& settings() const { return *settings_; }
  const std::shared_ptr<PanGestureRecognizer>& recognizer() const { return recognizer_; }
  static Color invalidColor() { return Color::rgba(1.0f, 0.1f, 0, 0.7f); }

 private:
  std::shared_ptr<TDBlurredButton> makeButton(const char* labelKey, float x, float y, float width,
                                              float height, void (OptionsHud::*action)());
  const Sprite& sprite(int control) const;
  void dropRecognizer();

  const SpriteAtlas* atlas_;
  HudMetrics metrics_;
  float h_ = 0;
  std::shared_ptr<TDBlurredButton> saveButton_, resetButton_, hideButton_;
  std::shared_ptr<Label> caption_;
  std::shared_ptr<ImageView> bg_;
  std::array<std::shared_ptr<OptionsHudImageView>, HUD_CONTROL_COUNT> btn_;
  std::array<bool, HUD_CONTROL_COUNT> enabled_{};
  std::array<HudBox, HUD_CONTROL_COUNT> rect_{};
  int drag_idx_ = -1;
  float start_diff_[2] = {0, 0};
  std::unique_ptr<Json> settings_;
  std::shared_ptr<PanGestureRecognizer> recognizer_;
};
