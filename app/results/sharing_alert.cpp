/*
 * Composes a share picture from a race's still and shows it in a panel with two buttons. The
 * constructor copies both JSON values, has `sharingCanvas` build an offscreen view tree and
 * `prepareSharingImage` render it, and keeps the result in `image_`, which serves both the preview
 * and the share dialog. The panel starts centred on the bottom edge; `show` lifts it to the
 * middle, and `hide` lowers it again, removes the alert and then tells the root controller.
 */
#include "app/results/sharing_alert.h"

#include <algorithm>
#include <cmath>

#include "app/player/player_json.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/control_action.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/share_dialog.h"
#include "ui/ui_image.h"
#include "ui/view_snapshot.h"

namespace {

constexpr double kBlackOpacity = 0.6;
constexpr float kDirtAlpha = 0.5f;
constexpr int kGreenStyle = 0;
constexpr int kGreyStyle = 3;

// The info bar in units: its margins to the picture's sides, the TRACK caption, where the title
// starts, the room it keeps for a title of a dozen letters, and TIME and the time at its right end.
constexpr float kBarMargin = 18;
constexpr float kCaptionWidth = 70;
constexpr float kTitleX = 75;
constexpr float kTitleRoom = 110;
constexpr float kLabelGap = 5;
constexpr float kTimeCaptionWidth = 50;
// With the margins counted twice, the narrowest canvas comes to 36 + 75 + 110 + 5 + 50 + 85 = 361
// units.
constexpr float kTimeWidth = 85;
// The narrowest picture, in units, whose bar holds all of that side by side.
constexpr float kNarrowestCanvas =
    2 * kBarMargin + kTitleX + kTitleRoom + kLabelGap + kTimeCaptionWidth + kTimeWidth;

float screen_w() { return static_cast<float>(TorvandaController::w()); }
float screen_h() { return static_cast<float>(TorvandaController::h()); }

// Centres are placed on whole points.
void place(View& view, float x, float y) { view.setCenter({std::trunc(x), std::trunc(y)}); }

std::shared_ptr<ImageView> picture_view(const Rect& frame, const char* name, float alpha) {
  auto view = std::make_shared<ImageView>(frame);
  view->setImage(TDImage::imageNamed(name));
  view->setAlpha(alpha);
  return view;
}

// The font size is cut to a whole number: 15 units at a scale of 0.5 give 7, not 7.5.
std::shared_ptr<Label> bar_label(const Rect& frame, int font, float size, const Color& color,
                                 const std::string& text) {
  auto label =
      TDGUIHelper::sharedInstance().labelWithFrame(frame, font, static_cast<int>(size), color, kNoShadow);
  label->setText(text);
  return label;
}

}  // namespace

SharingAlert::SharingAlert(const std::shared_ptr<UIImage>& image, const Json& trackDict,
                           const Json& raceResults)
    : TDAlert(rect_make(0, 0, screen_w(), screen_h()), kBlackOpacity),
      trackDict_(std::make_unique<Json>(trackDict)),
      results_(std::make_unique<Json>(raceResults)) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float w = screen_w(), h = screen_h(), s = ips_;
  // Needs `trackDict_` and `results_` to be set already, since the canvas reads the title and the
  // time from them. The picture is composed once and not refreshed later.
  image_ = prepareSharingImage(image);
  setAlpha(0);

  auto dirt = std::make_shared<ImageView>(rect_make(0, 0, w, h));
  dirt->setImage(TDImage::imageNamed("alert_dirt_bg", "jpg"));
  dirt->setAlpha(kDirtAlpha);
  addSubview(dirt);

  // The extra 60 units of height hold the button row under the preview. On a phone the preview is
  // as wide as the panel; elsewhere it is a little narrower.
  container_ = std::make_shared<View>(rect_make(0, 0, w * 0.6f * s, h * 0.6f * s + 60 * s));
  place(*container_, static_cast<float>(TorvandaController::w() / 2), h);
  addSubview(container_);

  const float share = alert_layout_is_phone() ? 0.6f : 0.55f;
  preview_ = std::make_shared<ImageView>(rect_make(0, 0, w * share * s, h * share * s));
  preview_->setImage(image_);
  gui.addDropShadowToView(*preview_);
  container_->addSubview(preview_);

  // Both buttons come from the same scale and width, which lets the size of CLOSE stand for SHARE
  // in the placing below.
  auto button = [&](int style, const char* title, void (SharingAlert::*action)()) {
    std::shared_ptr<TDZoomingButton> made = gui.buttonWithStyle(style, 0.6f * s, 150 * s);
    made->setTitle(title, kControlStateNormal);
    control_add_action(*made, this, action);
    container_->addSubview(made);
    return made;
  };
  const float width = container_->bounds().size.width;
  closeButton_ = button(kGreyStyle, "CLOSE", &SharingAlert::hide);
  const Size size = closeButton_->frame().size;
  const float y = preview_->frame().size.height + size.height / 2 + 10 * s;
  // The two centres lie one button width plus 20 units apart. With a panel 600 wide, buttons 150
  // wide and a unit of 1, CLOSE is centred at 385 and SHARE at 215, leaving a gap of 20 around the
  // middle.
  place(*closeButton_, (width + size.width) / 2 + 10 * s, y);
  shareButton_ = button(kGreenStyle, "SHARE", &SharingAlert::share);
  place(*shareButton_, (width - size.width) / 2 - 10 * s, closeButton_->center().y);

  // Only the fade starts here; the rise waits for `show`.
  View::animateWithDuration(kRiseSeconds, [this] { setAlpha(1); });
}

void SharingAlert::show() {
  TDAlert::show();
  // The panel rises from the bottom edge to the middle, on whole points.
  View::animateWithDuration(kRiseSeconds, 0, kAnimationBeginFromCurrentState, [this] {
    place(*container_, static_cast<float>(TorvandaController::w() / 2),
          static_cast<float>(TorvandaController::h() / 2));
  });
}

SharingAlert::~SharingAlert() = default;

std::shared_ptr<UIImage> SharingAlert::prepareSharingImage(const std::shared_ptr<UIImage>& still) const {
  std::shared_ptr<View> canvas = sharingCanvas(still);
  // The canvas is never put into a window, so its layout has to be forced before it is drawn.
  canvas->layoutIfNeeded();
  // At the still's own pixels per point, so the picture keeps every pixel of the still.
  const float scale = still && still->size().width >= 1 ? still->scale() : UIImage::screenScale();
  std::shared_ptr<UIImage> composed = view_render_to_image(*canvas, scale);
  // A failed drawing falls back to the bare still, so the result is null only when there was no
  // still either.
  return composed ? composed : still;
}

// Subviews are added from back to front: still, shadow, logo, dirt, then the bar, which must come
// last to stay readable over the dirt.
std::shared_ptr<View> SharingAlert::sharingCanvas(const std::shared_ptr<UIImage>& still) const {
  const bool usable = still && still->size().width >= 1 && still->size().height >= 1;
  const Size size = usable ? still->size() : Size{screen_w(), screen_h()};
  const float sw = size.width, sh = size.height;
  // The screen's unit, smaller where the still is too narrow for the bar (a tablet's race still is
  // a third of its screen's width).
  const float s = std::min(ips_, sw / kNarrowestCanvas);
  auto canvas = std::make_shared<View>(rect_make(0, 0, sw, sh));
  canvas->setBackgroundColor(Color::white(0.06f, 1));
  // Needed because the logo starts outside the top left corner and the left dirt strip is as wide
  // as the screen, which can be more than the still.
  canvas->setClipsToBounds(true);

  auto snapshot = std::make_shared<ImageView>(rect_make(0, 0, sw, sh));
  snapshot->setImage(usable ? still : nullptr);
  canvas->addSubview(snapshot);
  canvas->addSubview(picture_view(rect_make(0, 0, sw, sh), "inner_shadow", 1));

  std::shared_ptr<UIImage> logoImage = TDImage::imageNamed("logo_credits");
  const Size logoSize = logoImage ? logoImage->size() : Size{};
  auto logo =
      picture_view(rect_make(0, 0, logoSize.width * 0.6f * s, logoSize.height * 0.6f * s), "logo_credits", 1);
  // Adding half the size turns a corner into a centre: the logo's top left corner lands near (-40,
  // -20) units. A missing picture leaves a logo of the default size.
  place(*logo, -40 * s + logo->bounds().size.width / 2, -20 * s + logo->bounds().size.height / 2);
  canvas->addSubview(logo);

  auto left = picture_view(rect_make(0, 0, screen_w(), (alert_layout_is_phone() ? 150 : 220) * s),
                           "garage_dirt_bottom_left", 0.7f);
  // `place` cuts off fractions and can lift the strip by almost a point; the extra 1 keeps its
  // lower edge from ending above the canvas's.
  place(*left, left->bounds().size.width / 2, sh + 1 - left->bounds().size.height / 2);
  canvas->addSubview(left);
  auto right = picture_view(rect_make(0, 0, 575 * s, 172 * s), "garage_dirt_bottom_right_owned", 0.3f);
  place(*right, sw - right->bounds().size.width / 2, sh - right->bounds().size.height / 2);
  canvas->addSubview(right);

  // The bar is 30 units high and starts 47 above the bottom, so 17 units stay free below it.
  auto bar = std::make_shared<View>(rect_make(kBarMargin * s, sh - 47 * s, sw - 2 * kBarMargin * s, 30 * s));
  bar->setBackgroundColor(Color::white(0, 0.7f));
  canvas->addSubview(bar);
  const float barWidth = bar->bounds().size.width;
  const float height = 30 * s;
  auto caption = bar_label(rect_make(0, 0, kCaptionWidth * s, height), kMediumFont, 12 * s,
                           Color::white(1, 0.7f), "TRACK");
  caption->setTextAlignment(TextAlignment::Center);
  bar->addSubview(caption);
  // TIME and the time at the right end; the title takes the room between them and TRACK, a long
  // one in a smaller font.
  const float timeX = barWidth - kTimeWidth * s;
  const float timeCaptionX = timeX - kTimeCaptionWidth * s;
  // At the narrowest, 361 units, the bar is 325 wide, the time starts at 240 and its caption at
  // 190, which leaves the title 190 - 5 - 75 = 110, exactly `kTitleRoom`. Any extra width goes to
  // the title.
  const float titleX = kTitleX * s;
  auto title =
      bar_label(rect_make(titleX, 0, timeCaptionX - kLabelGap * s - titleX, height), kBoldFont, 15 * s,
                Color::white(1, 1), json_text(json_member(*trackDict_, "title")).value_or(""));
  title->setAdjustsFontSizeToFitWidth(true);
  bar->addSubview(title);
  const Json* player = json_member(*results_, "playerRes");
  // Results without "playerRes" show the time as 0 rather than leaving the bar incomplete.
  const int time = player ? json_int32(json_member(*player, "time")) : 0;
  bar->addSubview(bar_label(rect_make(timeX, 0, kTimeWidth * s, height), kBoldFont, 15 * s,
                            Color::white(1, 1), utils_make_time_string(time)));
  bar->addSubview(bar_label(rect_make(timeCaptionX, 0, kTimeCaptionWidth * s, height), kMediumFont, 12 * s,
                            Color::white(1, 1), "TIME"));
  return canvas;
}

std::string SharingAlert::shareText() const {
  // The title is data: it goes into the text as it stands, never as a format.
  return "Dustrek rocks! I've just finished race on " +
         json_text(json_member(*trackDict_, "title")).value_or("") + " track!";
}

void SharingAlert::share() {
  // The weak pointer can still lock a dialog that has left the screen, so its superview is checked
  // too; only a dialog that is still attached blocks a new one.
  if (std::shared_ptr<ShareDialog> open = shareDialog_.lock(); open && open->superview()) return;
  std::shared_ptr<ShareDialog> dialog = ShareDialog::create(bounds(), shareText(), image_);
  shareDialog_ = dialog;
  // `shareDialog_` is weak, so being a subview is what keeps the dialog alive after this method
  // returns.
  addSubview(dialog);
}

void SharingAlert::hide() {
  // Stops a second tap on CLOSE from starting another sink while this one runs.
  setUserInteractionEnabled(false);
  // The completion must not keep the alert alive: if it is already gone by then, neither the
  // removal nor `alertHidden` runs.
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kSinkSeconds,
      [this] {
        setAlpha(0);
        container_->setTransform(AffineTransform::identity());
        place(*container_, bounds().size.width / 2, bounds().size.height);
      },
      [weak](bool) {
        std::shared_ptr<View> alert = weak.lock();
        if (!alert) return;
        // The locked pointer keeps the alert alive through its own removal, and the root
        // controller hears of it only once the alert has left the view tree.
        alert->removeFromSuperview();
        if (TorvandaController* root = TorvandaController::sharedInstance()) root->alertHidden();
      });
}

std::shared_ptr<Control> SharingAlert::escapeButton() const { return closeButton_; }
