/*
 * Shows and hides the one button that sends the editor camera back to the start gate.
 * didMoveFromVisibleArea() creates it on the first call, unhides it on later ones and animates it
 * in; didReturnToVisibleArea() fades it out and hides it once the fade has finished. A tap
 * retargets the camera through the shared editor_state and then takes the same fade-out path.
 */
#include "app/editor/editor_panic_button.h"

#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "common/editor/editor_state.h"
#include "platform/foundation/bundle.h"
#include "ui/button.h"
#include "ui/text_layout.h"

namespace {

constexpr int kPanicButtonStyle = 3;
constexpr float kPanicButtonScale = 0.7f;
constexpr float kPanicButtonWidth = 260;
constexpr float kSlideDistance = 50;
constexpr double kFadeSeconds = 0.3;

Point screen_centre() { return {shell_answer(&AppShell::w) / 2.0f, shell_answer(&AppShell::h) / 2.0f}; }

}  // namespace

EditorPanicButton::EditorPanicButton(std::weak_ptr<View> guiView) : gui_view_(std::move(guiView)) {}

EditorPanicButton::~EditorPanicButton() = default;

void EditorPanicButton::createButton(View& guiView) {
  panic_button_ = TDGUIHelper::sharedInstance().buttonWithStyle(
      kPanicButtonStyle, kPanicButtonScale * shell_answer(&AppShell::iphone_scale), kPanicButtonWidth);
  panic_button_->setTitle(
      text_uppercase(Bundle::mainBundle().localizedStringForKey("PanicButton", "", "Editor")),
      kControlStateNormal);
  panic_button_->setCenter(screen_centre());
  panic_button_->addTarget(
      alive_, [this](Control&) { returnViewToVisibleArea(); }, kControlEventTouchUpInside);
  guiView.addSubview(panic_button_);
}

void EditorPanicButton::didMoveFromVisibleArea() {
  if (!panic_button_) {
    std::shared_ptr<View> guiView = gui_view_.lock();
    // With the view gone nothing is made and panic_button_ stays null, so the next call tries
    // again.
    if (!guiView) return;
    createButton(*guiView);
  } else {
    panic_button_->setHidden(false);
  }
  const Point centre = screen_centre();
  panic_button_->setAlpha(0);
  // A reused button also restarts 50 below the centre: with the centre at y 160 it starts at 210.
  panic_button_->setCenter({centre.x, centre.y + kSlideDistance});
  View::animateWithDuration(kFadeSeconds, [button = panic_button_.get(), centre] {
    button->setCenter(centre);
    button->setAlpha(1);
  });
}

void EditorPanicButton::didReturnToVisibleArea() {
  if (!panic_button_) return;
  // Weak, so that a pending fade does not keep the button alive.
  std::weak_ptr<Button> weak = panic_button_;
  View::animateWithDuration(
      kFadeSeconds, [button = panic_button_.get()] { button->setAlpha(0); },
      [weak](bool finished) {
        // A showing that replaced the fade keeps the button.
        if (std::shared_ptr<Button> button = weak.lock(); button && finished) button->setHidden(true);
      });
}

void EditorPanicButton::returnViewToVisibleArea() {
  // Without a start gate the camera target stays as it is, but the button still goes.
  if (const EditorSceneryObject* gate = editor_state.start_gate) {
    editor_state.camera_target = {gate->position[0], gate->position[1]};
  }
  didReturnToVisibleArea();
}
