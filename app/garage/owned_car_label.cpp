/*
 * Draws the word OWNED over a quad cut to the measured width of the word, all in the constructor;
 * whoever holds the tag places, hides and fades it.
 */
#include "app/garage/owned_car_label.h"

#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/colored_quad.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr uint32_t kTagColor = 0x5FCFFF;
constexpr float kTextGrey = 0.2f;

}  // namespace

OwnedCarLabel::OwnedCarLabel(const Rect& frame) : View(frame) {
  const float ips = TorvandaController::iphone_scale();
  const float width = frame.size.width, height = frame.size.height;
  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  auto label = helper.labelWithFrame(rect_make(5 * ips, 0, width, height), kBoldFont,
                                     static_cast<int>(13 * ips), Color::white(kTextGrey, 1), kNoShadow);
  label->setText("OWNED");
  const float text = text_size(label->text(), label->font()).width;
  auto quad = std::make_shared<ColoredQuad>(rect_make(0, 0, width, height));
  quad->setColor(colorWithHex(kTagColor));
  // With ips 1 and a word 40 wide, the top edge ends at 55 and the bottom at 50, which makes the
  // slant.
  quad->setPoints({{0, 0}, {text + 15 * ips, 0}, {text + 10 * ips, height}, {0, height}});
  helper.smoothBorders(*quad);
  addSubview(quad);
  addSubview(label);
}
