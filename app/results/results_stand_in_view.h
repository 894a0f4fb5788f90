#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/json_fwd.h"
#include "ui/view.h"

class Button;
class Label;
class RaceResultsHost;

// The plain look of the results views the game does not have in their own form yet: a title, a line
// of result and a row of buttons in the middle of the screen. A button removes the view, then acts.
// Starts hidden. Main thread only.
class ResultsStandInView : public View {
 public:
  struct Choice {
    std::string title;
    std::function<void()> act;
  };

  explicit ResultsStandInView(const Rect& frame);

  // The race screen the view reports to (held weakly).
  void setRc(std::weak_ptr<RaceResultsHost> rc) { rc_ = std::move(rc); }
  // Fills the view and shows it.
  void showWith(const std::string& title, const std::string& result, std::vector<Choice> choices);

  std::string title() const;
  std::string result() const;
  const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
  // The button of that title, or null.
  std::shared_ptr<Button> buttonTitled(const std::string& title) const;

 protected:
  std::weak_ptr<RaceResultsHost> rc_;

 private:
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> resultLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
};

// The result of a rally stage, standing in for the game's own: the stage position (0 first) and the
// time, with RESTART (`postRaceAction` 1) and QUIT.
class RaceRallyPostRaceView : public ResultsStandInView {
 public:
  explicit RaceRallyPostRaceView(const Rect& frame) : ResultsStandInView(frame) {}

  void showWithPosition(int position, int time);
};

// "1st", "2nd", "3rd", "4th" ... "11th", "12th", "13th", "21st" of a 1-based position.
std::string results_ordinal(int position);
