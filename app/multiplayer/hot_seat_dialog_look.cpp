/*
 * Builds the parts that the hot-seat dialogs place on themselves. The backdrop attaches itself to
 * the dialog it is given, while the title and the two kinds of button come back unattached for the
 * caller to add. The measures written here are in points and multiplied by `scale`.
 */
#include "app/multiplayer/hot_seat_dialog_look.h"

#include <cmath>

#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_icon_button.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"
#include "ui/ui_font.h"

namespace {

constexpr float kBackdropAlpha = 0.4f;

}  // namespace

void hot_seat_dialog_add_backdrop(View& dialog) {
  auto dirt = std::make_shared<ImageView>(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                                                    static_cast<float>(TorvandaController::h())));
  dirt->setImage(TDImage::imageNamed("race_dirt_aus1", "jpg"));
  dirt->setAlpha(kBackdropAlpha);
  dialog.addSubview(dirt);
}

// The font size is cut to a whole number, so a scale of 1.5 gives 37 from 37.5, in a frame of 600
// by 60.
std::shared_ptr<Label> hot_seat_dialog_title(const std::string& text, Point center, float scale) {
  std::shared_ptr<Label> title = TDGUIHelper::sharedInstance().labelWithFrame(
      rect_make(0, 0, 400 * scale, 40 * scale), kBoldFont, static_cast<int>(25 * scale), Color::white(1, 1),
      kNoShadow);
  title->setTextAlignment(TextAlignment::Center);
  title->setText(text_uppercase(text));
  title->setCenter({std::trunc(center.x), std::trunc(center.y)});
  return title;
}

// `size` is used as given, so the caller multiplies it by the scale first; only the corner radius
// and the font size are scaled here.
std::shared_ptr<TDBlurredButton> hot_seat_dialog_button(Size size, Point center, float scale) {
  auto button = std::make_shared<TDBlurredButton>(rect_make(0, 0, size.width, size.height));
  button->setCenter({std::trunc(center.x), std::trunc(center.y)});
  button->setHighlighted(false);
  TDGUIHelper::sharedInstance().addRoudedCornersToView(*button->bgView(), 5 * scale);
  button->setTitleFont(UIFont::fontWithName("EtelkaText-Bold", std::trunc(14 * scale)));
  // Dark titles on the white backing of a pressed button and the blue one of a selected button.
  button->setTitleColor(Color::white(1, 1), kControlStateNormal);
  button->setTitleColor(Color::white(0.1f, 1), kControlStateHighlighted);
  button->setTitleColor(Color::white(0.1f, 1), kControlStateSelected);
  return button;
}

std::shared_ptr<TDIconButton> hot_seat_dialog_close_button(float width, float scale) {
  auto button = std::make_shared<TDIconButton>(rect_make(width - 40 * scale, 0, 40 * scale, 40 * scale));
  // At scale 1 the insets leave a 20 by 20 space for the cross inside the 40 by 40 button.
  button->setContentEdgeInsets({10 * scale, 10 * scale, 10 * scale, 10 * scale});
  // Without the picture the button still comes back, just with no cross. Template rendering lets
  // the tint set below colour the cross.
  if (std::shared_ptr<UIImage> icon = TDImage::imageNamed("editorn_icon_close")) {
    button->setImage(icon->imageWithRenderingMode(ImageRenderingMode::Template), kControlStateNormal);
  }
  button->setTintColor(Color::white(1, 0.8f));
  return button;
}
