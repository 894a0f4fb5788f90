/*
 * Lays out, opens and closes the game's modal alerts. The frame constructor sets the scales and
 * the backdrop; the content constructor runs it first and then builds the message alert with them.
 * Opening starts in show and ends in markDisplayed, which lets confirm, cancel and back through;
 * these lead to hide, which fades the alert out, removes it and then tells the delegate. Two flags
 * keep the order: isDisplayed_ gates the taps, and hiding_, once set, stays set, so an alert
 * object closes once.
 */
#include "app/toolkit/td_alert.h"

#include <cmath>
#include <initializer_list>

#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"
#include "ui/ui_image.h"

namespace {

// One handler for all alerts, created at the first call, so setting it does not depend on the
// order in which static objects are initialised.
TDAlert::ShownHandler& shown_handler() {
  static TDAlert::ShownHandler handler;
  return handler;
}

constexpr float kDirtAlpha = 0.3f;
constexpr float kDialogDirtAlpha = 0.5f;
constexpr int kCancelStyle = 3;
constexpr int kConfirmStyle = 1;
constexpr int kRedConfirmStyle = 6;
constexpr int kRedConfirmType = 2;
constexpr int kBannerFigure = 9;

double default_overlay(const TDAlert::Content& content) {
  // The order decides for mixed content: a caption with a figure gives 0.4, not 0.8, and a confirm
  // type outranks both.
  if (content.confirmType) return 0.65;
  if (!content.caption.empty()) return 0.4;
  if (content.figure != 0) return 0.8;
  return 0.5;
}

float screen_w() { return static_cast<float>(TorvandaController::w()); }
float screen_h() { return static_cast<float>(TorvandaController::h()); }

// Not simply the opposite of alert_layout_is_phone: a device in neither group gets the tablet
// sizes but the buttons along the bottom edge.
bool any_ipad() { return isIPadEarly || isIPad3 || isIPad4 || isIPadLate; }

// Centres are placed on whole points.
void place(View& view, float x, float y) { view.setCenter({std::trunc(x), std::trunc(y)}); }

float height_of(const std::shared_ptr<Label>& label) { return label ? label->frame().size.height : 0; }

// Moves each view there is up by whole points.
void lift(std::initializer_list<View*> views, float by) {
  // Rounding up keeps the centres on whole points and still clears the full distance: 0.2 moves
  // the views by 1.
  const float points = std::ceil(by);
  for (View* view : views) {
    if (view) view->setCenter({view->center().x, view->center().y - points});
  }
}

// The alert a button of it belongs to: its nearest alert ancestor.
TDAlert* owning_alert(View& view) {
  // The search runs at the tap, so a button works wherever it sits inside the alert; one outside
  // an alert finds none.
  for (View* up = view.superview(); up; up = up->superview()) {
    if (auto* alert = dynamic_cast<TDAlert*>(up)) return alert;
  }
  return nullptr;
}

}  // namespace

bool alert_layout_is_phone() { return isPhoneEarly || isPhoneMid || isPhoneLate; }

const char* TDAlert::figureImageName(int figure) {
  switch (figure) {
    case 1:
      return "post_race_manager_forest";
    case 2:
      return "post_race_manager_winter";
    case 3:
      return "post_race_manager_outback";
    case 4:
      return "post_race_agent";
    case 5:
      return "post_race_mechanic";
    case 6:
      return "post_race_manager_forest_frown";
    case 7:
      return "post_race_manager_winter_frown";
    case 8:
      return "post_race_manager_outback_frown";
    case kBannerFigure:
      return "expert_champ";
    // An unknown code gives an empty string rather than null, because the layout reads the first
    // character without a null check.
    default:
      return "";
  }
}

TDAlert::TDAlert(const Rect& frame, double blackOpacity) : View(frame) {
  // The scales are set here because both the message layout and the dialogs built on this
  // constructor measure with them.
  ips_ = TorvandaController::iphone_scale();
  ipds_ = TorvandaController::ipad_scale();
  TorvandaController* root = TorvandaController::sharedInstance();
  TDGUIHelper::sharedInstance().addDarkBlurToView(*this, root ? root->view().get() : nullptr,
                                                  static_cast<float>(blackOpacity));
}

TDAlert::TDAlert(const Content& content)
    : TDAlert(rect_make(0, 0, screen_w(), screen_h()),
              content.overlayAlpha.value_or(default_overlay(content))) {
  figure_ = content.figure;
  // The type is stored as 1 when none is given, but default_overlay looks at the optional itself,
  // so giving 1 explicitly still darkens the backdrop to 0.65.
  confirm_type_ = content.confirmType.value_or(kConfirmStyle);
  layOutMessageAlert(content);
}

TDAlert::~TDAlert() = default;

void TDAlert::addDirtBackdrop() { addScreenPicture(TDImage::imageNamed("alert_dirt_bg", "jpg"), kDirtAlpha); }

void TDAlert::beginDirtDialog(const std::string& caption, float captionSize, float captionHeight) {
  const float s = ips_;
  setAlpha(0);
  // The picture goes in before the caption so that the caption is drawn over it.
  addScreenPicture(TDImage::imageNamed("alert_dirt_bg", "jpg"), kDialogDirtAlpha);
  captionLabel_ = TDGUIHelper::sharedInstance().labelWithFrame(
      rect_make(20 * s, 15 * s, screen_w() - 40 * s, captionHeight * s), kBoldFont,
      static_cast<int>(captionSize * s), Color::white(1, 1), kNoShadow);
  captionLabel_->setTextAlignment(TextAlignment::Center);
  captionLabel_->setText(text_uppercase(caption));
  addSubview(captionLabel_);
}

void TDAlert::addScreenPicture(const std::shared_ptr<UIImage>& image, float alpha,
                               const std::optional<Color>& tint) {
  auto picture = std::make_shared<ImageView>(rect_make(0, 0, screen_w(), screen_h()));
  // Template rendering uses the picture's opacity as a mask for the tint; without an image there
  // is nothing to convert, and the view is left with none.
  if (tint && image) {
    picture->setImage(image->imageWithRenderingMode(ImageRenderingMode::Template));
    picture->setTintColor(*tint);
  } else {
    picture->setImage(image);
  }
  picture->setAlpha(alpha);
  addSubview(picture);
}

std::shared_ptr<TDZoomingButton> TDAlert::makeButton(int style, float scale, float width,
                                                     const std::string& title, void (TDAlert::*action)()) {
  std::shared_ptr<TDZoomingButton> button =
      TDGUIHelper::sharedInstance().buttonWithStyle(style, scale, width);
  if (!title.empty()) button->setTitle(text_uppercase(title), kControlStateNormal);
  button->addTarget(
      {},
      [action](Control& sender) {
        // The call goes through a member pointer to a virtual method, so a dialog's override of
        // confirm or cancel runs even though the base method was named.
        if (TDAlert* alert = owning_alert(sender)) (alert->*action)();
      },
      kControlEventTouchUpInside);
  return button;
}

void TDAlert::layOutMessageAlert(const Content& content) {
  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  const float w = screen_w(), h = screen_h(), s = ips_, p = ipds_;
  const bool phone = alert_layout_is_phone();
  addDirtBackdrop();
  // The container starts 50 * s too low, and show moves its centre to half the screen height,
  // which brings its top to 0. Positions inside it therefore equal screen positions once the alert
  // is open.
  container_ = std::make_shared<View>(rect_make(0, 50 * s, w, h));
  addSubview(container_);

  if (figure_ != 0) {
    const Size size = phone ? Size{168 * s, 262 * s} : Size{320 * p, 500 * p};
    figureView_ = std::make_shared<ImageView>(rect_make(0, 0, size.width, size.height));
    place(*figureView_, w / 2, phone ? size.height / 2 + 5 * s : 290 * p);
    if (const char* name = figureImageName(figure_); *name) figureView_->setImage(TDImage::imageNamed(name));
    if (figure_ == kBannerFigure) {
      // The banner replaces the size and place set above on phones and tablets alike, both scaled
      // by `s`, with its top at the container's top.
      figureView_->setBounds(rect_make(0, 0, 649.35f * s, 264.6f * s));
      place(*figureView_, w / 2, figureView_->bounds().size.height / 2);
    }
    container_->addSubview(figureView_);
  }

  if (!content.caption.empty()) {
    const Rect frame = phone ? rect_make(0, 0, w - 40 * s, 30 * s) : rect_make(0, 0, w - 40 * p, 60 * p);
    const int size = static_cast<int>(phone ? 20 * s : 30 * p);
    captionLabel_ = helper.labelWithFrame(frame, kBoldFont, size, Color::white(1, 1), kNoShadow);
    captionLabel_->setBackgroundColor(Color::rgba(0, 0, 0, 0.5f));
    captionLabel_->setTextAlignment(TextAlignment::Center);
    captionLabel_->setNumberOfLines(2);
    captionLabel_->setText(content.caption);
    container_->addSubview(captionLabel_);
  }

  if (!content.message.empty()) {
    const Rect frame = phone ? rect_make(0, 0, w - 80 * s, 250 * s) : rect_make(0, 0, 800 * p, 500 * p);
    const int size = static_cast<int>(phone ? 15 * s : 20 * p);
    label_ = helper.labelWithFrame(frame, kRegularFont, size, Color::white(1, 1), kNoShadow);
    label_->setTextAlignment(TextAlignment::Center);
    label_->setNumberOfLines(5);
    label_->setLineBreakMode(LineBreakMode::WordWrap);
    label_->setText(content.message);
    // The frame shrinks from its generous limit to the text, and the steps below rely on this real
    // height.
    label_->sizeToFit();
    container_->addSubview(label_);
  }

  const float buttonScale = 0.6f * s;
  const float buttonWidth = phone ? 180 * s : 220 * p;
  // Built even without a label, since the vertical place of the buttons is worked out from its
  // height.
  cancelButton_ = makeButton(kCancelStyle, buttonScale, buttonWidth, content.cancelLabel, &TDAlert::cancel);
  container_->addSubview(cancelButton_);
  if (!content.confirmLabel.empty()) {
    const int style = confirm_type_ == kRedConfirmType ? kRedConfirmStyle : kConfirmStyle;
    confirmButton_ = makeButton(style, buttonScale, buttonWidth, content.confirmLabel, &TDAlert::confirm);
    container_->addSubview(confirmButton_);
  }

  // The caption: over the lower part of the figure, else above the message's middle.
  const float messageHeight = height_of(label_);
  if (captionLabel_) {
    helper.updateLabelFrame(*captionLabel_, static_cast<int>(15 * s), static_cast<int>(100 * s));
    if (figureView_) {
      captionLabel_->setBackgroundColor(Color::white(0.08f, 0.7f));
      helper.updateLabelFrame(*captionLabel_, static_cast<int>(25 * s), static_cast<int>(100 * s));
      const Rect figure = figureView_->frame();
      // The caption's centre lies 80 * s above the figure's bottom edge. On a phone with s = 1 the
      // figure spans 5 to 267, so the centre is at 187.
      place(*captionLabel_, w / 2, figure.midY() + figure.size.height / 2 - 80 * s);
    } else {
      const float half = static_cast<float>(static_cast<int>(h) / 2);
      // On phones, where the message is centred on the screen, this leaves about 50 points between
      // the two. With h = 320, a message 60 high and a caption 40 high, the centre is 160 - 50 -
      // 50 = 60, so the caption ends at 80 and the message starts at 130.
      place(*captionLabel_, w / 2, (half - 50) - (messageHeight + height_of(captionLabel_)) / 2);
    }
  }

  if (label_) {
    // On a phone a caption without a figure was placed around a centred message, so there the
    // message must stay in the middle; in the other captioned forms it hangs from the caption.
    const bool underCaption = captionLabel_ && (figureView_ || !phone);
    if (underCaption) {
      // Half the message height is added so that its top, not its centre, keeps a fixed distance
      // from the caption's centre, however many lines it has.
      place(*label_, w / 2, captionLabel_->center().y + messageHeight / 2 + (phone ? 30 * s : 60 * p));
    } else {
      place(*label_, w / 2, h / 2);
    }
  }

  // The buttons: under the text on tablets, along the bottom edge elsewhere.
  const float cancelHeight = cancelButton_->frame().size.height;
  const std::shared_ptr<Label>& above = label_ ? label_ : captionLabel_;
  // With a text to follow, the top of the buttons comes 30 * p below it. Otherwise their bottom
  // stays 10 * s above the screen's edge: h = 320, a height of 44 and s = 1 give a centre of 288.
  const float y = any_ipad() && above ? above->center().y + (height_of(above) + cancelHeight) / 2 + 30 * p
                                      : h - cancelHeight / 2 - 10 * s;
  if (!confirmButton_) {
    place(*cancelButton_, w / 2, y);
  } else {
    // Each button keeps 5 * s from the middle, a gap of about 10 * s between them.
    place(*cancelButton_, w / 2 - cancelButton_->frame().size.width / 2 - 5 * s, y);
    place(*confirmButton_, w / 2 + confirmButton_->frame().size.width / 2 + 5 * s, y);
  }

  // A long message lifts the figure, caption and message together until its last line clears the
  // buttons along the bottom; buttons that follow the text and would leave the screen lift the whole
  // column with them.
  if (above) {
    // A text ending at 300 over buttons starting at 266 gives 300 + 5 - 266 = 39 with s = 1, and
    // the column moves up by 39. The buttons stay, so this has to be settled before their own
    // overflow is measured.
    const float overlap = above->frame().maxY() + 5 * s - cancelButton_->frame().minY();
    if (overlap > 0) lift({figureView_.get(), captionLabel_.get(), label_.get()}, overlap);
    // Buttons ending at 770 on a screen 768 high with s = 2 give 770 + 20 - 768 = 22, and the
    // whole column moves by that, keeping its spacing.
    const float overflow = cancelButton_->frame().maxY() + 10 * s - h;
    if (overflow > 0) {
      lift({figureView_.get(), captionLabel_.get(), label_.get(), cancelButton_.get(), confirmButton_.get()},
           overflow);
    }
  }
  setAlpha(0);
}

void TDAlert::setShownHandler(ShownHandler handler) { shown_handler() = std::move(handler); }

void TDAlert::show() {
  // An alert without a message is not reported; a missing caption is passed as an empty string.
  if (shown_handler() && label_) shown_handler()(captionLabel_ ? captionLabel_->text() : "", label_->text());
  if (showSound_) sound_start_effect(SOUND_UI_CONFIRM);
  const float middle = screen_h() / 2;
  // The alert must be owned by a shared_ptr: with an empty pointer markDisplayed would not run and
  // taps would stay ignored. The weak pointer also lets the alert be destroyed while it opens.
  std::weak_ptr<View> self = weak_from_this();
  animateWithDuration(
      kAnimationSeconds,
      [this, middle] {
        setAlpha(1);
        // Dialogs built on the frame constructor may have no container, and then only the fade
        // runs.
        if (container_) container_->setCenter({container_->center().x, middle});
      },
      [self](bool) {
        if (std::shared_ptr<View> view = self.lock()) static_cast<TDAlert&>(*view).markDisplayed();
      });
}

void TDAlert::markDisplayed() {
  // hide can be called during the opening, whose end may then arrive later; it must not make a
  // closing alert take taps again.
  if (!hiding_) isDisplayed_ = true;
}

bool TDAlert::beginClosing() {
  // Cleared before the check, so taps are off after this call whatever it returns.
  isDisplayed_ = false;
  if (hiding_) return false;
  hiding_ = true;
  return true;
}

void TDAlert::hide(bool confirmed) {
  // hide does not ask for isDisplayed_, so code calling it directly can close an alert that is
  // still opening.
  if (!beginClosing()) return;
  std::weak_ptr<View> self = weak_from_this();
  animateWithDuration(
      kAnimationSeconds, [this] { setAlpha(0); },
      [self, confirmed](bool) {
        // This reference keeps the alert alive after removeFromSuperview, which may drop its last
        // other owner, until the delegate has used it.
        std::shared_ptr<View> view = self.lock();
        if (!view) return;
        auto& alert = static_cast<TDAlert&>(*view);
        view->removeFromSuperview();
        // The delegate is held weakly: one that is gone is skipped, and the local pointer keeps a
        // living one through its call.
        std::shared_ptr<TDAlertDelegate> delegate = alert.delegate();
        if (!delegate) return;
        if (confirmed) {
          delegate->alertConfirmed(alert);
        } else {
          delegate->alertDismissed(alert);
        }
      });
}

void TDAlert::confirm() {
  if (isDisplayed_) hide(true);
}

void TDAlert::cancel() {
  if (isDisplayed_) hide(false);
}

void TDAlert::back() {
  // This goes to hide directly, so a dialog that overrides cancel does not change what the back
  // action does.
  if (isDisplayed_) hide(false);
}

// Null in a dialog that has not set a cancel button and does not override this.
std::shared_ptr<Control> TDAlert::escapeButton() const { return cancelButton_; }
