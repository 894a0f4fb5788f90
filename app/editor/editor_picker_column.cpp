/*
 * Holds the parts the editor's pickers share: a captioned background that slides in from below the
 * screen and out again, option buttons with a selection overlay, and a scrolling list rebuilt when
 * the theme changes. A picker calls place() and takeTouches() before slideUp(), because
 * slideDown() turns the picker's touches off and its completion may hide it. In the list, a tap
 * climbs from the button through the scroll view to the picker, whose own method then handles it.
 */
#include "app/editor/editor_picker_column.h"

#include <algorithm>

#include "app/editor/editor_gui.h"
#include "app/shell/td_image.h"
#include "app/toolkit/td_ui_sounds.h"
#include "common/resources/theme.h"
#include "common/sound/sound.h"
#include "platform/foundation/bundle.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/scroll_view.h"
#include "ui/text_layout.h"
#include "ui/ui_font.h"

namespace {

constexpr double kUpSeconds = 0.25;
constexpr double kDownSeconds = 0.4;
constexpr float kCaptionFontSize = 11;
constexpr float kListTop = 53;
constexpr float kListWidth = 108;
constexpr float kListHeight = 246;
// The list ends at 53 + 246 = 299, so the 16-high bottom cover overlaps its last 10 points.
constexpr float kBottomCoverY = 289;

const Rect kBackground = rect_make(-19, 0, 145, 300);

std::shared_ptr<ImageView> cover(const char* image, const Rect& frame) {
  auto view = std::make_shared<ImageView>(frame);
  view->setImage(TDImage::imageNamed(image));
  view->setUserInteractionEnabled(false);
  return view;
}

}  // namespace

// The picker is kept as a plain reference, so the column must not outlive it. The screen size is
// read once here and reused by the later slides.
EditorPickerColumn::EditorPickerColumn(View& picker, float captionWidth)
    : picker_(picker),
      w_(editor_screen_size().w),
      h_(editor_screen_size().h),
      bg_(std::make_shared<ImageView>(kBackground)),
      label_(makeLabel(rect_make(0, 19, captionWidth, 35), kCaptionFontSize)) {
  bg_->setImage(TDImage::imageNamed("editor_picker_bg"));
  bg_->setUserInteractionEnabled(false);
  picker_.addSubview(bg_);
  picker_.addSubview(label_);
  picker_.setUserInteractionEnabled(false);
}

std::shared_ptr<Label> EditorPickerColumn::makeLabel(const Rect& frame, float size) {
  auto label = std::make_shared<Label>(frame);
  label->setFont(UIFont::fontWithName("Etelka Medium", size));
  label->setBackgroundColor(Color::clear());
  label->setTextColor(Color::white(1, 1));
  label->setShadowColor(Color::rgba(0, 0, 0, 0.8f));
  label->setShadowOffset({0, -1});
  label->setTextAlignment(TextAlignment::Center);
  return label;
}

void EditorPickerColumn::setCaption(const std::string& key) {
  label_->setText(text_uppercase(Bundle::mainBundle().localizedStringForKey(key, "", "Editor")));
}

void EditorPickerColumn::place() {
  // On a screen 480 wide a picker 108 wide is centred at 240 - 54 = 186, its right edge at 240.
  // The slides change y and keep this x.
  const float half_width = picker_.bounds().size.width / 2;
  picker_.setCenter({static_cast<float>(w_ / 2) - half_width, static_cast<float>(h_)});
}

void EditorPickerColumn::takeTouches() {
  bg_->setUserInteractionEnabled(true);
  picker_.setUserInteractionEnabled(true);
  picker_.setHidden(false);
}

void EditorPickerColumn::slideUp(std::function<void(View&)> done) {
  // For a picker as high as the 300-point background on a screen 320 high the centre stops at 170,
  // so the picker spans 20 to 320; slideDown() takes it to 470, with its top at 320.
  slideTo(static_cast<float>(h_) - bg_->bounds().size.height / 2, kUpSeconds, 0, std::move(done));
}

void EditorPickerColumn::slideDown(double delay, std::function<void(View&)> done) {
  // Touches stop at once, before the delay, so no second option can be tapped while the column
  // waits to sink.
  picker_.setUserInteractionEnabled(false);
  slideTo(static_cast<float>(h_) + bg_->bounds().size.height / 2, kDownSeconds, delay, std::move(done));
}

void EditorPickerColumn::slideTo(float y, double duration, double delay, std::function<void(View&)> done) {
  View& picker = picker_;
  const Point to = {picker.center().x, y};
  std::function<void(bool)> completion;
  if (done) {
    // An interrupted slide reports finished as false and skips done, so an old slide down can't
    // hide a picker that is rising again.
    completion = [weak = picker.weak_from_this(), done = std::move(done)](bool finished) {
      std::shared_ptr<View> live = weak.lock();
      if (finished && live) done(*live);
    };
  }
  View::animateWithDuration(
      duration, delay, 0, [&picker, to] { picker.setCenter(to); }, std::move(completion));
}

void EditorPickerColumn::playSlideSound() { sound_start_effect(SOUND_UI_SLIDE_SMALL); }

// Option buttons.

void EditorPickerOptionButton::makeButton(const std::string& value) {
  // The overlay copies the button's size, so the button needs its frame before this call.
  selectedImage_ = std::make_shared<ImageView>(rect_make(0, 0, bounds().size.width, bounds().size.height));
  selectedImage_->setImage(TDImage::imageNamed("editor_road_type_picker_selected"));
  selectedImage_->setHidden(true);
  selectedImage_->setUserInteractionEnabled(false);
  addSubview(selectedImage_);
  value_ = value;
}

void EditorPickerOptionButton::setSelected(bool selected) {
  Button::setSelected(selected);
  if (selectedImage_) selectedImage_->setHidden(!selected);
}

// The list.

EditorPickerList::EditorPickerList(View& picker, float coverX)
    : scrollView_(std::make_shared<ScrollView>(rect_make(0, kListTop, kListWidth, kListHeight))),
      topCover_(cover("editor_picker_scrollcover_top", rect_make(coverX, kListTop, kListWidth, 6))),
      bottomCover_(
          cover("editor_picker_scrollcover_bottom", rect_make(coverX, kBottomCoverY, kListWidth, 16))) {
  scrollView_->setBackgroundColor(Color::clear());
  scrollView_->setAlwaysBounceVertical(true);
  scrollView_->setAlwaysBounceHorizontal(false);
  bottomCover_->setAlpha(0.8f);
  // The covers are added after the scroll view to lie above it, and to the picker rather than the
  // list so that they stay put while the options scroll.
  picker.addSubview(scrollView_);
  picker.addSubview(topCover_);
  picker.addSubview(bottomCover_);
}

void EditorPickerList::add(const std::shared_ptr<EditorPickerOptionButton>& button,
                           const std::shared_ptr<UIImage>& picture, const std::string& value, bool sound) {
  button->setBackgroundImage(picture, kControlStateNormal);
  button->makeButton(value);
  if (sound) {
    button->addTarget(
        {}, [](Control&) { TDUiSounds::smallButtonDown(); }, kControlEventTouchDown);
  }
  scrollView_->addSubview(button);
  buttons_.push_back(button);
  const Size content = scrollView_->contentSize();
  // The content only grows: rows of 51 bring it to 51, 102, then 153.
  scrollView_->setContentSize({kListWidth, std::max(content.height, button->frame().maxY())});
}

void EditorPickerList::fillForCurrentTheme(const std::function<void(const Theme&)>& fill) {
  if (!current_theme || themeName_ == current_theme->name) return;
  for (const std::shared_ptr<EditorPickerOptionButton>& button : buttons_) button->removeFromSuperview();
  buttons_.clear();
  chosen_.reset();
  // Back to 0 because add() never shrinks the content; otherwise a shorter theme would keep the
  // old scroll range.
  scrollView_->setContentSize({kListWidth, 0});
  themeName_ = current_theme->name;
  fill(*current_theme);
}

void EditorPickerList::choose(EditorPickerOptionButton& button) {
  // The previous option is unmarked first, so choosing the same one again leaves it marked.
  if (std::shared_ptr<EditorPickerOptionButton> previous = chosen_.lock()) previous->setSelected(false);
  chosenValue_ = button.value();
  chosen_ = std::static_pointer_cast<EditorPickerOptionButton>(button.shared_from_this());
  button.setSelected(true);
}

// Clears the marks alone; chosen_ and chosenValue_ keep the last choice.
void EditorPickerList::unselectAll() {
  for (const std::shared_ptr<EditorPickerOptionButton>& button : buttons_) button->setSelected(false);
}
