#include "app/results/race_pause_menu.h"

#include "app/shell/torvanda_controller.h"
#include "ui/button.h"
#include "ui/label.h"

namespace {

constexpr float kButtonWidth = 240;
constexpr float kButtonHeight = 52;
constexpr float kGap = 14;
constexpr float kTitleHeight = 60;

}  // namespace

RacePauseMenu::RacePauseMenu(int raceType) : raceType_(raceType) {
  // Only as large as its content: a tap beside it reaches the overlay, which resumes.
  const float width = kButtonWidth + 2 * kGap;
  const float height = kTitleHeight + 3 * kButtonHeight + 3 * kGap;
  setFrame(rect_make((static_cast<float>(TorvandaController::w()) - width) / 2,
                     (static_cast<float>(TorvandaController::h()) - height) / 2, width, height));
  const float top = kTitleHeight;
  auto title = std::make_shared<Label>(rect_make(0, 0, width, kTitleHeight));
  title->setFont(UIFont::fontWithName("EtelkaText-Bold", 36));
  title->setTextColor(Color::white(1, 1));
  title->setTextAlignment(TextAlignment::Center);
  title->setText("PAUSED");
  addSubview(title);

  using Choice = void (RacePauseMenuDelegate::*)();
  const struct {
    const char* title;
    Choice choice;
    Color colour;
  } entries[] = {{"RESUME", &RacePauseMenuDelegate::pauseMenuDidResume, Color{0.16f, 0.62f, 0.2f, 1}},
                 {"RESTART", &RacePauseMenuDelegate::pauseMenuDidRestart, Color{0.06f, 0.5f, 0.78f, 1}},
                 {"QUIT", &RacePauseMenuDelegate::pauseMenuDidQuit, Color::white(0.3f, 1)}};
  for (int i = 0; i < 3; ++i) {
    auto button = std::make_shared<Button>(rect_make((width - kButtonWidth) / 2,
                                                     top + static_cast<float>(i) * (kButtonHeight + kGap),
                                                     kButtonWidth, kButtonHeight));
    button->setBackgroundColor(entries[i].colour);
    button->setTitleFont(UIFont::fontWithName("EtelkaText-Bold", 22));
    button->setTitle(entries[i].title, kControlStateNormal);
    button->setTitleColor(Color::white(1, 1), kControlStateNormal);
    button->addTarget(
        {},
        [this, choice = entries[i].choice](Control&) {
          if (auto delegate = delegate_.lock()) ((*delegate).*choice)();
        },
        kControlEventTouchUpInside);
    addSubview(button);
    buttons_[i] = button;
  }
  setHidden(true);
}

void RacePauseMenu::show() { setHidden(false); }

void RacePauseMenu::hide() { setHidden(true); }
