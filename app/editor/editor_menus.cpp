/*
 * Builds the editor's right-hand column of round buttons, folds and unfolds it, and turns taps
 * into calls on the editor view controller. The constructor stacks the buttons, wires their
 * actions and leaves all but the hamburger transparent, which matches the initial folded_. A tap
 * finds the menu as the button's superview and the controller through the weak evc(); commands for
 * a controller that is gone are dropped. toggle() picks show() or hide() from folded_, and either
 * may refuse during the tutorial.
 */
#include "app/editor/editor_menus.h"

#include <numbers>

#include "app/editor/editor_buttons.h"
#include "app/editor/editor_gui.h"
#include "app/editor/editor_settings.h"
#include "app/editor/editor_view_controller.h"
#include "platform/foundation/key_value_store.h"
#include "ui/ui_image.h"

namespace {

constexpr float kButtonSpacing = 44;
constexpr float kColumnWidth = 40;
// Room for six buttons at the spacing above: 6 * 44 = 264.
constexpr float kColumnHeight = 264;
constexpr double kFoldSeconds = 0.25;
// The tutorial's last editor step, where the column opens for the test race.
constexpr int kTutorialRightMenuStep = 30;

std::shared_ptr<EditorRoundButton> round_button(const char* icon) {
  auto button = std::make_shared<EditorRoundButton>();
  TorvandaEditorGUI::makeRoundButton(*button, UIImage::imageNamed(icon));
  return button;
}

}  // namespace

EditorMenuView::EditorMenuView(const Rect& frame, std::weak_ptr<EditorViewController> evc)
    : View(frame), evc_(std::move(evc)) {}

TorvandaEditorRightMenu::TorvandaEditorRightMenu(const Rect& frame, std::weak_ptr<EditorViewController> evc)
    : EditorMenuOf(frame, std::move(evc)),
      hamburgerButton_(round_button("editorn_icon_hamburger")),
      closeButton_(round_button("editorn_icon_close")),
      helpButton_(round_button("editorn_icon_help")),
      undoButton_(round_button("editorn_icon_undo")),
      saveButton_(round_button("editorn_icon_save")),
      testButton_(round_button("editorn_icon_car")) {
  setUserInteractionEnabled(true);
  const float s = editor_gui_scale();
  const Size size = hamburgerButton_->bounds().size;
  hamburgerButton_->setCenter({editor_gui_trunc(size.width / 2), editor_gui_trunc(size.height / 2)});
  // Each centre is set from the one above it: with a scale of 1 and a hamburger 40 high they fall
  // at 20, 64, 108, 152, 196 and 240, inside the open column's 264.
  std::shared_ptr<EditorRoundButton> above = hamburgerButton_;
  for (const std::shared_ptr<EditorRoundButton>& button : column()) {
    button->setCenter(
        {editor_gui_trunc(size.width / 2), editor_gui_trunc(above->center().y + kButtonSpacing * s)});
    button->setAlpha(0);
    above = button;
  }
  if (std::shared_ptr<EditorViewController> controller = this->evc())
    helpButton_->setSelected(controller->settings().boolForKey(kEditorContextHelpVisibleSetting));

  // The menu is each button's superview; the controller is reached weakly through it.
  const auto on_tap = [](const std::shared_ptr<EditorRoundButton>& button,
                         void (*action)(TorvandaEditorRightMenu&)) {
    // The handler captures just the function pointer, so a button holds no reference to its menu
    // and the two form no ownership cycle. The buttons must stay direct children of the menu for
    // the lookup to work.
    button->addTarget(
        {},
        [action](Control& sender) {
          if (auto* menu = dynamic_cast<TorvandaEditorRightMenu*>(sender.superview())) action(*menu);
        },
        kControlEventTouchUpInside);
  };
  on_tap(hamburgerButton_, [](TorvandaEditorRightMenu& menu) { menu.toggle(); });
  on_tap(closeButton_, [](TorvandaEditorRightMenu& menu) {
    if (std::shared_ptr<EditorViewController> controller = menu.evc())
      controller->topMenuSelectedQuitButton();
  });
  on_tap(helpButton_, [](TorvandaEditorRightMenu& menu) { menu.toggleHelp(); });
  on_tap(undoButton_, [](TorvandaEditorRightMenu& menu) {
    if (std::shared_ptr<EditorViewController> controller = menu.evc())
      controller->topMenuSelectedRestoreButton();
  });
  on_tap(saveButton_, [](TorvandaEditorRightMenu& menu) {
    if (std::shared_ptr<EditorViewController> controller = menu.evc())
      controller->topMenuSelectedSaveButton();
  });
  on_tap(testButton_, [](TorvandaEditorRightMenu& menu) {
    if (std::shared_ptr<EditorViewController> controller = menu.evc())
      controller->topMenuSelectedTestButton();
  });
  addSubview(hamburgerButton_);
  for (const std::shared_ptr<EditorRoundButton>& button : column()) addSubview(button);
}

std::shared_ptr<View> TorvandaEditorRightMenu::testButton() { return testButton_; }

// The order here is the order on screen, since the constructor stacks the buttons from this list.
// The hamburger is left out so that folding does not fade it.
std::vector<std::shared_ptr<EditorRoundButton>> TorvandaEditorRightMenu::column() const {
  return {closeButton_, helpButton_, undoButton_, saveButton_, testButton_};
}

// folded_ changes when an animation starts, not when it ends, so a second tap during the 0.25 s
// turns the column back.
void TorvandaEditorRightMenu::toggle() {
  if (folded_) {
    show();
  } else {
    hide();
  }
}

void TorvandaEditorRightMenu::show() {
  std::shared_ptr<EditorTutorial> tutorial = EditorTutorial::sharedInstance();
  // Returns before folded_ changes, so a refused call leaves the state alone: with the tutorial
  // active, step 29 does nothing and step 30 opens the column.
  if (tutorial && tutorial->isActive() && tutorial->getStep() != kTutorialRightMenuStep) return;
  folded_ = false;
  const float s = editor_gui_scale();
  // shared_from_this() needs a menu already owned by a shared_ptr, so this can't run from the
  // constructor. The copy in the block keeps the menu alive as long as the block is kept.
  std::shared_ptr<TorvandaEditorRightMenu> menu =
      std::static_pointer_cast<TorvandaEditorRightMenu>(shared_from_this());
  View::animateWithDuration(kFoldSeconds, [menu, s] {
    const Point origin = menu->frame().origin;
    menu->setFrame(rect_make(origin.x, origin.y, kColumnWidth * s, kColumnHeight * s));
    menu->hamburgerButton_->imageView()->setTransform(
        AffineTransform::rotation(std::numbers::pi_v<float> / 2));
    for (const std::shared_ptr<EditorRoundButton>& button : menu->column()) button->setAlpha(1);
  });
}

void TorvandaEditorRightMenu::hide() {
  if (EditorViewController::tutorialActive()) return;
  folded_ = true;
  const float s = editor_gui_scale();
  std::shared_ptr<TorvandaEditorRightMenu> menu =
      std::static_pointer_cast<TorvandaEditorRightMenu>(shared_from_this());
  View::animateWithDuration(kFoldSeconds, [menu, s] {
    menu->hamburgerButton_->imageView()->setTransform(AffineTransform::identity());
    const Point origin = menu->frame().origin;
    // The width serves as the height too: folded, the frame is a square at the same origin.
    menu->setFrame(rect_make(origin.x, origin.y, kColumnWidth * s, kColumnWidth * s));
    for (const std::shared_ptr<EditorRoundButton>& button : menu->column()) button->setAlpha(0);
  });
}

void TorvandaEditorRightMenu::toggleHelp() {
  // The button's selected state is the switch itself. It flips even when the controller is gone,
  // but then nothing is stored.
  const bool visible = !helpButton_->isSelected();
  helpButton_->setSelected(visible);
  std::shared_ptr<EditorViewController> controller = evc();
  if (!controller) return;
  controller->topMenuSelectedHelpVisible(visible);
  controller->settings().setBool(visible, kEditorContextHelpVisibleSetting);
}
