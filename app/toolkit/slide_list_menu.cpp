/*
 * Builds a panel of list entries that slides in from the right and reports the list chosen. The
 * constructor lays the panel out past the right edge under a transparent overlay, so nothing shows
 * until showWithActiveBrowser marks the current list and starts the animation. A tap on an entry
 * goes through buttonTap to the subclass's choose and then to hide, while a tap on the overlay
 * goes straight to hide. The menu leaves its superview and tells the shell when the closing
 * animation ends.
 */
#include "app/toolkit/slide_list_menu.h"

#include <cmath>

#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_ui_sounds.h"
#include "common/sound/sound.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr double kSlideTime = 0.3;
constexpr uint32_t kCurrentListColor = 0x2AD5FA;

const Color kEnabledTitle = Color::white(0.8f, 1);
const Color kDisabledTitle = Color::white(0.2f, 1);

Color entry_background(bool highlighted) { return Color::white(0.6f, highlighted ? 0.4f : 0.2f); }

}  // namespace

void SlideListMenuButton::setHighlighted(bool highlighted) {
  if (highlighted && !isHighlighted()) TDUiSounds::smallButtonDown();
  Button::setHighlighted(highlighted);
  // A disabled entry marks the current list, so a press must not paint the grey over its accent
  // colour.
  if (isEnabled()) setBackgroundColor(entry_background(highlighted));
}

void SlideListMenuButton::setEnabled(bool enabled) {
  Button::setEnabled(enabled);
  setBackgroundColor(enabled ? entry_background(false) : colorWithHex(kCurrentListColor));
  setTitleColor(kEnabledTitle, kControlStateNormal);
  setTitleColor(kDisabledTitle, kControlStateDisabled);
}

SlideListMenu::SlideListMenu(const Rect& frame, const std::vector<std::pair<std::string, int>>& entries)
    : View(frame), ips_(TorvandaController::iphone_scale()) {
  const float w = frame.size.width;
  const float h = frame.size.height;
  overlay_ = std::make_shared<Button>(rect_make(0, 0, w, h));
  overlay_->setBackgroundColor(Color::rgba(0, 0, 0, 0.5f));
  overlay_->setAlpha(0);
  // The handlers capture a raw `this`, and a button held elsewhere can outlive the menu, so they
  // check this token of the menu's before using it.
  const std::weak_ptr<int> owner = alive_;
  overlay_->addTarget(
      alive_,
      [this, owner](Control&) {
        if (!owner.expired()) hide();
      },
      kControlEventTouchUpInside);
  addSubview(overlay_);

  container_ = std::make_shared<View>(rect_make(w, 0, 220 * ips_, h));
  container_->setBackgroundColor(Color::white(0.2f, 1));
  TDGUIHelper::sharedInstance().addDropShadowToView(*container_, 15 * ips_, 0.9f);
  addSubview(container_);

  const int n = static_cast<int>(entries.size());
  // Whole-point rows with a one-point gap between them; n - 1 gaps come off the height first. For
  // h = 320 and n = 5, b = 316 / 5 = 63, the rows start at 0, 64, 128, 192 and 256, and the last
  // ends at 319. Without entries the division is skipped.
  const int b = n > 0 ? (static_cast<int>(h) - n + 1) / n : 0;
  for (int i = 0; i < n; ++i) {
    Item item{entries[static_cast<size_t>(i)].first, entries[static_cast<size_t>(i)].second, nullptr};
    item.button = std::make_shared<SlideListMenuButton>(rect_make(
        0, static_cast<float>(i * (b + 1)), container_->bounds().size.width, static_cast<float>(b)));
    item.button->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    item.button->setContentEdgeInsets({0, 15 * ips_, 0, 0});
    item.button->setTitleFont(UIFont::fontWithName("EtelkaText-Bold", std::floor(11 * ips_)));
    item.button->setTitle(text_uppercase(item.title), kControlStateNormal);
    item.button->setEnabled(true);
    item.button->addTarget(
        alive_,
        [this, owner](Control& sender) {
          if (!owner.expired()) buttonTap(static_cast<Button&>(sender));
        },
        kControlEventTouchUpInside);
    container_->addSubview(item.button);
    menuItems_.push_back(std::move(item));
  }
}

void SlideListMenu::showWithActiveBrowser(int listType) {
  // `index` is the list type given with the entry, not its row; a type that matches no entry
  // leaves them all enabled.
  for (Item& item : menuItems_) item.button->setEnabled(item.index != listType);
  sound_start_effect(SOUND_UI_SLIDE_TINY);
  const float w = bounds().size.width;
  View::animateWithDuration(kSlideTime, [this, w] {
    overlay_->setAlpha(1);
    // The panel ends flush with the right edge: with w = 480 and a width of 220 its centre goes to
    // 370, and hide sends it back to 590.
    container_->setCenter({w - container_->bounds().size.width / 2, container_->center().y});
  });
}

void SlideListMenu::hide() {
  sound_start_effect(SOUND_UI_SLIDE_TINY);
  const float w = bounds().size.width;
  // The menu must be owned by a shared_ptr: otherwise this pointer is empty and the end of the
  // animation neither removes it nor tells the shell.
  const std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kSlideTime,
      [this, w] {
        overlay_->setAlpha(0);
        container_->setCenter({w + container_->bounds().size.width / 2, container_->center().y});
      },
      [weak](bool) {
        std::shared_ptr<View> menu = weak.lock();
        if (!menu) return;
        menu->removeFromSuperview();
        shell_answer(&AppShell::alertHidden);
      });
}

void SlideListMenu::buttonTap(const Button& button) {
  for (const Item& item : menuItems_) {
    if (item.button.get() != &button) continue;
    // The subclass hears of the choice before the closing starts, so the shell's alertHidden comes
    // after it.
    choose(item.index);
    hide();
    return;
  }
}
