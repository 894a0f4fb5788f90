/*
 * Drives two bars that slide in at the top of the screen: a lasting one with help for the editor
 * mode and a passing one with a single message. The help bar keeps the wanted text in newText_
 * while the label fades out, and puts it on the label only once that fade has ended. The message
 * bar runs as a chain started by create: slide in, wait, slide out, leave the superview.
 * Completions hold weak links, so a bar destroyed midway ends its chain.
 */
#include "app/editor/editor_context_help.h"

#include "app/editor/editor_gui.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "common/editor/editor_state.h"
#include "common/sound/sound.h"
#include "platform/foundation/bundle.h"
#include "ui/label.h"

namespace {

constexpr double kSlideSeconds = 0.3;
constexpr double kFadeSeconds = 0.2;
constexpr float kHelpBelowTop = 5;
constexpr float kHelpRadius = 3;
constexpr float kHelpTextInset = 10;
constexpr float kHelpFontSize = 10;
constexpr float kInfoTop = -70;
constexpr float kInfoHeight = 40;
constexpr float kInfoTextInset = 20;
constexpr float kInfoFontSize = 12;
constexpr float kInfoShadowRadius = 15;
constexpr float kInfoShadowAlpha = 0.8f;

// Modes 0 to 10 by key of the "Editor" table; 11 to 15 in fixed words, but the tutorial's (14).
constexpr const char* kModeKeys[] = {
    "ContextHelpRoadEdit",        "ContextHelpRoadProperties",  "ContextHelpSceneryEdit",
    "ContextHelpRoadSurfaceEdit", "ContextHelpRoadAddStraight", "ContextHelpRoadRemoveStraight",
    "ContextHelpStartEdit",       "ContextHelpCheckpointsEdit", "ContextHelpFinishEdit",
    "ContextHelpForestDraw",      "ContextHelpRoadDraw"};
// Indexed by mode minus 11, so mode 15 reads entry 4. The null entry is mode 14 and has to keep
// its place, or the text after it would move to the wrong mode.
constexpr const char* kFixedTexts[] = {
    "Select segments and use buttons to add/remove bridge or adjust road elevation",
    "Select segments that you want to be displayed on race minimap",
    "Choose surface material and draw with your finger", nullptr,
    "Slide to turn the sun; the shadows follow it"};
constexpr int kModeKeyCount = static_cast<int>(std::size(kModeKeys));
constexpr int kFixedTextCount = static_cast<int>(std::size(kFixedTexts));

}  // namespace

TorvandaEditorContextHelpView::TorvandaEditorContextHelpView(const Rect& frame)
    : TorvandaEditorContextHelpView(frame, Bundle::mainBundle()) {}

TorvandaEditorContextHelpView::TorvandaEditorContextHelpView(const Rect& frame, const Bundle& bundle)
    : EditorContextHelpView(frame), bundle_(bundle), ips_(editor_gui_scale()) {
  const float s = ips_;
  setBackgroundColor(Color::white(0.15f, 0.9f));
  TDGUIHelper::sharedInstance().addRoudedCornersToView(*this, kHelpRadius * s);
  label_ = std::make_shared<Label>(
      rect_make(kHelpTextInset * s, 0, frame.size.width - 2 * kHelpTextInset * s, frame.size.height));
  label_->setFont(UIFont::fontWithName("EtelkaText", kHelpFontSize * s));
  label_->setTextColor(Color::white(0.9f, 1));
  label_->setNumberOfLines(0);
  label_->setTextAlignment(TextAlignment::Center);
  addSubview(label_);
}

// Modes 0 to 10 are looked up in the bundle and 11 to 15 in the fixed texts. Mode 12, for example,
// fails the first test and reads kFixedTexts[1]. A null entry, a negative mode or one above 15
// gives nullopt.
std::optional<std::string> TorvandaEditorContextHelpView::textForMode(int mode, const Bundle& bundle) {
  if (mode >= 0 && mode < kModeKeyCount) return bundle.localizedStringForKey(kModeKeys[mode], "", "Editor");
  if (mode >= kModeKeyCount && mode < kModeKeyCount + kFixedTextCount && kFixedTexts[mode - kModeKeyCount])
    return kFixedTexts[mode - kModeKeyCount];
  return std::nullopt;
}

void TorvandaEditorContextHelpView::show() {
  sound_start_effect(SOUND_UI_SLIDE_SMALL);
  update(editor_state.mode);
  // The centre is half the height plus the gap, which leaves the bar's top edge 5 scaled units
  // below the superview's: a bar 30 high at scale 1 gets centre 20 and spans 5 to 35.
  slideTo(bounds().size.height / 2 + kHelpBelowTop * ips_);
}

void TorvandaEditorContextHelpView::hide() {
  sound_start_effect(SOUND_UI_SLIDE_SMALL);
  // A centre at minus the full height puts the bottom edge half a height above the top of the
  // superview, so a bar 30 high ends at -15.
  slideTo(-bounds().size.height);
}

void TorvandaEditorContextHelpView::slideTo(float centreY) {
  View::animateWithDuration(kSlideSeconds, [this, centreY] { setCenter({center().x, centreY}); });
}

void TorvandaEditorContextHelpView::update(int mode) {
  // mode_ starts at -1, so the first real mode always gets past this test and brings in its text.
  if (mode == mode_) return;
  mode_ = mode;
  // Without a text of its own, a mode leaves newText_ as it was, and the fade below brings the
  // same words back.
  if (std::optional<std::string> text = textForMode(mode, bundle_)) newText_ = std::move(*text);
  hideText();
}

// The view must be owned by a shared_ptr: otherwise the weak link is empty, showText never runs
// and the label stays transparent.
void TorvandaEditorContextHelpView::hideText() {
  std::shared_ptr<Label> label = label_;
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kFadeSeconds, [label] { label->setAlpha(0); },
      [weak](bool) {
        if (auto self = std::static_pointer_cast<TorvandaEditorContextHelpView>(weak.lock()))
          self->showText();
      });
}

// The text is swapped while the label is transparent, so the change is not seen. It is read from
// newText_ at this moment, so after two quick updates the first fade to end already shows the
// newer text.
void TorvandaEditorContextHelpView::showText() {
  label_->setText(newText_);
  std::shared_ptr<Label> label = label_;
  View::animateWithDuration(kFadeSeconds, [label] { label->setAlpha(1); });
}

// The animation starts here and not in the constructor, because a weak link to the view exists
// only once a shared_ptr owns it. The caller must keep the view, normally through a superview, or
// it dies and the chain stops.
std::shared_ptr<EditorInfoView> EditorInfoView::create(const std::string& message, double delay) {
  auto view = std::make_shared<EditorInfoView>(message, delay);
  std::weak_ptr<EditorInfoView> weak = view;
  const Point shown = {static_cast<float>(view->w_ / 2), view->bounds().size.height / 2};
  View::animateWithDuration(
      kSlideSeconds, [&view, shown] { view->setCenter(shown); },
      [weak](bool) {
        if (auto self = weak.lock()) self->hide();
      });
  return view;
}

EditorInfoView::EditorInfoView(const std::string& message, double delay)
    : View(), delay_(delay), ips_(editor_gui_scale()), w_(shell_answer(&AppShell::w)) {
  const float s = ips_;
  const float w = static_cast<float>(w_);
  setFrame(rect_make(0, kInfoTop * s, w, kInfoHeight * s));
  setBackgroundColor(Color::white(1, 1));
  setUserInteractionEnabled(true);
  TDGUIHelper::sharedInstance().addDropShadowToView(*this, kInfoShadowRadius * s, kInfoShadowAlpha);
  label_ = TDGUIHelper::sharedInstance().labelWithFrame(
      rect_make(kInfoTextInset * s, 0, w - 2 * kInfoTextInset * s, kInfoHeight * s), 1,
      static_cast<int>(kInfoFontSize * s), Color::white(0.15f, 1), 0);
  label_->setTextAlignment(TextAlignment::Center);
  label_->setText(message);
  addSubview(label_);
}

// The delay belongs to the slide-out animation, so the bar rests in place for that time. At scale
// 1 the bar, 40 high, starts with its centre at -50, rests at 20 and leaves to -20, where its
// bottom edge meets the top of the screen.
void EditorInfoView::hide() {
  std::weak_ptr<View> weak = weak_from_this();
  const Point gone = {static_cast<float>(w_ / 2), -bounds().size.height / 2};
  View::animateWithDuration(
      kSlideSeconds, delay_, AnimationOptions{},
      [this, gone] {
        setCenter(gone);
        setAlpha(0);
      },
      [weak](bool) {
        if (auto self = weak.lock()) self->removeFromSuperview();
      });
}
