/*
 * Keeps the number of the tutorial step and shows it in a speech bubble laid over the app's root
 * view. Starting sets step 1 and builds the bubble; after that a change of step is stored first
 * and the bubble is then told to refresh. To refresh, the bubble asks the tutorial for its step,
 * place and text, moves in one animation and brings the new text in with a second. The tutorial
 * owns the bubble and the bubble points back weakly, so neither keeps the other alive. Ending sets
 * the step to 0 and gives the bubble up to a short fade, which leaves room for a new one at once.
 */
#include "app/editor/editor_tutorial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/editor/editor_gui.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/toolkit/td_ui_sounds.h"
#include "common/utils/device.h"
#include "platform/base/log.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/ui_image.h"

namespace {

constexpr float kBubbleWidth = 410;
constexpr float kBubbleHeight = 160;
constexpr float kPanelHeight = 135;
// One point below the 135-point panel; 136 + 24 = 160, so the bar ends exactly at the bubble's
// lower edge.
constexpr float kBarTop = 136;
constexpr float kBarHeight = 24;
constexpr float kPhoneScale = 0.7f;
constexpr float kFromRight = 60;
// The old text leaves by this distance to the left, and the new text comes back over the same
// distance.
constexpr float kTextSlide = 100;
constexpr double kShowSeconds = 0.3;
constexpr double kUpdateSeconds = 0.3;
constexpr double kTextInSeconds = 0.2;
constexpr double kEndFadeSeconds = 0.2;
constexpr float kCloseInset = 8;
constexpr int kQuitAlertAction = 972;
constexpr int kEditorScreen = 2;
constexpr const char* kStepSound = "{abd4dda0-388d-47c6-b8d7-30aaee873b12}";

// The text of steps 1 to 32 (13 is never entered).
constexpr const char* kStepTexts[TorvandaEditorTutorial::kMaxStep] = {
    "Hi, welcome to Track Builder. Please choose track theme and area size. Click CREATE when you're ready.",
    "Let's begin with the basics. You can pan and zoom the view with two fingers. Please PAN the view a bit "
    "so "
    "we can move on.",
    "Great. Let's draw some road. Select ROAD from the top menu now.",
    "Now start drawing from end of the road indicated by an arrow. Simply draw a shape of the track using "
    "your "
    "finger.",
    "Well done. Now switch to EDIT SHAPE to fine tune the shape of the track.",
    "The road shape is defined by control points. Now DRAG any control point to change the shape.",
    "You can delete control points with double tap and add by tapping anywhere on the road. When you're "
    "ready, "
    "switch to PROPERTIES.",
    "To edit road properties select one or more road segments by tapping on them. Or select all using STAR "
    "button.",
    "Let's change the surface of the road. Open SURFACE menu and choose any new road surface.",
    "Fine, the track looks nice, but something's missing. Let's add some objects by tapping on SCENERY "
    "button.",
    "Ok, first let's draw some trees. Simply Paint over the areas where you want  trees to grow. You can "
    "switch "
    "between 3 types of forest or erase using ERASER.",
    "See how they grow? Trees will not grow on roads and will give space to any other scenery objects. When "
    "you're happy with how the forest looks, switch to add some HOUSES.",
    nullptr,
    "Pick any building and tap on it. Then tap onto track area to place it.",
    "You can drag placed objects or rotate them by draging the gizmo. When you're done adding buildings, tap "
    "on "
    "BOX icon to add more objects.",
    "Add some more objects to make the track more lively. How about some tires or rocks? Or maybe jumps?",
    "Nice. When you're done adding objects, switch to SURFACE in the top menu.",
    "First part of the surface menu are edges of the road. To change them, please select one or more "
    "segments "
    "of the road.",
    "Now choose new surface for this segment and tap on surface picture to change it. You can also choose to "
    "change only left or right road edge.",
    "Cool, isn't it? Now switch to DRAW mode.",
    "In draw mode, you can paint over the ground with selected surface material. You can paint anywhere to "
    "make "
    "the track more interesting",
    "Perfect. When you're done painting, switch to RACE OPTIONS in top menu.",
    "Every track must have its start and finish, right? Select START now.",
    "To adjust position of start gate, just drag it to a new place on track.",
    "That should work. Now switch to FINISH to do the same thing with finish gate.",
    "To adjust position of finish gate, just drag it to a new place on track.",
    "Alright. Let's not forget about checkpoints. We don't want racers to cut the track short, do we? Switch "
    "to "
    "CHECKPOINTS now.",
    "To add a checkpoint gate, just tap on track in a place where you want a checkpoint to be placed.",
    "You can drag checkpoint gate just like start and finish. To delete a checkpoint, double tap on it. "
    "Please "
    "move one of the checkpoints now.",
    "There are more options in track builder, but I think we're good to go. Let's see how your new track "
    "plays "
    "in car. Hit the CAR button to go for a test drive.",
    "Hit the START NOW button to test the track in a car.",
    "That went quite well, you were able to ride from start to finish. I think we can wrap it up now. Hit "
    "BACK "
    "button to go back to editor.",
};

// Both the bubble's transform and the placing arithmetic depend on this test; they have to agree,
// or the bubble would be centred for a size it does not have.
bool on_phone() { return isPhoneEarly || isPhoneMid || isPhoneLate; }

std::shared_ptr<View> filled_view(const Rect& frame, const Color& colour) {
  auto view = std::make_shared<View>(frame);
  view->setBackgroundColor(colour);
  return view;
}

std::shared_ptr<Label> bubble_label(const Rect& frame, float size, const Color& colour) {
  auto label = std::make_shared<Label>(frame);
  label->setFont(UIFont::fontWithName("EtelkaText", size));
  label->setTextColor(colour);
  return label;
}

// The hex value carries no alpha of its own here, so the alpha is put in afterwards.
Color hex_with_alpha(uint32_t rgb, float alpha) {
  Color colour = colorWithHex(rgb);
  colour.a = alpha;
  return colour;
}

}  // namespace

// Later subviews lie above earlier ones, so the order of the calls is the stacking: panel, dark
// strip, progress fill, count, text, figure, close button.
EditorTutorialView::EditorTutorialView(std::weak_ptr<TorvandaEditorTutorial> tutorial)
    : View(rect_make(0, 0, kBubbleWidth, kBubbleHeight)), tutorial_(std::move(tutorial)) {
  auto panel = std::make_shared<View>(rect_make(0, 0, kBubbleWidth, kPanelHeight));
  TDGUIHelper::sharedInstance().addGradientBackgroundToView(*panel, colorWithHex(0xD99C2E),
                                                            colorWithHex(0xEFD666));
  addSubview(panel);
  addSubview(filled_view(rect_make(0, kBarTop, kBubbleWidth, kBarHeight), Color::rgba(0, 0, 0, 0.6f)));
  // Starts with no width; update widens it to the share of steps reached.
  progressView_ = filled_view(rect_make(0, kBarTop, 0, kBarHeight), hex_with_alpha(0xD19C30, 0.5f));
  addSubview(progressView_);
  progressLabel_ =
      bubble_label(rect_make(0, kBarTop, kBubbleWidth, kBarHeight), 10, hex_with_alpha(0xF0D767, 0.7f));
  progressLabel_->setTextAlignment(TextAlignment::Center);
  addSubview(progressLabel_);
  // The text spans 145 to 400, which keeps it 5 points clear of the 140-point figure and 10 points
  // inside the right edge.
  label_ = bubble_label(rect_make(145, 30, 255, 95), 14, colorWithHex(0x2D250F));
  label_->setNumberOfLines(5);
  label_->setLineBreakMode(LineBreakMode::WordWrap);
  // The resting place, (272.5, 77.5), is recorded before anything animates. Both slides are
  // measured from it and not from the label's current centre, so repeated updates cannot make the
  // text drift.
  labelHome_ = label_->center();
  addSubview(label_);
  // Starts 10 points above the panel and ends at 135, so the head rises over the top edge while
  // the feet stand on the panel's bottom.
  auto figure = std::make_shared<ImageView>(rect_make(0, -10, 140, 145));
  figure->setImage(UIImage::imageNamed("editor_tutorial_figure"));
  addSubview(figure);
  closeButton_ = std::make_shared<Button>(rect_make(380, 0, 30, 30));
  // Leaves a 14 x 14 picture inside a 30 x 30 area that can be tapped.
  closeButton_->setContentEdgeInsets({kCloseInset, kCloseInset, kCloseInset, kCloseInset});
  closeButton_->setImage(UIImage::imageNamed("editorn_icon_close"), kControlStateNormal);
  // The handler captures nothing and looks the shared tutorial up when tapped, so the button holds
  // no reference that could keep the bubble or the tutorial alive.
  closeButton_->addTarget(
      {},
      [](Control&) {
        if (std::shared_ptr<EditorTutorial> shared = EditorTutorial::sharedInstance()) shared->quitTutorial();
      },
      kControlEventTouchUpInside);
  addSubview(closeButton_);
  // The children keep their 410 x 160 layout; the transform alone shrinks them.
  if (on_phone()) setTransform(AffineTransform::scale(kPhoneScale, kPhoneScale));
}

// On phones 410 * 0.7 gives 287 points.
float EditorTutorialView::widthOnScreen() const { return kBubbleWidth * (on_phone() ? kPhoneScale : 1); }

// Refreshes in two halves: this animation moves the bubble, fills the bar and sends the old text
// away, and its completion calls showNewText. Since it begins with show, a change of step also
// brings back a bubble that hideView had hidden. Without a living tutorial nothing changes.
void EditorTutorialView::update() {
  std::shared_ptr<TorvandaEditorTutorial> tutorial = tutorial_.lock();
  if (!tutorial) return;
  show();
  const int step = tutorial->getStep();
  const int max_step = tutorial->getMaxStep();
  // A step beyond the last never draws the bar past the bubble.
  const double share = std::clamp(static_cast<double>(step) / max_step, 0.0, 1.0);
  // The longest step, -2147483648, gives 32 characters and the terminator, well within 64. The
  // count is printed as it is; the clamp above applies to the bar's width.
  char progress[64];
  std::snprintf(progress, sizeof progress, "STEPS COMPLETED %d / %d", step, max_step);
  progressLabel_->setText(progress);
  const Point place = tutorial->viewCenterForCurrentStep();
  // The completion holds the bubble weakly, so a bubble dropped during the animation is not
  // brought back for its text.
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kUpdateSeconds,
      [this, share, place] {
        label_->setAlpha(0);
        label_->setCenter({labelHome_.x - kTextSlide, labelHome_.y});
        setCenter(place);
        Rect bar = progressView_->frame();
        // At step 16 of 32 the share is 0.5 and the bar is 205 points wide.
        bar.size.width = static_cast<float>(kBubbleWidth * share);
        progressView_->setFrame(bar);
      },
      [weak](bool) {
        if (auto self = std::static_pointer_cast<EditorTutorialView>(weak.lock())) self->showNewText();
      });
}

// Reads the text now and not when update began, so if the step moved on during the first animation
// the newest text appears. The label is invisible and 100 points to the left at this moment, which
// hides the swap.
void EditorTutorialView::showNewText() {
  TDUiSounds::startEventWithGUID(kStepSound);
  if (std::shared_ptr<TorvandaEditorTutorial> tutorial = tutorial_.lock())
    label_->setText(tutorial->getTextForCurrentStep());
  // The label and its home are captured by themselves, so this animation does not need the bubble
  // object.
  std::shared_ptr<Label> label = label_;
  const Point home = labelHome_;
  View::animateWithDuration(kTextInSeconds, [label, home] {
    label->setCenter(home);
    label->setAlpha(1);
  });
}

void TorvandaEditorTutorial::setStep(int step) {
  if (step < 0 || step > kMaxStep) LOG("editor tutorial: step %d is outside 0..%d", step, kMaxStep);
  step_ = step;
  // Before the first showView and after endTutorial there is no bubble; the step is just stored,
  // and showView will read it.
  if (view_) view_->update();
}

// Does nothing while a tutorial is running, so a second call cannot throw the player back to step
// 1. The step is set before showView because the bubble's place and text are taken from it, and
// the area left by an earlier run's test race is dropped.
void TorvandaEditorTutorial::startTutorial() {
  if (step_ != 0) return;
  step_ = 1;
  testRaceArea_.reset();
  showView();
}

// Builds the bubble on first use and reuses it later. A repeated call still runs update, so the
// text slides in again with its sound. The weak pointer handed over is usable only because a
// shared pointer owns this object.
void TorvandaEditorTutorial::showView() {
  if (!view_) {
    view_ = std::make_shared<EditorTutorialView>(weak_from_this());
    // Placed while still transparent, so the bubble fades in where it belongs instead of
    // travelling there.
    view_->setCenter(viewCenterForCurrentStep());
    view_->setAlpha(0);
    if (std::shared_ptr<View> root = shell_answer(&AppShell::rootView)) {
      root->addSubview(view_);
    } else {
      LOG("editor tutorial: no root view to show the bubble on");
    }
  }
  std::shared_ptr<EditorTutorialView> bubble = view_;
  View::animateWithDuration(kShowSeconds, [bubble] { bubble->setAlpha(1); });
  view_->update();
}

// The area is stored first because showView computes the place from it. It stays in force until
// the next startTutorial and matters at the last two steps alone.
void TorvandaEditorTutorial::showViewOver(const Rect& area) {
  testRaceArea_ = area;
  showView();
}

// Hides without ending: the step and the bubble are kept, and the next setStep or showView shows
// it again.
void TorvandaEditorTutorial::hideView() {
  if (view_) view_->hide();
}

// Only asks the question; step and bubble are left as they are until endTutorial is called.
void TorvandaEditorTutorial::quitTutorial() {
  shell_answer(&AppShell::showAlert,
               ShellAlert{.message = "Do you really want to quit track building tutorial?",
                          .cancelLabel = "NO",
                          .confirmLabel = "YES",
                          .action = kQuitAlertAction});
}

// The step goes to 0 before the editor is closed, so code that runs during the closing already
// finds the tutorial inactive.
void TorvandaEditorTutorial::endTutorial() {
  step_ = 0;
  TDGUIHelper::sharedInstance().cancelHighlight();
  if (shell_answer(&AppShell::getActiveScreen) == kEditorScreen) shell_answer(&AppShell::closeEditor);
  if (!view_) return;
  // The next start builds a bubble of its own; this fade drops only the bubble it fades.
  std::shared_ptr<EditorTutorialView> fading = std::move(view_);
  std::weak_ptr<EditorTutorialView> weak = fading;
  View::animateWithDuration(
      kEndFadeSeconds, [fading] { fading->setAlpha(0); },
      [weak](bool) {
        if (auto bubble = weak.lock()) bubble->removeFromSuperview();
      });
}

std::string TorvandaEditorTutorial::getTextForCurrentStep() const {
  if (step_ == 0) return "none";
  // The range is tested before the table is indexed with step - 1. Step 13 is in range but its
  // entry is null, and building a string from a null pointer is undefined, so it takes the
  // fallback too.
  if (step_ < 1 || step_ > kMaxStep || !kStepTexts[step_ - 1]) return "fallback text";
  return kStepTexts[step_ - 1];
}

// Works in screen coordinates, so the bubble's size is scaled by hand here to match its transform.
// A centre at half the height, 80 points at full size, puts the top edge at the top of the screen.
Point TorvandaEditorTutorial::viewCenterForCurrentStep() const {
  const float shown = on_phone() ? kPhoneScale : 1;
  const float width = kBubbleWidth * shown;
  const float top = editor_gui_trunc(kBubbleHeight * shown / 2);
  const int w = shell_answer(&AppShell::w);
  // The lower bound is rounded up before the truncation: on a phone half the width is 143.5, and a
  // centre cut to 143 would leave half a point off the left edge, while 144 does not.
  if (step_ == kMaxStep - 1 || step_ == kMaxStep) {
    // Over the middle of the area, but never past the screen's left edge (a small phone's outline is
    // narrower than the bubble).
    if (testRaceArea_)
      return {editor_gui_trunc(std::max(testRaceArea_->midX(), std::ceil(width / 2))),
              editor_gui_trunc(testRaceArea_->midY())};
    // With a width of 1024 and the full-size bubble this is 512 - 205 = 307, so the right edge
    // falls on 512.
    return {static_cast<float>(static_cast<int>(static_cast<float>(w / 2) - width / 2)), top};
  }
  // With a width of 1024 and a scale of 1 the centre is 1024 - 205 - 60 = 759, and the right edge
  // lies at 964.
  return {static_cast<float>(
              static_cast<int>(static_cast<float>(w) - width / 2 - kFromRight * editor_gui_scale())),
          top};
}
