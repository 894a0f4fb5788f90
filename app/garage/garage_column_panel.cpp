/*
 * Runs a vertical pager between two arrow buttons. A subclass supplies the pages in rebuild() and
 * reacts in showPage(), while this class does the layout, scrolling and arrow states.
 * displayed_index_ is the shared state: the arrows change it before their animation starts, and
 * updatePage() sets it again from the list's real offset once movement ends. Arrow paging and
 * finger scrolling both finish in updatePage().
 */
#include "app/garage/garage_column_panel.h"

#include <algorithm>
#include <cmath>

#include "app/garage/garage_upgrade_button.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

constexpr float kButtonHeight = 41;
constexpr float kGap = 1;
constexpr float kNotchShift = 30;
constexpr float kBackgroundWidth = 575;
constexpr float kBackgroundHeight = 172;
constexpr float kListAlpha = 0.7f;
// The arrow picture sits in the middle of the wide button.
constexpr float kArrowInsetY = 10;
constexpr float kArrowInsetX = 84;
constexpr float kButtonCentreY = 150;
constexpr float kButtonWidth = 160;

}  // namespace

GarageColumnPanel::GarageColumnPanel(const Rect& frame) : GarageSidePanel(frame) {
  const float ips = TorvandaController::iphone_scale();
  const float width = frame.size.width, height = frame.size.height;
  bg_ = std::make_shared<ImageView>(TDImage::imageNamed("garage_dirt_bottom_right_owned"));
  bg_->setFrame(rect_make(width - kBackgroundWidth * ips, height - kBackgroundHeight * ips,
                          kBackgroundWidth * ips, kBackgroundHeight * ips));
  bg_->setAlpha(0);
  addSubview(bg_);

  const float x = hasNotch ? -kNotchShift * ips : 0;
  const float columnWidth = kPageWidth * ips;
  // Stacked from the bottom edge upwards. At scale 1 in a frame 320 high, the down arrow starts at
  // 279, the list at 82 and the up arrow at 40.
  const float downY = height - kButtonHeight * ips;
  const float listY = downY - (kGap + kListHeight) * ips;
  const float upY = listY - (kGap + kButtonHeight) * ips;
  scrollView_ = std::make_shared<ScrollView>(rect_make(x, listY, columnWidth, kListHeight * ips));
  scrollView_->setPagingEnabled(true);
  scrollView_->setClipsToBounds(true);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setBackgroundColor(Color::white(0, kListAlpha));
  addSubview(scrollView_);

  upButton_ = std::make_shared<GarageUpgradeButton>(rect_make(x, upY, columnWidth, kButtonHeight * ips));
  downButton_ = std::make_shared<GarageUpgradeButton>(rect_make(x, downY, columnWidth, kButtonHeight * ips));
  // The callback copies `move` under a new name because C++17 does not let a lambda capture a
  // structured binding directly.
  for (auto& [button, picture, move] :
       {std::tuple{upButton_, "garage_arrow_up", &GarageColumnPanel::moveUp},
        std::tuple{downButton_, "garage_arrow_down", &GarageColumnPanel::moveDown}}) {
    // Template rendering makes the arrow take the button's tint colour. If the picture is missing,
    // the button still works without one.
    if (std::shared_ptr<UIImage> arrow = TDImage::imageNamed(picture))
      button->setImage(arrow->imageWithRenderingMode(ImageRenderingMode::Template), kControlStateNormal);
    button->setImageEdgeInsets(
        {kArrowInsetY * ips, kArrowInsetX * ips, kArrowInsetY * ips, kArrowInsetX * ips});
    // The buttons belong to the panel and act on it while it lives.
    button->addTarget(
        {}, [this, step = move](Control&) { (this->*step)(); }, kControlEventTouchUpInside);
    addSubview(button);
  }
}

View* GarageColumnPanel::backdrop() { return bg_.get(); }

// Needs the panel to be owned by a shared_ptr, as shared_from_this() does.
std::weak_ptr<GarageColumnPanel> GarageColumnPanel::weakColumn() {
  return std::static_pointer_cast<GarageColumnPanel>(shared_from_this());
}

void GarageColumnPanel::show() {
  // The order matters: the opening page is chosen from the rebuilt entries, and the animation
  // reads displayed_index_.
  rebuild();
  displayed_index_ = openingPage();
  animateToCurrent();
  GarageSidePanel::show();
}

void GarageColumnPanel::placePages(std::vector<std::shared_ptr<View>> pages) {
  // Set here and not in the constructor, where shared_from_this() cannot work yet. The pointer
  // shares the panel's ownership but points to its delegate base.
  scrollView_->setDelegate(std::shared_ptr<ScrollViewDelegate>(shared_from_this(), this));
  // The old pages must leave the list first, or they would stay there together with the new ones.
  for (const std::shared_ptr<View>& page : pages_) page->removeFromSuperview();
  pages_ = std::move(pages);
  for (size_t k = 0; k < pages_.size(); ++k) {
    const float pageHeight = pages_[k]->bounds().size.height;
    // Each page is placed by its own height, so all are expected to be equally high. At scale 1,
    // page 2 is centred at 2 * 197 + 98.5 = 492.5.
    pages_[k]->setCenter(
        {pages_[k]->bounds().size.width / 2, static_cast<float>(k) * pageHeight + pageHeight / 2});
    scrollView_->addSubview(pages_[k]);
  }
  const Size list = scrollView_->bounds().size;
  scrollView_->setContentSize({list.width, list.height * static_cast<float>(pages_.size())});
}

int GarageColumnPanel::pageFromOffset() const {
  if (pages_.empty()) return 0;
  const float listHeight = std::floor(scrollView_->bounds().size.height);
  // The list height is floored because pageTo() floors its target. With a height of 229.32, page 3
  // rests at 687, and 687 / 229 gives 3, where 687 / 229.32 would give 2. The clamp covers a list
  // pulled past either end: an offset of -20 gives -1 and becomes 0.
  const int page = static_cast<int>(std::floor(std::floor(scrollView_->contentOffset().y) / listHeight));
  return std::clamp(page, 0, static_cast<int>(pages_.size()) - 1);
}

void GarageColumnPanel::updatePage() {
  // An empty list has no page to show: both arrows rest disabled.
  if (pages_.empty()) {
    upButton_->setEnabled(false);
    downButton_->setEnabled(false);
    return;
  }
  // After an arrow tap the index already names the new page, so the sound below stays silent;
  // pageTo() has played it. After a finger scroll the index is still the old one and the sound
  // plays here.
  const int before = displayed_index_;
  const int page = pageFromOffset();
  displayed_index_ = page;
  showPage(page);
  upButton_->setEnabled(page != 0);
  downButton_->setEnabled(page != static_cast<int>(pages_.size()) - 1);
  if (page != before) sound_start_effect(SOUND_UI_SLIDE_TINY);
}

void GarageColumnPanel::pageTo(int page) {
  sound_start_effect(SOUND_UI_SLIDE_TINY);
  const float y = std::floor(static_cast<float>(page) * scrollView_->bounds().size.height);
  std::weak_ptr<GarageColumnPanel> weak = weakColumn();
  // The weak pointer lets the panel go away during the animation. An animation that did not finish
  // skips updatePage(), so the arrows and the shown page wait for a movement that completes.
  scrollView_->animateContentOffset({0, y}, kPageSeconds, [weak](bool finished) {
    if (auto self = weak.lock(); self && finished) self->updatePage();
  });
}

void GarageColumnPanel::moveUp() {
  // Moving the index before the animation lets a quick second tap aim one page further: two taps
  // from page 2 head for 1 and then 0.
  if (displayed_index_ < 1) return;
  pageTo(--displayed_index_);
}

void GarageColumnPanel::moveDown() {
  // The size is cast before the subtraction, so an empty list gives -1 and returns here, where an
  // unsigned value would wrap round.
  if (displayed_index_ >= static_cast<int>(pages_.size()) - 1) return;
  pageTo(++displayed_index_);
}

void GarageColumnPanel::animateToCurrent() {
  const float listHeight = scrollView_->bounds().size.height;
  // Jumps to one page above without animation, then slides down. For page 0 the start is a
  // negative offset, so it arrives from the empty space above the list.
  scrollView_->setContentOffset({0, static_cast<float>(displayed_index_ - 1) * listHeight});
  pageTo(displayed_index_);
}

// Finger scrolling ends here; arrow paging reports through the callback in pageTo().
void GarageColumnPanel::scrollViewDidEndDecelerating(ScrollView& /*scrollView*/) { updatePage(); }

std::shared_ptr<Label> GarageColumnPanel::pageLabel(float ips, float top, float height, int font, int size,
                                                    const Color& color) {
  // The font size is rounded to the nearest whole number, so 13 at scale 1.2 is 15.6 and becomes
  // 16.
  std::shared_ptr<Label> label = TDGUIHelper::sharedInstance().labelWithFrame(
      rect_make(0, top * ips, kPageWidth * ips, height * ips), font,
      static_cast<int>(std::lround(size * ips)), color, kNoShadow);
  label->setTextAlignment(TextAlignment::Center);
  label->setNumberOfLines(0);
  return label;
}

std::shared_ptr<Button> GarageColumnPanel::pageButton(float ips, const std::string& title) {
  std::shared_ptr<Button> button =
      TDGUIHelper::sharedInstance().buttonWithStyle(kBlueStyle, 0.6f * ips, kButtonWidth * ips);
  button->setTitle(title, kControlStateNormal);
  button->setCenter({kPageWidth * ips / 2, kButtonCentreY * ips});
  return button;
}
