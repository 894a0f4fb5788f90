#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/editor/editor_screens.h"

class Bundle;
class Label;

// The dark bar hanging from the top edge that explains the current editor mode; its text
// cross-fades when the mode changes. Its shown state is its centre: below the top edge or above
// the screen; others only hide it with setHidden (tutorial, minimap overview).
class TorvandaEditorContextHelpView final : public EditorContextHelpView {
 public:
  // Texts by key come from the "Editor" table of `bundle` (the main bundle's by default).
  explicit TorvandaEditorContextHelpView(const Rect& frame);
  TorvandaEditorContextHelpView(const Rect& frame, const Bundle& bundle);

  // Slide in (with the engine's current mode) or out, over 0.3 s, with the small slide sound.
  void show() override;
  void hide() override;
  // A new mode fades its text in; the same mode again changes nothing; a mode without text of its
  // own (the tutorial's) fades the text out and back unchanged.
  void update(int mode) override;
  // The two halves of the cross-fade.
  void hideText();
  void showText();

  const std::shared_ptr<Label>& label() const { return label_; }
  int mode() const { return mode_; }
  // The help text of a mode, or null for a mode that keeps the text shown.
  static std::optional<std::string> textForMode(int mode, const Bundle& bundle);

 private:
  void slideTo(float centreY);

  const Bundle& bundle_;
  std::shared_ptr<Label> label_;
  std::string newText_;
  float ips_;
  int mode_ = -1;
};

// The white bar that slides down from above the top edge with one line of text, stays `delay`
// seconds and slides away, leaving its superview. Each one runs by itself.
class EditorInfoView final : public View {
 public:
  // Starts the whole show at once; the caller only adds the view to a superview.
  static std::shared_ptr<EditorInfoView> create(const std::string& message, double delay);
  EditorInfoView(const std::string& message, double delay);

  // Slides away after the delay and then leaves the superview.
  void hide();
  const std::shared_ptr<Label>& label() const { return label_; }

 private:
  std::shared_ptr<Label> label_;
  double delay_;
  float ips_;
  int w_;
};
