// The back action and the platform's back press.
#include <algorithm>
#include <vector>

#include "app/career/career_event_screen.h"
#include "app/career/championships_qualification_screen.h"
#include "app/editor/editor_browser_screen.h"
#include "app/editor/editor_detail_screen.h"
#include "app/home/home_screen.h"
#include "app/online/track_detail_screen.h"
#include "app/options/options_view.h"
#include "app/shell/alert_back_target.h"
#include "app/shell/escapable_dialog.h"
#include "app/shell/gl_screen_controller.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_screen.h"
#include "app/toolkit/td_status_bar.h"
#include "ui/control.h"
#include "ui/focus_navigation.h"

namespace {

bool holds_alert(const std::shared_ptr<View>& alerts) {
  return alerts && !alerts->isHidden() && !alerts->subviews().empty();
}

// Whether a tap could reach the button of the dialog now: enabled, shown and not covered.
bool takes_tap(View& dialog, const Control& button) {
  const std::vector<std::shared_ptr<Control>> reachable = focus_candidates(dialog);
  return std::any_of(reachable.begin(), reachable.end(),
                     [&](const std::shared_ptr<Control>& control) { return control.get() == &button; });
}

}  // namespace

void TorvandaController::back() {
  if (transitionActive_) return;
  if (holds_alert(alertsView_)) {
    if (auto* alert = dynamic_cast<AlertBackTarget*>(alertsView_->subviews().back().get())) alert->back();
    return;
  }
  if (active_screen_id_ == kScreenRace) return;
  if (active_screen_id_ == kScreenGarage) {
    if (garage_) garage_->back();
    return;
  }
  std::shared_ptr<TDScreen> active = active_screen_.lock();
  if (!active) return;
  if (active->back()) return;
  if (active == home_) return;
  if (active == trackDetailScreen_) {
    if (editorBrowserScreen_ && previous_screen_.lock() == editorBrowserScreen_) {
      showEditorBrowser();
    } else {
      showTrackBrowser();
    }
  } else if (active == careerEventScreen_) {
    showCareer();
  } else if (active == championshipsScreen_) {
    // The championship screen leaves only through its own buttons.
  } else if (active == editorDetailScreen_) {
    showEditorBrowser();
  } else {
    showHome();
  }
}

std::shared_ptr<View> TorvandaController::preferredFocusedView() {
  // The race is no screen of its own: it shows over the one it came from.
  if (active_screen_id_ == kScreenRace && race_) return race_->screenView()->preferredFocusedView();
  if (active_screen_id_ == kScreenGarage && garage_) return garage_->screenView()->preferredFocusedView();
  std::shared_ptr<TDScreen> active = active_screen_.lock();
  if (!active || active->isHidden()) return nullptr;
  if (std::shared_ptr<View> named = active->preferredFocusedView()) return named;
  // A screen that names none starts at its own first control, not at the status bar above it.
  const std::vector<std::shared_ptr<Control>> own = focus_candidates(*active);
  return own.empty() ? nullptr : own.front();
}

void TorvandaController::pressesBegan() {
  if (transitionActive_) return;
  if (holds_alert(alertsView_)) {
    // The topmost dialog closes as a tap on its close button closes it; one without stays.
    View& top = *alertsView_->subviews().back();
    if (auto* dialog = dynamic_cast<EscapableDialog*>(&top)) {
      const std::shared_ptr<Control> button = dialog->escapeButton();
      if (button && takes_tap(top, *button)) button->sendActionsForControlEvents(kControlEventTouchUpInside);
    }
    return;
  }
  // The options slide over every screen, the race's too: their back arrow (a submenu goes back to
  // the main menu, the main menu closes).
  if (optionsView_ && optionsView_->superview()) {
    const std::shared_ptr<OptionsBackButton>& arrow = optionsView_->backButton();
    if (arrow && !arrow->isHidden()) arrow->sendActionsForControlEvents(kControlEventTouchUpInside);
    return;
  }
  // The race pauses on it and the editor leaves (the desktop's stand-ins for their menus).
  if (active_screen_id_ == kScreenRace && race_) {
    race_->screenView()->pressesBegan();
    return;
  }
  if (active_screen_id_ == kScreenEditor && editor_) {
    editor_->pressesBegan();
    return;
  }
  // Elsewhere it is the status bar's back wherever the bar shows one (the garage's too); home shows
  // none, so there it does nothing.
  pressStatusBarBack();
}

bool TorvandaController::pressStatusBarBack() {
  if (!status_bar_ || !status_bar_->isShown() || status_bar_->backButton()->isHidden()) return false;
  status_bar_->back();
  return true;
}

void TorvandaController::keyDown(int scancode) {
  if (race_) race_->screenView()->keyDown(scancode);
  // The editor's shortcut keys, under no alert.
  if (active_screen_id_ == kScreenEditor && editor_ && !holds_alert(alertsView_)) editor_->keyDown(scancode);
}

void TorvandaController::keyUp(int scancode) {
  if (race_) race_->screenView()->keyUp(scancode);
}
