#include "app/online/track_browser_cell.h"

#include <nlohmann/json.hpp>

#include "app/player/player_json.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "common/utils/device.h"
#include "common/utils/text.h"
#include "ui/label.h"

namespace {

std::string text_of(const Json& track, const char* key) {
  const Json* value = json_member(track, key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace

TrackBrowserCell::TrackBrowserCell() {
  const bool phone = isPhoneEarly || isPhoneMid || isPhoneLate;
  unit_ = phone ? TorvandaController::iphone_scale() : TorvandaController::ipad_scale() * 2.4f;
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  setBackgroundColor(Color::clear());
  card_ = std::make_shared<View>();
  card_->setBackgroundColor(Color::white(0.15f, 0.9f));
  card_->layer().cornerRadius = 10 * unit_;
  card_->setUserInteractionEnabled(false);
  addSubview(card_);
  numberLabel_ = gui.labelWithFrame({}, 3, static_cast<int>(16 * unit_), Color::white(0.6f, 1), 0);
  titleLabel_ = gui.labelWithFrame({}, 3, static_cast<int>(13 * unit_), Color::white(1, 1), 0);
  titleLabel_->setAdjustsFontSizeToFitWidth(true);
  titleLabel_->setMinimumScaleFactor(0.7f);
  authorLabel_ = gui.labelWithFrame({}, 2, static_cast<int>(10 * unit_), Color::white(0.8f, 1), 0);
  for (const auto& label : {numberLabel_, titleLabel_, authorLabel_}) card_->addSubview(label);
}

void TrackBrowserCell::layoutSubviews() {
  ListCell::layoutSubviews();
  const float u = unit_;
  const Rect inner = rect_make(4 * u, 4 * u, bounds().size.width - 8 * u, bounds().size.height - 8 * u);
  card_->setFrame(inner);
  const float width = inner.size.width - 20 * u;
  numberLabel_->setFrame(rect_make(10 * u, 8 * u, width, 20 * u));
  titleLabel_->setFrame(rect_make(10 * u, 32 * u, width, 18 * u));
  authorLabel_->setFrame(rect_make(10 * u, 52 * u, width, 14 * u));
}

void TrackBrowserCell::setTrack(const Json& track, int index) {
  numberLabel_->setText(utils_format_string("%d", index + 1));
  titleLabel_->setText(text_of(track, "title"));
  const std::string author = text_of(track, "author");
  authorLabel_->setText(author.empty() ? std::string() : utils_format_string("by %s", author.c_str()));
  setNeedsLayout();
}

void TrackBrowserCell::prepareForReuse() {
  for (const auto& label : {numberLabel_, titleLabel_, authorLabel_}) label->setText("");
}
