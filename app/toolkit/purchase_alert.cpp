/*
 * Lays out a purchase question over the root view: a figure, an optional caption and message, and
 * two buttons. The constructor makes the labels and buttons before placing them, since their
 * positions follow from the figure's bottom edge and from the sizes the pieces end up with. It
 * leaves the alert at alpha 0, so it shows nothing until the alpha is raised. confirmForever
 * stores a skip setting where the action has one, then confirms in the usual way.
 */
#include "app/toolkit/purchase_alert.h"

#include <cmath>

#include "app/shell/settings_keys.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "platform/foundation/key_value_store.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

constexpr uint32_t kCaptionBand = 0x538AA4;
constexpr int kBannerFigure = 9;

// Without a controller instance the static screen size stands in for the root view's bounds.
Rect root_bounds() {
  TorvandaController* root = TorvandaController::sharedInstance();
  if (root) return root->view()->bounds();
  return rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                   static_cast<float>(TorvandaController::h()));
}

void place(View& view, float x, float y) { view.setCenter({x, y}); }

}  // namespace

PurchaseAlert::PurchaseAlert(const std::string& caption, const std::string& message, int figure, int action)
    : TDAlert(root_bounds()), action_(action) {
  figure_ = figure;
  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  const float w = static_cast<float>(TorvandaController::w()),
              h = static_cast<float>(TorvandaController::h());
  const float s = ips_, p = ipds_;
  // Truncated so that the centre line falls on a whole point: a width of 375 gives 187.
  const float middle = std::trunc(w / 2);
  const bool phone = alert_layout_is_phone();
  addDirtBackdrop();

  const Size figureSize = phone ? Size{140 * s, 218.33334f * s} : Size{324, 506};
  figureView_ = std::make_shared<ImageView>(rect_make(0, 0, figureSize.width, figureSize.height));
  // Puts the figure's top edge 10 points down on a phone and 290 - 253 = 37 points down elsewhere.
  place(*figureView_, middle, phone ? figureSize.height / 2 + 10 : 290);
  // With an empty name the view has no picture but keeps its size, on which the layout below
  // rests.
  if (const char* name = figureImageName(figure); *name) figureView_->setImage(TDImage::imageNamed(name));
  // This figure replaces both size and centre, so the rows below start from 400 + 294 = 694.
  if (figure == kBannerFigure) {
    figureView_->setBounds(rect_make(0, 0, 1443, 588));
    place(*figureView_, middle, 400);
  }
  addSubview(figureView_);

  if (!caption.empty()) {
    const Rect frame = phone ? rect_make(0, 0, w - 20, 40) : rect_make(0, 0, w - 20 * p, 60 * p);
    captionLabel_ =
        helper.labelWithFrame(frame, 3, phone ? 18 : static_cast<int>(40 * p), Color::white(1, 1), 0);
    captionLabel_->setTextAlignment(TextAlignment::Center);
    captionLabel_->setNumberOfLines(2);
    Color band = colorWithHex(kCaptionBand);
    band.a = 0.9f;
    captionLabel_->setBackgroundColor(band);
    captionLabel_->setText(caption);
    helper.updateLabelFrame(*captionLabel_, 35, 100);
    addSubview(captionLabel_);
  }

  if (!message.empty()) {
    const Rect frame = phone ? rect_make(0, 0, w - 20, 100) : rect_make(0, 0, 800 * p, 100 * p);
    label_ =
        helper.labelWithFrame(frame, 1, static_cast<int>(phone ? 13 * s : 20 * p), Color::white(1, 1), 0);
    label_->setTextAlignment(TextAlignment::Center);
    label_->setNumberOfLines(5);
    label_->setLineBreakMode(LineBreakMode::WordWrap);
    label_->setText(message);
    // Must follow setText and come before the layout below, which reads the fitted height.
    label_->sizeToFit();
    addSubview(label_);
  }

  const float scale = phone ? 0.6f * s : 1.0f;
  const float width = phone ? 180 * s : 220 * p;
  confirmButton_ = makeButton(1, scale, width, "PURCHASE", &TDAlert::confirm);
  cancelButton_ = makeButton(3, scale, width, "CANCEL", &TDAlert::cancel);
  addSubview(confirmButton_);
  addSubview(cancelButton_);

  const Rect figureFrame = figureView_->frame();
  const float figureBottom = figureFrame.midY() + figureFrame.size.height / 2;
  // Lies above the figure's bottom edge, so the band overlaps the figure. It is worked out without
  // a caption too, because the message is placed from it.
  const float captionY = figureBottom - (phone ? 30 : 90 * p);
  if (captionLabel_) place(*captionLabel_, middle, captionY);
  const float messageHeight = label_ ? label_->frame().size.height : 0;
  // Adding half the height keeps the message's top edge at a fixed distance under captionY,
  // however many lines it takes.
  const float messageY = captionY + messageHeight / 2 + (phone ? 30 : 60 * p);
  if (label_) place(*label_, middle, messageY);

  const Size confirmSize = confirmButton_->frame().size;
  const Size cancelSize = cancelButton_->frame().size;
  if (phone) {
    // On a phone the buttons keep to the bottom edge whatever the message's height, with a gap of
    // 10 * s between them.
    const float y = h - confirmSize.height / 2 - 5 * s;
    place(*confirmButton_, middle + confirmSize.width / 2 + 5 * s, y);
    place(*cancelButton_, middle - cancelSize.width / 2 - 5 * s, y);
  } else {
    // The two half heights put the buttons' top edge 30 * p under the message's bottom; without a
    // message its height counts as 0.
    const float y = messageY + (messageHeight + confirmSize.height) / 2 + 30 * p;
    place(*confirmButton_, middle + confirmSize.width / 2 + 15 * p, y);
    place(*cancelButton_, middle - cancelSize.width / 2 - 15 * p, y);
  }
  setAlpha(0);
}

void PurchaseAlert::confirmForever() {
  const char* key = action_ == kUpgradePurchase ? kSkipUpgradePurchaseConfirmSetting
                    : action_ == kCarPurchase   ? kSkipPurchaseConfirmSetting
                                                : nullptr;
  TorvandaController* root = TorvandaController::sharedInstance();
  // With no key for the action, or no controller, nothing is stored and this is a plain confirm.
  // Storing first means the setting is in place for whatever confirm() starts.
  if (key && root) root->settings().setBool(true, key);
  confirm();
}
