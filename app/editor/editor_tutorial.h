#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/editor/editor_screens.h"

class Button;
class Label;
class TorvandaEditorTutorial;

// The tutorial's speech bubble: the figure, the step's text, the progress bar with its count and a
// close button that asks whether to quit. 410 x 160 points in its own coordinates; on phones it is
// shown at 0.7 of that size.
class EditorTutorialView final : public View {
 public:
  explicit EditorTutorialView(std::weak_ptr<TorvandaEditorTutorial> tutorial);

  // Shows the current step of the shared tutorial: the bubble moves to its place for the step, the
  // bar fills, and the old text slides out as the new one slides in with the step sound.
  void update();
  void show() { setHidden(false); }
  void hide() { setHidden(true); }

  const std::shared_ptr<Label>& label() const { return label_; }
  const std::shared_ptr<View>& progressView() const { return progressView_; }
  const std::shared_ptr<Label>& progressLabel() const { return progressLabel_; }
  const std::shared_ptr<Button>& closeButton() const { return closeButton_; }
  // Its width on the screen: scaled on phones.
  float widthOnScreen() const;

 private:
  // The second half of update, when the text has slid out.
  void showNewText();

  std::shared_ptr<Label> label_;
  std::shared_ptr<View> progressView_;
  std::shared_ptr<Label> progressLabel_;
  std::shared_ptr<Button> closeButton_;
  std::weak_ptr<TorvandaEditorTutorial> tutorial_;
  Point labelHome_;
};

// The track-building tutorial of the run: its step (0 while it does not run) and its bubble over
// every screen. The screens that see the player's actions move it from step to step.
class TorvandaEditorTutorial final : public EditorTutorial,
                                     public std::enable_shared_from_this<TorvandaEditorTutorial> {
 public:
  static constexpr int kMaxStep = 32;

  bool isActive() override { return step_ != 0; }
  int getStep() override { return step_; }
  int getMaxStep() override { return kMaxStep; }
  // A step outside 0 to 32 is logged and kept; it shows the fallback text.
  void setStep(int step) override;
  void startTutorial() override;
  void showView() override;
  void showViewOver(const Rect& area) override;
  void hideView() override;
  void quitTutorial() override;
  void endTutorial() override;

  // "none" at step 0, "fallback text" outside 0 to 32.
  std::string getTextForCurrentStep() const;
  // The bubble's centre: at the top, 60 points (times the scale) in from the right edge; at the test
  // race's steps (31, 32) the middle of the area the test race named, or without one at the top
  // with its right edge on the screen's centre line.
  Point viewCenterForCurrentStep() const;
  // Null until the first showView and again from endTutorial on.
  const std::shared_ptr<EditorTutorialView>& view() const { return view_; }

 private:
  int step_ = 0;
  std::optional<Rect> testRaceArea_;
  std::shared_ptr<EditorTutorialView> view_;
};
