/*
 * Lays out the consent dialog: the terms on a translucent rounded panel in the middle of the
 * screen, with CANCEL and PUBLISH below. The buttons go straight to the base class's cancel and
 * confirm, so closing and telling the delegate stay there.
 */
#include "app/online/publish_consent_alert.h"

#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/ui_font.h"

namespace {

constexpr float kPanelAlpha = 0.4f;
constexpr float kCornerRadius = 8;
constexpr int kGreyStyle = 3;

}  // namespace

PublishConsentAlert::PublishConsentAlert(const Rect& frame) : TDAlert(frame) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float w = static_cast<float>(TorvandaController::w());
  const float h = static_cast<float>(TorvandaController::h());
  const float s = ips_;
  beginDirtDialog("Publish now?", 25, 40);

  panel_ = std::make_shared<View>(rect_make(0, 0, w - 120 * s, 150 * s));
  panel_->setBackgroundColor(Color::white(0, kPanelAlpha));
  gui.addRoudedCornersToView(*panel_, kCornerRadius);
  panel_->setCenter({w / 2, h / 2});
  addSubview(panel_);

  // The label lives in the panel's coordinates and takes its width from the panel's frame, so the
  // panel must be made first. With w = 480 and s = 1 the panel is 360 by 150 and the label 320 by
  // 110, which leaves a margin of 20 on all four sides.
  label_ = std::make_shared<Label>(rect_make(20 * s, 20 * s, panel_->frame().size.width - 40 * s, 110 * s));
  label_->setFont(UIFont::fontWithName("EtelkaText", 13 * s));
  label_->setTextColor(Color::white(0.9f, 1));
  label_->setTextAlignment(TextAlignment::Center);
  label_->setNumberOfLines(0);
  label_->setLineBreakMode(LineBreakMode::WordWrap);
  label_->setText(kConsentText);
  panel_->addSubview(label_);

  cancelButton_ = makeButton(kGreyStyle, 0.7f * s, 180 * s, "CANCEL", &TDAlert::cancel);
  cancelButton_->setCenter({w / 2 - 95 * s, h - 40 * s});
  addSubview(cancelButton_);
  confirmButton_ = makeButton(kBlueStyle, 0.7f * s, 180 * s, "PUBLISH", &TDAlert::confirm);
  confirmButton_->setCenter({w / 2 + 95 * s, h - 40 * s});
  addSubview(confirmButton_);
}
