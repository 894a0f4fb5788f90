#include "app/home/splash_screen.h"

#include "app/shell/torvanda_controller.h"
#include "platform/foundation/run_loop.h"
#include "ui/label.h"
#include "ui/ui_run_loop.h"

namespace {

// In, held, out.
constexpr double kSplashSeconds = 0.3 + 1.9 + 0.3;

}  // namespace

SplashScreen::SplashScreen(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::white(0, 1));
  auto name = std::make_shared<Label>(rect_make(0, frame.size.height / 2 - 25, frame.size.width, 50));
  name->setFont(UIFont::fontWithName("EtelkaText-Bold", 34));
  name->setTextColor(Color::white(1, 1));
  name->setTextAlignment(TextAlignment::Center);
  name->setText("SplashScreen");
  addSubview(name);
}

void SplashScreen::show() {
  std::weak_ptr<View> weak = weak_from_this();
  ui_run_loop().after(kSplashSeconds, weak, [this] { finish(); });
}

void SplashScreen::finish() {
  if (TorvandaController* root = TorvandaController::sharedInstance()) root->showHome();
}
