#pragma once

#include "common/race_view/race_touch_controls.h"

// A finger for the race's controls that stays where the test puts it.
class TestTouch : public RaceTouch {
 public:
  TestTouch(double x, double y) : x_(x), y_(y) {}
  void location(double* x, double* y) const override {
    *x = x_;
    *y = y_;
  }
  void move_to(double x, double y) {
    x_ = x;
    y_ = y;
  }

 private:
  double x_, y_;
};
