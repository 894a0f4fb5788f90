/*
 * Lays out the splash in its constructor and plays it as three animations in a chain: show()
 * brings the pictures in, a hold lets them settle, and finish() fades them out and asks the root
 * controller for home. Each stage is started by the completion of the one before. The completions
 * hold the splash weakly, so dropping it ends the chain and home is then not requested from here.
 */
#include "app/home/splash_screen.h"

#include <initializer_list>

#include "app/home/splash_background.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

// Seconds of the three stages, 2.5 in all from show() to the request for home.
constexpr double kIn = 0.3;
constexpr double kHold = 1.9;
constexpr double kOut = 0.3;
constexpr int kShadowAbove = 1;

// Cuts toward zero rather than rounding, so a centre of 187.5 becomes 187.
float whole(float value) { return static_cast<float>(static_cast<int>(value)); }

AffineTransform scaled(float scale) { return AffineTransform::scale(scale, scale); }

// The splash shows its pictures once: kept by name they would stay for the whole game.
std::shared_ptr<ImageView> image_view(const char* name, float alpha) {
  auto view = std::make_shared<ImageView>(UIImage::imageNamedUncached(name));
  view->setAlpha(alpha);
  return view;
}

// Sets the size through the bounds and puts the centre back, so a view placed earlier grows or
// shrinks around its middle.
void resize(View& view, float width, float height) {
  const Point centre = view.center();
  view.setBounds(rect_make(0, 0, width, height));
  view.setCenter(centre);
}

void set_alpha(std::initializer_list<View*> views, float alpha) {
  for (View* view : views) view->setAlpha(alpha);
}

}  // namespace

SplashScreen::SplashScreen(const Rect& frame) : View(frame) {
  const float W = frame.size.width, H = frame.size.height;
  // Opaque black, which shows through as the background art fades in finish().
  setBackgroundColor(Color::white(0, 1));
  bg_ = std::make_shared<SplashBackground>(rect_make(0, 0, W, H));
  splatter_ = image_view("splash_splatter", 0);
  splatter_->setCenter({whole(W / 2), whole(H / 2 - 80)});
  logo_ = image_view("splash_logo", 0);
  logo_->setCenter({whole(W / 2), whole(H / 2)});
  hxLogo_ = image_view("credits_hx", 0);
  hxLogo_->setTransform(scaled(is_phone() ? 0.3f : 0.5f));
  // Read after the transform, since the frame includes the scale: a picture 400 wide at 0.3 counts
  // as 120. The places below need the size as shown.
  const Size mark = hxLogo_->frame().size;

  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  if (is_phone()) {
    resize(*splatter_, 654, 308);
    // Replaces the centre set above, 80 points over the middle, which the tablet branch keeps.
    splatter_->setCenter({whole(W / 2), whole(H / 2 - 30)});
    resize(*logo_, 376, 141);
    hxLogo_->setCenter({whole(W - 15 - mark.width / 2), whole(H - 20 - mark.height / 2)});
    gameBy_ =
        gui.labelWithFrame(rect_make(0, 0, 150, 30), kMediumFont, 11, Color::white(0.8f, 1), kShadowAbove);
    // The centre lies 80 points left of the mark's left edge and the label is 150 wide, so its
    // right-aligned text ends about 5 points short of the mark.
    gameBy_->setCenter({whole(hxLogo_->center().x - 80 - mark.width / 2), whole(hxLogo_->center().y)});
  } else {
    const float t = TorvandaController::ipad_scale();
    resize(*splatter_, 654.5f * t, 308.5f * t);
    resize(*logo_, 376 * t, 141.5f * t);
    hxLogo_->setCenter({whole(W - 50 * t - mark.width / 2), whole(H - 40 * t - mark.height / 2)});
    gameBy_ = gui.labelWithFrame(rect_make(0, 0, 150 * t, 30 * t), kMediumFont, static_cast<int>(17 * t),
                                 Color::white(0.8f, 1), kShadowAbove);
    gameBy_->setCenter({whole(hxLogo_->center().x - 90 * t - mark.width / 2), whole(hxLogo_->center().y)});
  }
  gameBy_->setTextAlignment(TextAlignment::Right);
  gameBy_->setText("A GAME BY");
  gameBy_->setAlpha(0);

  // Added from back to front. The background keeps full alpha from the start; the other views wait
  // at 0 for show().
  addSubview(bg_);
  for (const auto& view : {splatter_, logo_, hxLogo_}) addSubview(view);
  addSubview(gameBy_);
}

// Needs the splash to be owned by a shared_ptr already: without one weak_from_this() is empty and
// the chain stops after the first stage.
void SplashScreen::show() {
  logo_->setTransform(scaled(1.8f));
  splatter_->setTransform(scaled(1.5f));
  sound_start_effect(SOUND_UI_SLIDE_BIG);
  // Each stage runs on whether or not the one before was cut short, as long as the splash lives.
  const std::weak_ptr<View> weak = weak_from_this();
  animateWithDuration(
      kIn,
      [this] {
        // Stops slightly under full size, so the hold can grow the pictures slowly to their exact
        // size.
        logo_->setTransform(scaled(0.97f));
        splatter_->setTransform(scaled(0.99f));
        set_alpha({gameBy_.get(), hxLogo_.get(), logo_.get(), splatter_.get()}, 1);
      },
      [weak](bool) {
        auto splash = std::static_pointer_cast<SplashScreen>(weak.lock());
        if (!splash) return;
        // The block borrows the local pointer and so relies on being run within this call; the
        // completion comes later and takes the weak one.
        animateWithDuration(
            kHold,
            [&splash] {
              splash->logo_->setTransform(AffineTransform::identity());
              splash->splatter_->setTransform(AffineTransform::identity());
            },
            [weak](bool) {
              if (auto held = std::static_pointer_cast<SplashScreen>(weak.lock())) held->finish();
            });
      });
}

void SplashScreen::finish() {
  sound_start_effect(SOUND_UI_CAR_REV);
  animateWithDuration(
      kOut,
      [this] {
        set_alpha({gameBy_.get(), hxLogo_.get(), logo_.get(), splatter_.get(), bg_.get()}, 0);
        logo_->setTransform(scaled(1.8f));
        splatter_->setTransform(scaled(1.6f));
      },
      [weak = weak_from_this()](bool) {
        // The finished flag is ignored, so a fade cut short still leads to home while the splash
        // lives.
        if (!weak.lock()) return;
        if (TorvandaController* root = TorvandaController::sharedInstance()) root->showHome();
      });
}
