/*
 * Lays out a dialog with a picture, a notice and an OK button, all built transparent in the
 * constructor. show() only fades it in, and OK runs cancel(), which hides it as dismissed.
 * Positions are worked out from the dialog's bounds, the picture first, because the notice is
 * placed against its frame.
 */
#include "app/options/game_controller_alert.h"

#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/utils/device.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

constexpr int kCancelStyle = 3;

}  // namespace

GameControllerAlert::GameControllerAlert()
    : TDAlert(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                        static_cast<float>(TorvandaController::h()))) {
  showSound_ = false;
  setAlpha(0);
  const float w = bounds().size.width, h = bounds().size.height, ips = ips_;
  addScreenPicture(TDImage::imageNamed("race_dirt_aus1", "jpg"), 0.7f, Color::white(0.05f, 1));

  const Size size = is_phone() ? Size{350 * ips, 199.5f * ips} : Size{400 * ips, 228 * ips};
  picture_ = std::make_shared<ImageView>(rect_make(0, 0, size.width, size.height));
  picture_->setImage(TDImage::imageNamed("options_game_controller"));
  // Centred on an iPad, otherwise 15 * ips from the top: with ips at 1 the phone picture has its
  // centre at 114.75 and its bottom at 214.5.
  picture_->setCenter({w / 2, is_ipad() ? h / 2 : 15 * ips + size.height / 2});
  addSubview(picture_);

  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  noticeLabel_ = helper.labelWithFrame(rect_make(0, 0, w - 40 * ips, 30 * ips), kRegularFont,
                                       static_cast<int>(13 * ips), Color::white(1, 1), kNoShadow);
  noticeLabel_->setNumberOfLines(0);
  noticeLabel_->setTextAlignment(TextAlignment::Center);
  noticeLabel_->setText(kNotice);
  helper.updateLabelFrame(*noticeLabel_, static_cast<int>(15 * ips), static_cast<int>(200 * ips));
  // Read only after updateLabelFrame has fitted the label, since the centring uses the final
  // width. The top lands 14 * ips above the picture's bottom edge, so the two overlap slightly.
  const Rect notice = noticeLabel_->frame();
  noticeLabel_->setFrame(rect_make((w - notice.size.width) / 2, picture_->frame().maxY() + 1 - 15 * ips,
                                   notice.size.width, notice.size.height));
  addSubview(noticeLabel_);

  cancelButton_ = makeButton(kCancelStyle, 0.6f * ips, 120 * ips, "OK", &TDAlert::cancel);
  cancelButton_->setCenter({w / 2, h - 10 * ips - cancelButton_->frame().size.height / 2});
  addSubview(cancelButton_);
}

void GameControllerAlert::show() {
  animateWithDuration(kFadeSeconds, [this] { setAlpha(1); });
}

void GameControllerAlert::cancel() { hide(false); }
