#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/view.h"

class Button;
class Label;

// A pre-race view that stands in for the one the game does not have yet (the hot-seat turn's): the
// view's name, the track or stage it was
// opened for, and a START button. START hides the view and calls `start`. Main thread only.
class PreRaceStandInView : public View {
 public:
  PreRaceStandInView(const Rect& frame, const std::string& name, const std::string& detail,
                     std::function<void()> start);

  void show();
  const std::string& name() const { return name_; }
  const std::shared_ptr<Button>& startButton() const { return startButton_; }
  std::string detail() const;

 private:
  std::string name_;
  std::shared_ptr<Label> detailLabel_;
  std::shared_ptr<Button> startButton_;
  std::function<void()> start_;
};
