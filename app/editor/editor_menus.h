#pragma once

#include <memory>

#include "app/editor/editor_screens.h"
#include "ui/view.h"

class Button;
class EditorRoundButton;

// The menus and panels of the editor's GUI layer. Each is a view on the editor view controller's
// guiView that reaches the controller, and through it the GUI with its button factories, weakly.
// Their contents come with their menus; until then a menu is an empty view whose show and hide
// change nothing.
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

class EditorForestMenu final : public EditorMenuOf<> {
 public:
  using EditorMenuOf::EditorMenuOf;
};

class EditorObjectPicker final : public EditorMenuOf<> {
 public:
  using EditorMenuOf::EditorMenuOf;
};

class EditorSunMenu final : public EditorMenuOf<> {
 public:
  using EditorMenuOf::EditorMenuOf;
};

class EditorSurfaceMenu2 final : public EditorMenuOf<> {
 public:
  using EditorMenuOf::EditorMenuOf;
};

class TorvandaEditorSubmenu final : public EditorMenuOf<EditorSubmenu> {
 public:
  using EditorMenuOf::EditorMenuOf;
  void showSubmenu(int /*index*/) override {}
  std::shared_ptr<View> roadShapeButton() override { return nullptr; }
  std::shared_ptr<View> roadPropertiesButton() override { return nullptr; }
  std::shared_ptr<View> houseButton() override { return nullptr; }
  std::shared_ptr<View> objectButton() override { return nullptr; }
  std::shared_ptr<View> drawButton() override { return nullptr; }
  std::shared_ptr<View> finishButton() override { return nullptr; }
  std::shared_ptr<View> checkpointsButton() override { return nullptr; }
};

class TorvandaEditorMainMenu final : public EditorMenuOf<EditorMainMenu> {
 public:
  using EditorMenuOf::EditorMenuOf;
  std::shared_ptr<View> roadButton() override { return nullptr; }
  std::shared_ptr<View> sceneryButton() override { return nullptr; }
  std::shared_ptr<View> surfaceButton() override { return nullptr; }
  std::shared_ptr<View> raceButton() override { return nullptr; }
};

// The column at the top right, collapsed: its hamburger button shows; the close button, whose
// icon the map button borrows during the overview, waits unseen below it.
class TorvandaEditorRightMenu final : public EditorMenuOf<EditorRightMenu> {
 public:
  TorvandaEditorRightMenu(const Rect& frame, std::weak_ptr<EditorViewController> evc);
  std::shared_ptr<View> testButton() override { return nullptr; }
  const std::shared_ptr<EditorRoundButton>& hamburgerButton() const { return hamburgerButton_; }
  const std::shared_ptr<EditorRoundButton>& closeButton() const { return closeButton_; }

 private:
  std::shared_ptr<EditorRoundButton> hamburgerButton_;
  std::shared_ptr<EditorRoundButton> closeButton_;
};
