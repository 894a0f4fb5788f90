/*
 * Supplies the editor with its concrete views: each factory method builds one class and returns it
 * as the base type the editor works with, so replacing a screen means changing its factory here.
 */
#include "app/editor/torvanda_editor_screens.h"

#include "app/editor/editor_context_help.h"
#include "app/editor/editor_gui.h"
#include "app/editor/editor_pickers.h"

// The caller becomes the sole owner of the GUI layer, unlike the views made below, which are
// handed out with shared ownership.
std::unique_ptr<EditorGUI> TorvandaEditorScreens::makeGUI(EditorViewController& parent) {
  return std::make_unique<TorvandaEditorGUI>(parent);
}

std::shared_ptr<EditorRoadTypePicker> TorvandaEditorScreens::makeRoadTypePicker(const Rect& frame) {
  return std::make_shared<TorvandaEditorRoadTypePicker>(frame);
}

std::shared_ptr<EditorRoadBordersPicker> TorvandaEditorScreens::makeRoadBordersPicker(const Rect& frame) {
  return std::make_shared<TorvandaEditorRoadBordersPicker>(frame);
}

std::shared_ptr<EditorRoadWidthPicker> TorvandaEditorScreens::makeRoadWidthPicker(const Rect& frame) {
  return std::make_shared<TorvandaEditorRoadWidthPicker>(frame);
}

std::shared_ptr<EditorSurfacePicker> TorvandaEditorScreens::makeSurfacePicker(const Rect& frame) {
  return std::make_shared<TorvandaEditorSurfacePicker>(frame);
}

std::shared_ptr<EditorContextHelpView> TorvandaEditorScreens::makeContextHelp(const Rect& frame) {
  return std::make_shared<TorvandaEditorContextHelpView>(frame);
}

// Built through the class's own create function and returned as a plain View, so the caller has no
// EditorInfoView interface to work with.
std::shared_ptr<View> TorvandaEditorScreens::makeInfoView(const std::string& message, double delay) {
  return EditorInfoView::create(message, delay);
}
