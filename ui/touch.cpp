/*
 * Converts a touch's stored window points at each call, so the result follows the view's current
 * place.
 */
#include "ui/touch.h"

#include "ui/view.h"

Point Touch::locationInView(const View* view) const {
  return view ? view->convertPointFromView(location_, nullptr) : location_;
}

Point Touch::previousLocationInView(const View* view) const {
  return view ? view->convertPointFromView(previous_location_, nullptr) : previous_location_;
}
