#pragma once

#include "app/editor/editor_screens.h"

// The editor screens of the game: the GUI layer with its menus, the pickers, the context help and
// the timed info message.
class TorvandaEditorScreens final : public EditorScreens {
 public:
  std::unique_ptr<EditorGUI> makeGUI(EditorViewController& parent) override;
  std::shared_ptr<EditorRoadTypePicker> makeRoadTypePicker(const Rect& frame) override;
  std::shared_ptr<EditorRoadBordersPicker> makeRoadBordersPicker(const Rect& frame) override;
  std::shared_ptr<EditorRoadWidthPicker> makeRoadWidthPicker(const Rect& frame) override;
  std::shared_ptr<EditorSurfacePicker> makeSurfacePicker(const Rect& frame) override;
  std::shared_ptr<EditorContextHelpView> makeContextHelp(const Rect& frame) override;
  std::shared_ptr<View> makeInfoView(const std::string& message, double delay) override;
};
