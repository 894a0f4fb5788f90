#include "app/home/home_screen.h"

#include <iterator>

#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "ui/button.h"
#include "ui/image_view.h"

namespace {

constexpr int kHomeScreenId = 1;
constexpr int kBlueStyle = 1;
constexpr float kMargin = 12;
constexpr float kButtonScale = 0.6f;

struct MenuEntry {
  const char* title;
  void (TorvandaController::*request)();
};

constexpr MenuEntry kMenu[] = {
    {"CAREER", &TorvandaController::showCareer},
    {"TRACKS", &TorvandaController::showTrackBrowser},
    {"EDITOR", &TorvandaController::showEditorBrowser},
    {"MULTIPLAYER", &TorvandaController::showMultiplayer},
    {"ACHIEVEMENTS", &TorvandaController::showAchievements},
};

}  // namespace

HomeScreen::HomeScreen(const Rect& frame) : StandInScreen(frame, "HomeScreen", false) {
  setScreenId(kHomeScreenId);
  if (TorvandaController* root = TorvandaController::sharedInstance()) {
    auto background = std::make_shared<ImageView>(rect_make(0, 0, frame.size.width, frame.size.height));
    background->setImage(root->home_bg());
    insertSubviewAtIndex(background, 0);
  }
  const float count = static_cast<float>(std::size(kMenu));
  const float width = (frame.size.width - kMargin * (count + 1)) / count;
  float x = kMargin;
  for (const MenuEntry& entry : kMenu) {
    std::shared_ptr<Button> button =
        TDGUIHelper::sharedInstance().buttonWithStyle(kBlueStyle, kButtonScale, width);
    button->setTitle(entry.title, kControlStateNormal);
    const Size shown = button->frame().size;
    button->setCenter({x + width / 2, frame.size.height - kMargin - shown.height / 2});
    const auto request = entry.request;
    button->addTarget(
        {},
        [request](Control&) {
          if (TorvandaController* root = TorvandaController::sharedInstance()) (root->*request)();
        },
        kControlEventTouchUpInside);
    addSubview(button);
    x += width + kMargin;
  }
}
