#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/editor/editor_menus.h"
#include "app/editor/editor_road_panels.h"
#include "app/editor/editor_scenery_panels.h"
#include "app/editor/editor_screens.h"
#include "app/editor/editor_tool_menus.h"

class Button;
class Slider;
class UIImage;

// iphone_scale of the root controller, which every editor measure is multiplied by.
float editor_gui_scale();
// The screen's landscape size in whole points: the root controller's, else the device's.
struct EditorScreenSize {
  int w, h;
};
EditorScreenSize editor_screen_size();
// A measure cut to whole points, towards zero.
float editor_gui_trunc(float points);

// The editor's GUI layer: builds every menu once on the editor view controller's guiView, in the
// order they lie (right menu, map button, submenu, the road panels, the scenery, sun and surface
// panels, the main menu last, on top), and switches the whole layer off while the minimap overview
// shows. The controller holds it in a unique_ptr; the menus reach it through the controller.
class TorvandaEditorGUI final : public EditorGUI {
 public:
  explicit TorvandaEditorGUI(EditorViewController& parent);

  EditorMainMenu& mainMenu() override { return *mainMenu_; }
  EditorSubmenu& submenu() override { return *submenu_; }
  EditorRightMenu& rightMenu() override { return *rightMenu_; }
  EditorRoadPropertiesMenu& roadPropertiesMenu() override { return *roadPropertiesMenu_; }
  EditorRoadSegmentSelector& roadSegmentSelector() override { return *roadSegmentSelector_; }
  void setSurfacePicker(std::shared_ptr<EditorSurfacePicker> picker) override { surfacePicker_ = picker; }
  std::shared_ptr<EditorSurfacePicker> surfacePicker() const { return surfacePicker_.lock(); }
  // The map button's action: into the overview (only the map button stays, with the close icon at
  // the right edge) or, when it shows, back out of it.
  void showMinimap();
  // Back from the overview: the map button home with the zoom icon, the help and the menus shown
  // again, each as it was.
  void showGUI() override;
  void hideMapButton() override;
  void trackDidChange() override;

  const std::shared_ptr<EditorRoundButton>& mapButton() const { return mapButton_; }
  const std::shared_ptr<TorvandaEditorRightMenu>& rightMenuView() const { return rightMenu_; }
  const std::shared_ptr<TorvandaEditorMainMenu>& mainMenuView() const { return mainMenu_; }
  const std::shared_ptr<TorvandaEditorSubmenu>& submenuView() const { return submenu_; }
  const std::shared_ptr<EditorForestMenu>& forestMenu() const { return forestMenu_; }
  const std::shared_ptr<EditorObjectPicker>& objectPicker() const { return objectPicker_; }
  const std::shared_ptr<EditorSunMenu>& sunMenu() const { return sunMenu_; }
  const std::shared_ptr<EditorSurfaceMenu2>& surfaceMenu() const { return surfaceMenu_; }
  const std::shared_ptr<EditorRoadShapeMenu2>& roadShapeMenu() const { return roadShapeMenu_; }
  const std::shared_ptr<EditorRoadSegmentSelector2>& roadSegmentSelectorView() const {
    return roadSegmentSelector_;
  }
  const std::shared_ptr<EditorRoadBridgesMenu2>& roadBridgeMenu() const { return roadBridgeMenu_; }
  const std::shared_ptr<EditorRoadHillsMenu>& roadHillsMenu() const { return roadHillsMenu_; }
  const std::shared_ptr<EditorRoadPropertiesMenu2>& roadPropertiesMenuView() const {
    return roadPropertiesMenu_;
  }
  // The menus in the order they lie on the guiView.
  std::vector<std::shared_ptr<View>> menuViews() const;

  // Dress a freshly made editor button of any kind (all sizes in points times iphone_scale): a text
  // button of the bottom panels; a round icon button (40 across); a small round button (36 across)
  // with an icon or a title. Each plays the small button sound on touch down and ends in the
  // class's resting look.
  static void makeTextButton(Button& button, const Rect& frame, const std::string& title);
  static void makeRoundButton(Button& button, const std::shared_ptr<UIImage>& icon);
  static void makeSmallRoundButton(Button& button, const std::shared_ptr<UIImage>& icon);
  static void makeSmallRoundButton(Button& button, const std::string& label);
  // A slider in the editor's look: the blue track left of the thumb, the grey one right of it.
  static void makeSlider(Slider& slider);

 private:
  // The map button's place out of the overview.
  Point mapButtonHome() const;

  float ips_;
  int w_;
  std::shared_ptr<UIImage> zoomIcon_;
  std::shared_ptr<EditorRoundButton> mapButton_;
  std::weak_ptr<EditorViewController> parent_;
  std::shared_ptr<TorvandaEditorSubmenu> submenu_;
  std::shared_ptr<EditorRoadShapeMenu2> roadShapeMenu_;
  std::shared_ptr<EditorRoadSegmentSelector2> roadSegmentSelector_;
  std::shared_ptr<EditorRoadBridgesMenu2> roadBridgeMenu_;
  std::shared_ptr<EditorRoadHillsMenu> roadHillsMenu_;
  std::shared_ptr<EditorRoadPropertiesMenu2> roadPropertiesMenu_;
  std::shared_ptr<EditorForestMenu> forestMenu_;
  std::shared_ptr<EditorObjectPicker> objectPicker_;
  std::shared_ptr<EditorSunMenu> sunMenu_;
  std::weak_ptr<EditorSurfacePicker> surfacePicker_;
  std::shared_ptr<EditorSurfaceMenu2> surfaceMenu_;
  std::shared_ptr<TorvandaEditorRightMenu> rightMenu_;
  std::shared_ptr<TorvandaEditorMainMenu> mainMenu_;
};
