#pragma once

#include "platform/foundation/run_loop.h"
#include "ui/color.h"
#include "ui/view.h"

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

// A spinner: twelve spokes round the centre, the brightest going once round per second on the UI
// run loop's clock while it animates. Hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
 public:
  static constexpr int kSpokes = 12;

  // Sized by the style: 37 points square for WhiteLarge, 20 for the others.
  explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);

  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return ticks_.active(); }
  bool hidesWhenStopped() const { return hides_when_stopped_; }
  void setHidesWhenStopped(bool hides);
  const Color& color() const { return color_; }
  void setColor(const Color& color);
  // The spoke shown brightest now.
  int leadingSpoke() const { return lead_; }

  bool drawsContent() const override { return true; }
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  Color color_;
  bool hides_when_stopped_ = true;
  int lead_ = 0;
  RunLoopHandle ticks_;
};
