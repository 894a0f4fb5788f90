#pragma once

#include "app/editor/editor_screens.h"

// The editor screens of the developer's editor window until the real menus exist: no menus or
// pickers to touch (the keyboard chooses, see editor_window.h), and a help strip at the top that
// names the current mode and the keys.
class EditorStandInScreens : public EditorScreens {
 public:
  std::unique_ptr<EditorGUI> makeGUI(EditorViewController& parent) override;
  std::shared_ptr<EditorRoadTypePicker> makeRoadTypePicker(const Rect& frame) override;
  std::shared_ptr<EditorRoadBordersPicker> makeRoadBordersPicker(const Rect& frame) override;
  std::shared_ptr<EditorRoadWidthPicker> makeRoadWidthPicker(const Rect& frame) override;
  std::shared_ptr<EditorSurfacePicker> makeSurfacePicker(const Rect& frame) override;
  std::shared_ptr<EditorContextHelpView> makeContextHelp(const Rect& frame) override;
  std::shared_ptr<View> makeInfoView(const std::string& message, double delay) override;
};

// The help strip's text for an editor mode.
const char* editor_stand_in_mode_name(int mode);
