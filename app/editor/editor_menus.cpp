#include "app/editor/editor_menus.h"

#include "app/editor/editor_buttons.h"
#include "app/editor/editor_gui.h"
#include "ui/ui_image.h"

namespace {

constexpr float kButtonSpacing = 44;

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
      closeButton_(round_button("editorn_icon_close")) {
  const float s = editor_gui_scale();
  const Size size = hamburgerButton_->bounds().size;
  hamburgerButton_->setCenter({editor_gui_trunc(size.width / 2), editor_gui_trunc(size.height / 2)});
  closeButton_->setCenter({editor_gui_trunc(size.width / 2),
                           editor_gui_trunc(hamburgerButton_->center().y + kButtonSpacing * s)});
  closeButton_->setAlpha(0);
  addSubview(hamburgerButton_);
  addSubview(closeButton_);
}
