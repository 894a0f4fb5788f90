/*
 * Lays out a plain results panel once and refills it for each result. The constructor places two
 * labels around the middle of the frame and leaves the view hidden; `showWith` sets their texts,
 * rebuilds the button row and unhides the view. The rally view only formats its numbers and hands
 * over the two shared choices. Those choices copy `rc_` when they are made, so `setRc` has to come
 * before `showWithPosition`.
 */
#include "app/results/results_stand_in_view.h"

#include <nlohmann/json.hpp>

#include "app/results/race_results_host.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "common/utils/text.h"
#include "ui/button.h"
#include "ui/label.h"

namespace {

constexpr float kButtonWidth = 200;
constexpr float kButtonHeight = 54;
constexpr float kGap = 20;

// A centred line of the UI helper's font (1 regular, 2 medium, 3 bold).
std::shared_ptr<Label> centred_label(const Rect& frame, int font, int size, float grey) {
  auto label = TDGUIHelper::sharedInstance().labelWithFrame(frame, font, size, Color::white(grey, 1), 3);
  label->setTextAlignment(TextAlignment::Center);
  return label;
}

constexpr int kRaceEditorTest = 1;
constexpr int kRestartAction = 1;

// The closure holds the race weakly, so a button left on screen does not keep the race alive; once
// it is gone, the tap just closes the view.
ResultsStandInView::Choice restart_choice(const std::weak_ptr<RaceResultsHost>& rc) {
  return {"RESTART", [rc] {
            if (auto race = rc.lock()) race->postRaceAction(kRestartAction);
          }};
}

// Leaving the results: after an editor test race the player chooses between the editor and the menu.
ResultsStandInView::Choice quit_choice(const std::weak_ptr<RaceResultsHost>& rc) {
  return {"QUIT", [rc] {
            auto race = rc.lock();
            if (!race) return;
            // Only an editor test race gets the question; any other type closes at once. The alert
            // carries `kAlertTestRaceExit` as its tag, and nothing is closed here in that case.
            if (race->getRaceType() != kRaceEditorTest) return race->closeRace();
            shell_answer(&AppShell::showAlert,
                         ShellAlert{"Do you want to return to editor or to the menu?", "", "EDITOR", "MENU",
                                    0, TorvandaController::kAlertTestRaceExit});
          }};
}

}  // namespace

ResultsStandInView::ResultsStandInView(const Rect& frame) : View(frame) {
  const float width = frame.size.width;
  const float middle = frame.size.height / 2;
  titleLabel_ = centred_label(rect_make(0, middle - 110, width, 50), 3, 36, 1);
  addSubview(titleLabel_);
  resultLabel_ = centred_label(rect_make(0, middle - 52, width, 40), 2, 26, 0.9f);
  addSubview(resultLabel_);
  setHidden(true);
}

void ResultsStandInView::showWith(const std::string& title, const std::string& result,
                                  std::vector<Choice> choices) {
  titleLabel_->setText(title);
  resultLabel_->setText(result);
  // Clearing the vector alone would leave the old buttons on screen, as the view also holds them
  // as subviews.
  for (const auto& button : buttons_) button->removeFromSuperview();
  buttons_.clear();
  const float count = static_cast<float>(choices.size());
  // Two choices take 2 * 200 + 20 = 420, so in a frame 1000 wide they start at 290 and 510.
  const float row = count * kButtonWidth + (count - 1) * kGap;
  float x = (frame().size.width - row) / 2;
  const float y = frame().size.height / 2 + 20;
  for (Choice& choice : choices) {
    auto button = std::make_shared<Button>(rect_make(x, y, kButtonWidth, kButtonHeight));
    x += kButtonWidth + kGap;
    // The first choice is green and the others grey. The test works because each button joins
    // `buttons_` only at the end of its pass.
    button->setBackgroundColor(buttons_.empty() ? Color{0.16f, 0.62f, 0.2f, 1} : Color::white(0.3f, 1));
    button->setTitleFont(UIFont::fontWithName("EtelkaText-Bold", 22));
    button->setTitle(choice.title, kControlStateNormal);
    button->setTitleColor(Color::white(1, 1), kControlStateNormal);
    button->addTarget(
        {},
        [this, act = std::move(choice.act)](Control&) {
          // What the button does may drop the race and this view with it.
          const std::shared_ptr<View> keep = shared_from_this();
          // The copy lives on the stack because the action may call `showWith` again, which clears
          // `buttons_` and can free the closure that owns `act`.
          const std::function<void()> action = act;
          setHidden(true);
          removeFromSuperview();
          if (action) action();
        },
        kControlEventTouchUpInside);
    addSubview(button);
    buttons_.push_back(button);
  }
  setHidden(false);
}

std::string ResultsStandInView::title() const { return titleLabel_->text(); }

std::string ResultsStandInView::result() const { return resultLabel_->text(); }

std::shared_ptr<Button> ResultsStandInView::buttonTitled(const std::string& title) const {
  for (const auto& button : buttons_) {
    if (button->titleForState(kControlStateNormal) == title) return button;
  }
  return nullptr;
}

// The last two digits are checked first, so 111 gives "111th" while 21 gives "21st".
std::string results_ordinal(int position) {
  const int tens = position % 100;
  const char* suffix = "th";
  if (tens < 11 || tens > 13) {
    switch (position % 10) {
      case 1:
        suffix = "st";
        break;
      case 2:
        suffix = "nd";
        break;
      case 3:
        suffix = "rd";
        break;
      default:
        break;
    }
  }
  return std::to_string(position) + suffix;
}

// The position counts from 0 and the ordinal from 1, so 0 reads "1st".
void RaceRallyPostRaceView::showWithPosition(int position, int time) {
  showWith("STAGE RESULT", results_ordinal(position + 1) + "   " + utils_make_time_string(time),
           {restart_choice(rc_), quit_choice(rc_)});
}
