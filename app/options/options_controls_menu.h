#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/toolkit/td_select.h"
#include "ui/view.h"

class ImageView;
class Label;
class TDBlurredButton;

// Told when the controls panel asks for the on-screen layout editor.
class OptionsControlsMenuDelegate {
 public:
  virtual ~OptionsControlsMenuDelegate() = default;
  virtual void showHudOptions() = 0;
};

// The options dialog's controls panel: the control scheme chosen with a plus/minus selector over a
// picture of its layout, and the buttons to the layout editor, the steering sensitivity (for the
// schemes steered by touch buttons) and the game controller notice. Every step stores the scheme
// at once and announces it, so a race paused behind the dialog lays its controls out again.
//
// A stored scheme outside the five shows and steps as classic and is stored only once the player
// steps. Tilt on a machine without a tilt sensor shows that it is not available and is never
// stored. Main thread only.
class OptionsControlsMenu : public View, public TDSelectDelegate {
 public:
  static constexpr int kSchemeCount = 5;
  static constexpr int kTilt = 2;
  static constexpr int kWheel = 4;

  // Tilt is offered when the machine has a motion sensor. A stored "not chosen yet" becomes classic
  // with every layout reset to its default.
  explicit OptionsControlsMenu(const Rect& frame);
  OptionsControlsMenu(const Rect& frame, bool tiltAvailable);

  void setDelegate(std::weak_ptr<OptionsControlsMenuDelegate> delegate) { delegate_ = std::move(delegate); }

  // Reads the stored scheme into the panel.
  void show();
  void hide() {}
  void plus();
  void minus();
  void selectDidChangeValue(TDSelect& select, int increment) override;
  // The shown scheme's name, picture and buttons.
  void updateType();
  // Stores and announces the shown scheme (not an unavailable one).
  void save();
  void showHud();
  void showSensitivity();
  void showControllerNotice();

  int controlsType() const { return controlsType_; }
  bool schemeAvailable(int type) const { return type != kTilt || tiltAvailable_; }
  const std::shared_ptr<TDSelect>& typeSelect() const { return typeSelect_; }
  const std::shared_ptr<ImageView>& typeImage() const { return typeImage_; }
  // Over the picture while the shown scheme cannot be used here.
  const std::shared_ptr<Label>& unavailableNote() const { return unavailableNote_; }
  const std::shared_ptr<TDBlurredButton>& adjustButton() const { return adjustButton_; }
  const std::shared_ptr<TDBlurredButton>& sensitivityButton() const { return sensitivityButton_; }
  const std::shared_ptr<TDBlurredButton>& controllerButton() const { return controllerButton_; }

 private:
  void step(int by);
  std::shared_ptr<TDBlurredButton> addButton(const char* title, const Rect& frame,
                                             void (OptionsControlsMenu::*action)());

  bool tiltAvailable_;
  int controlsType_ = 0;
  std::array<const char*, kSchemeCount> typeKeys_{};
  std::array<std::string, kSchemeCount> imageKeys_{};
  std::shared_ptr<TDSelect> typeSelect_;
  std::shared_ptr<ImageView> typeImage_;
  std::shared_ptr<Label> unavailableNote_;
  std::shared_ptr<TDBlurredButton> adjustButton_;
  std::shared_ptr<TDBlurredButton> sensitivityButton_;
  std::shared_ptr<TDBlurredButton> controllerButton_;
  std::weak_ptr<OptionsControlsMenuDelegate> delegate_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
