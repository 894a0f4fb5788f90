#pragma once

#include <memory>
#include <vector>

#include "app/editor/editor_screens.h"
#include "ui/view.h"

class Button;
class EditorRoundButton;

// The menus and panels of the editor's GUI layer. Each is a view on the editor view controller's
// guiView that reaches the controller, and through it the GUI with its button factories, weakly.
class EditorMenuView : public View {
 public:
  EditorMenuView(const Rect& frame, std::weak_ptr<EditorViewController> evc);
  // Null once the editor is gone.
  std::shared_ptr<EditorViewController> evc() const { return evc_.lock(); }

 private:
  std::weak_ptr<EditorViewController> evc_;
};

// A menu of the GUI layer with the interface `Menu` (EditorMenu or one of its kinds).
template <class Menu = EditorMenu>
class EditorMenuOf : public EditorMenuView, public Menu {
 public:
  using EditorMenuView::EditorMenuView;
  void show() override {}
  void hide() override {}
};

// The column at the top right for what concerns the whole track: collapsed only the hamburger
// shows; unfolded, below it, close, the context help switch, undo, save and test. Every command
// goes to the controller; the help switch is kept here and in the settings store. During the
// tutorial the column opens only at its last editor step and never folds.
class TorvandaEditorRightMenu final : public EditorMenuOf<EditorRightMenu> {
 public:
  TorvandaEditorRightMenu(const Rect& frame, std::weak_ptr<EditorViewController> evc);
  void show() override;
  void hide() override;
  void toggle();
  void toggleHelp();
  std::shared_ptr<View> testButton() override;
  // Collapsed.
  bool isFolded() const { return folded_; }
  const std::shared_ptr<EditorRoundButton>& hamburgerButton() const { return hamburgerButton_; }
  const std::shared_ptr<EditorRoundButton>& closeButton() const { return closeButton_; }
  const std::shared_ptr<EditorRoundButton>& helpButton() const { return helpButton_; }
  const std::shared_ptr<EditorRoundButton>& undoButton() const { return undoButton_; }
  const std::shared_ptr<EditorRoundButton>& saveButton() const { return saveButton_; }
  const std::shared_ptr<EditorRoundButton>& testRaceButton() const { return testButton_; }

 private:
  // The five buttons below the hamburger, top to bottom.
  std::vector<std::shared_ptr<EditorRoundButton>> column() const;

  bool folded_ = true;
  std::shared_ptr<EditorRoundButton> hamburgerButton_;
  std::shared_ptr<EditorRoundButton> closeButton_;
  std::shared_ptr<EditorRoundButton> helpButton_;
  std::shared_ptr<EditorRoundButton> undoButton_;
  std::shared_ptr<EditorRoundButton> saveButton_;
  std::shared_ptr<EditorRoundButton> testButton_;
};
