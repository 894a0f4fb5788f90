#include "app/options/options_view.h"

#include <string>

#include "app/options/controls/options_hud.h"
#include "app/shell/td_gui_helper.h"
#include "app/toolkit/td_zooming_button.h"

namespace {
constexpr int kGreyStyle = 2;
}

OptionsView::OptionsView(int activeScreen, const Rect& frame)
    : StandInAlert("OptionsView", "Page " + std::to_string(activeScreen)), activeScreen_(activeScreen) {
  customizeButton_ = TDGUIHelper::sharedInstance().buttonWithStyle(kGreyStyle, 0.7f * ips_, 220 * ips_);
  customizeButton_->setTitle("CUSTOMIZE LAYOUT", kControlStateNormal);
  customizeButton_->setCenter({frame.size.width / 2, frame.size.height * 0.68f});
  customizeButton_->addTarget(
      {}, [this](Control&) { showHudOptions(); }, kControlEventTouchUpInside);
  addSubview(customizeButton_);
}

OptionsView::~OptionsView() = default;

void OptionsView::showHudOptions() {
  if (!hud_) hud_ = std::make_shared<OptionsHud>(bounds());
  addSubview(hud_);
  hud_->show();
}
