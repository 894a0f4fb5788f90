/*
 * Builds the editor's main mode chooser and its tool strips, and turns a tap into an engine mode
 * with the matching panels. A main mode choice passes the tutorial check, hides the old panels and
 * calls the submenu's showSubmenu, which swaps the strips and usually picks a first tool through
 * its own selectButton; that hides the panels again and lets runTool set the engine mode. Both
 * menus read and advance the shared EditorTutorial step, and the main menu has to advance it
 * first, because the strip is accepted only at the advanced step. Button handlers find their menu
 * through the view tree and hold no pointer to it.
 */
#include "app/editor/editor_tool_menus.h"

#include <cstring>

#include "app/editor/editor_buttons.h"
#include "app/editor/editor_context_help.h"
#include "app/editor/editor_gui.h"
#include "app/editor/editor_pickers.h"
#include "app/editor/editor_road_panels.h"
#include "app/editor/editor_settings.h"
#include "app/editor/editor_view_controller.h"
#include "app/shell/td_gui_helper.h"
#include "app/toolkit/td_ui_sounds.h"
#include "common/editor/editor_modes.h"
#include "common/editor/editor_state.h"
#include "common/editor/road_operations.h"
#include "common/resources/theme.h"
#include "common/resources/vegetation_groups.h"
#include "common/utils/device.h"
#include "platform/foundation/key_value_store.h"
#include "ui/color.h"
#include "ui/ui_image.h"

namespace {

constexpr double kSlideSeconds = 0.2;
constexpr double kMenuSeconds = 0.25;
// On a notched device both menus move right by this much. Hidden strips are children of the
// submenu and move with it, so they need the larger left shift of kStripNotchShift to stay out of
// view: at scale 1 a strip's right edge then starts at 4 + 25 - 12 - 45 = -28 instead of 4 - 12 =
// -8.
constexpr float kNotchShift = 25;
constexpr float kStripNotchShift = 45;
constexpr float kStripWidth = 48;
// This is a left edge, while the two values after it are centres: a 48 wide strip starting at -60
// has its centre at -36.
constexpr float kStripStartX = -60;
constexpr float kStripOutX = -48;
constexpr float kStripOutNotchX = -103;
constexpr float kFirstButtonY = 24;
constexpr float kButtonStep = 42;
constexpr float kMenuSize = 48;
constexpr float kOpenWidth = 200;
// One place for each of the three modes that are not selected; arrangeButtons fills them from left
// to right.
constexpr float kModeButtonX[] = {70, 115, 160};
constexpr uint32_t kActiveButtonColor = 0x17D2FA;
constexpr uint32_t kTutorialColor = 0xAEFE01;
constexpr double kTutorialIntensity = 0.8;
// The winter scenery: its ground is painted only, with no road-edge surfaces and no base ground.
constexpr const char* kWinterTheme = "theme2";

using Tool = TorvandaEditorSubmenu::Tool;

// False while no theme is loaded. The strips are built once, in the submenu's constructor, so the
// theme has to be current before that; a later change does not rebuild them.
bool winter_theme() { return current_theme && std::strcmp(current_theme->name, kWinterTheme) == 0; }

// Gives null for a tutorial that exists but is not active, so callers need only one test before
// they read its step.
std::shared_ptr<EditorTutorial> running_tutorial() {
  std::shared_ptr<EditorTutorial> tutorial = EditorTutorial::sharedInstance();
  return tutorial && tutorial->isActive() ? tutorial : nullptr;
}

void cancel_highlight() { TDGUIHelper::sharedInstance().cancelHighlight(); }

// Null when the controller is gone or its GUI is of another type; the button handlers then ignore
// the tap.
TorvandaEditorGUI* gui_of(const EditorMenuView& menu) {
  std::shared_ptr<EditorViewController> evc = menu.evc();
  return evc ? dynamic_cast<TorvandaEditorGUI*>(evc->gui()) : nullptr;
}

EditorMenu* properties_panel(TorvandaEditorGUI& gui) {
  return static_cast<EditorBottomMenu*>(gui.roadPropertiesMenuView().get());
}

// The bottom panels, in the order a new tool hides them.
std::vector<EditorMenu*> tool_panels(TorvandaEditorGUI& gui) {
  // The callers hide every entry without a null test, so all these panels must exist before the
  // first tool is chosen, even when that happens while the GUI is still being built.
  return {gui.roadShapeMenu().get(), gui.roadSegmentSelectorView().get(),
          gui.roadHillsMenu().get(), gui.roadBridgeMenu().get(),
          properties_panel(gui),     gui.forestMenu().get(),
          gui.objectPicker().get(),  gui.sunMenu().get(),
          gui.surfaceMenu().get()};
}

// The panels a new main mode hides, in its order; the surface panel stays.
std::vector<EditorMenu*> mode_panels(TorvandaEditorGUI& gui) {
  return {gui.roadShapeMenu().get(), gui.roadSegmentSelectorView().get(),
          gui.roadHillsMenu().get(), gui.roadBridgeMenu().get(),
          properties_panel(gui),     gui.forestMenu().get(),
          gui.sunMenu().get(),       gui.objectPicker().get()};
}

struct ToolLook {
  Tool tool;
  const char* icon;
};

// The order of a list is the order of the buttons from top to bottom, and its first entry sits at
// kFirstButtonY. The lists are static and built once, but the choice between the two surface lists
// is made on each call.
const std::vector<ToolLook>& strip_tools(int mode) {
  static const std::vector<ToolLook> road = {{Tool::kRoadDraw, "editorn_icon_road_draw"},
                                             {Tool::kRoadShape, "editorn_icon_road_shape"},
                                             {Tool::kRoadProperties, "editorn_icon_road_properties"},
                                             {Tool::kRoadBridges, "editorn_icon_road_bridges"},
                                             {Tool::kRoadHills, "editorn_icon_road_hills"}};
  static const std::vector<ToolLook> scenery = {
      {Tool::kForest, "editorn_icon_forest"}, {Tool::kHouse, "editorn_icon_house"},
      {Tool::kCar, "editorn_icon_car"},       {Tool::kObject, "editorn_icon_objects"},
      {Tool::kSign, "editorn_icon_sign"},     {Tool::kEraser, "editorn_icon_eraser"}};
  static const std::vector<ToolLook> race = {{Tool::kStart, "editorn_icon_start"},
                                             {Tool::kFinish, "editorn_icon_finish"},
                                             {Tool::kCheckpoints, "editorn_icon_checkpoint"},
                                             {Tool::kMinimap, "editorn_icon_minimap"},
                                             {Tool::kSun, "editorn_icon_sun"}};
  static const std::vector<ToolLook> surface = {{Tool::kSurfaceBoth, "editorn_icon_surface_both"},
                                                {Tool::kSurfaceDraw, "editorn_icon_surface_draw"},
                                                {Tool::kSurfaceErase, "editorn_icon_eraser"},
                                                {Tool::kSurfaceGlobal, "editorn_icon_surface_global"}};
  static const std::vector<ToolLook> winter_surface = {{Tool::kSurfaceDraw, "editorn_icon_surface_draw"},
                                                       {Tool::kSurfaceErase, "editorn_icon_eraser"}};
  switch (mode) {
    case kEditorModeRoad:
      return road;
    case kEditorModeScenery:
      return scenery;
    case kEditorModeRace:
      return race;
    default:
      return winter_theme() ? winter_surface : surface;
  }
}

// The usual heights leave 22 below the centre of the last button: six scenery tools end at 24 + 5
// * 42 = 234, giving 256; five end at 192, giving 214; four surface tools end at 150, giving 172.
float strip_height(int mode) {
  switch (mode) {
    case kEditorModeScenery:
      return 256;
    case kEditorModeSurface:
      return winter_theme() ? 170 : 172;
    default:
      return 214;
  }
}

// The objects tool placing objects of the picker's group.
void place_objects(TorvandaEditorGUI& gui, const char* group) {
  editor_set_mode_objects();
  // Drops the kind left by an earlier tool, so nothing from another group stays chosen when the
  // picker opens.
  editor_state.object_kind[0] = '\0';
  editor_state.object_eraser = false;
  gui.objectPicker()->showWithGroup(group);
}

}  // namespace

// Submenu.

TorvandaEditorSubmenu::TorvandaEditorSubmenu(const Rect&, std::weak_ptr<EditorViewController> evc)
    : EditorMenuView(Rect{}, std::move(evc)) {
  const float s = editor_gui_scale();
  setUserInteractionEnabled(true);
  setFrame(rect_make(4 * s, 56 * s, kStripWidth * s, 256 * s));
  if (hasNotch) setCenter({editor_gui_trunc(center().x + kNotchShift * s), center().y});
  // Sized up front because the loop below visits race (4) before surface (3) and stores by mode -
  // 1; appending would swap those two.
  strips_.resize(4);
  buttons_.resize(4);
  for (int mode : {kEditorModeRoad, kEditorModeScenery, kEditorModeRace, kEditorModeSurface}) {
    auto strip =
        std::make_shared<View>(rect_make(kStripStartX * s, 0, kStripWidth * s, strip_height(mode) * s));
    if (hasNotch)
      strip->setCenter({editor_gui_trunc(strip->center().x - kStripNotchShift * s), strip->center().y});
    strip->setBackgroundColor(Color::rgba(0.1f, 0.1f, 0.1f, 0.8f));
    TDGUIHelper::sharedInstance().addRoudedCornersToView(*strip, 8 * s);
    strip->setUserInteractionEnabled(true);
    float y = kFirstButtonY * s;
    for (const ToolLook& look : strip_tools(mode)) {
      auto button = std::make_shared<EditorRoundSubmenuButton>();
      TorvandaEditorGUI::makeRoundButton(*button, UIImage::imageNamed(look.icon));
      button->setCenter({strip->bounds().size.width / 2, y});
      y = editor_gui_trunc(y + kButtonStep * s);
      // The strip's superview is this submenu; the GUI is reached through the controller.
      button->addTarget(
          {},
          [](Control& sender) {
            View* stripView = sender.superview();
            auto* menu = stripView ? dynamic_cast<TorvandaEditorSubmenu*>(stripView->superview()) : nullptr;
            TorvandaEditorGUI* gui = menu ? gui_of(*menu) : nullptr;
            if (gui) menu->selectButton(static_cast<EditorRoundSubmenuButton&>(sender), *gui);
          },
          kControlEventTouchUpInside);
      strip->addSubview(button);
      // The same button is stored twice: by tool for lookups and tutorial gates, and by strip for
      // its place in the column. Tools absent from the theme's list keep a null entry here.
      tools_[look.tool] = button;
      buttons_[static_cast<size_t>(mode - 1)].push_back(button);
    }
    strips_[static_cast<size_t>(mode - 1)] = strip;
    addSubview(strip);
  }
}

void TorvandaEditorSubmenu::showSubmenu(int index) {
  // Without a reachable GUI the call does nothing, so code running while the GUI is still being
  // built has to use the overload that is handed one.
  if (TorvandaEditorGUI* gui = gui_of(*this)) showSubmenu(index, *gui);
}

void TorvandaEditorSubmenu::showSubmenu(int index, TorvandaEditorGUI& gui) {
  if (std::shared_ptr<EditorTutorial> tutorial = running_tutorial()) {
    const int step = tutorial->getStep();
    // These are the steps the main menu has just moved to (3 to 4, 10 to 11, 17 to 18, 22 to 23).
    // At any other step the call leaves the strips and the chosen tool alone, so a mode taken at
    // step 1 shows no strip.
    const bool allowed =
        (step == 4 && index == kEditorModeRoad) || (step == 11 && index == kEditorModeScenery) ||
        (step == 18 && index == kEditorModeSurface) || (step == 23 && index == kEditorModeRace);
    if (!allowed) return;
  }
  const float s = editor_gui_scale();
  // The first call finds -1 here and has no strip to slide out.
  if (selectedSubmenu_ >= kEditorModeRoad && selectedSubmenu_ <= kEditorModeRace) {
    std::shared_ptr<View> old = strip(selectedSubmenu_);
    const float x = editor_gui_trunc((hasNotch ? kStripOutNotchX : kStripOutX) * s);
    View::animateWithDuration(kSlideSeconds, [old, x] { old->setCenter({x, old->center().y}); });
  }
  // Recorded before the index is checked: a value outside the four modes, such as -1, slides the
  // old strip out, is stored, and returns from the default case with no strip coming in.
  selectedSubmenu_ = index;
  std::shared_ptr<EditorTutorial> tutorial = running_tutorial();
  // 0 stands for no running tutorial and matches none of the steps tested below.
  const int step = tutorial ? tutorial->getStep() : 0;
  switch (index) {
    case kEditorModeRoad:
      // At step 4 the gate table accepts only the draw tool, so the usual first choice, the shape
      // tool, would be refused.
      if (step == 4) {
        selectButton(*tools_[kRoadDraw], gui);
      } else {
        editor_set_mode_road_shape();
        selectButton(*tools_[kRoadShape], gui);
      }
      break;
    case kEditorModeScenery:
      selectButton(*tools_[kForest], gui);
      break;
    case kEditorModeSurface:
      // The winter strip has no such button, so it slides in without a tool being chosen for it.
      if (tools_[kSurfaceBoth]) selectButton(*tools_[kSurfaceBoth], gui);
      break;
    case kEditorModeRace:
      // Choosing the start tool at step 23 would pass its gate and move the tutorial to 24 at
      // once, so here the choice is left to the player.
      if (step != 23) selectButton(*tools_[kStart], gui);
      break;
    default:
      return;
  }
  std::shared_ptr<View> shown = strip(index);
  // Half the strip's width as centre puts its left edge at 0, flush with the submenu's own frame.
  const float x = editor_gui_trunc(shown->bounds().size.width / 2);
  View::animateWithDuration(kSlideSeconds, [shown, x] { shown->setCenter({x, shown->center().y}); });
}

// Compares addresses, not contents, so a button that is not one of this submenu's gives
// kToolCount, which selectButton ignores.
TorvandaEditorSubmenu::Tool TorvandaEditorSubmenu::toolOf(const EditorRoundSubmenuButton& button) const {
  for (int tool = 0; tool < kToolCount; ++tool) {
    if (tools_[tool].get() == &button) return static_cast<Tool>(tool);
  }
  return kToolCount;
}

// Answers whether the tool may be chosen now and, on a match, also moves the tutorial on, so it
// should be called once per choice and only when the choice will be carried out. At step 5 the
// shape tool matches its row: the step becomes 6, the highlight goes and the result is true. The
// forest tool at step 5 matches no row, so it is refused and nothing changes.
bool TorvandaEditorSubmenu::tutorialTakes(Tool tool) const {
  std::shared_ptr<EditorTutorial> tutorial = running_tutorial();
  if (!tutorial) return true;
  struct Gate {
    int step;
    Tool tool;
    int next;  // 0: the step stays
    bool cancel;
  };
  // The rows with next 0 (steps 4, 11 and 18) let through the tool that showSubmenu picks by
  // itself; the step then waits for something else to advance it. A step without a row, such as 6,
  // refuses every tool.
  static const Gate gates[] = {
      {4, kRoadDraw, 0, false},     {5, kRoadShape, 6, true},     {7, kRoadProperties, 8, true},
      {11, kForest, 0, false},      {12, kHouse, 14, true},       {15, kObject, 16, true},
      {18, kSurfaceBoth, 0, false}, {20, kSurfaceDraw, 21, true}, {23, kStart, 24, true},
      {25, kFinish, 26, true},      {27, kCheckpoints, 28, true},
  };
  const int step = tutorial->getStep();
  for (const Gate& gate : gates) {
    if (gate.step != step || gate.tool != tool) continue;
    if (gate.next) tutorial->setStep(gate.next);
    if (gate.cancel) cancel_highlight();
    // Returning at the first match keeps one tap from running on into the row of the step it has
    // just set.
    return true;
  }
  return false;
}

// Common path for taps and for the automatic first choice. The tool is identified before the
// tutorial is asked, so an unknown button cannot advance a step.
void TorvandaEditorSubmenu::selectButton(EditorRoundSubmenuButton& button, TorvandaEditorGUI& gui) {
  const Tool tool = toolOf(button);
  if (tool == kToolCount || !tutorialTakes(tool)) return;
  // Opening the global picker is a single action and not a lasting tool: the previous tool stays
  // selected, with its panels and engine mode untouched.
  if (tool == kSurfaceGlobal) {
    if (std::shared_ptr<EditorSurfacePicker> picker = gui.surfacePicker()) picker->show();
    return;
  }
  // Enabling the old button before disabling the new one matters when both are the same: it still
  // ends up disabled, which is how the chosen tool is shown.
  if (selectedButton_) selectedButton_->setEnabled(true);
  button.setEnabled(false);
  // Needs the button to be owned by a shared_ptr, as those made in the constructor are.
  selectedButton_ = std::static_pointer_cast<EditorRoundSubmenuButton>(button.shared_from_this());
  // Must come before runTool, since the list includes the panels that the new tool is about to
  // show.
  for (EditorMenu* panel : tool_panels(gui)) panel->hide();
  runTool(tool, gui);
}

// Expects the other panels to be hidden already and only shows what the tool needs; tools such as
// road drawing, the eraser and the race gates show none.
void TorvandaEditorSubmenu::runTool(Tool tool, TorvandaEditorGUI& gui) {
  switch (tool) {
    case kRoadDraw:
      editor_set_mode_draw_road();
      break;
    case kRoadShape:
      editor_set_mode_road_shape();
      gui.roadShapeMenu()->show();
      break;
    case kRoadProperties:
      editor_set_mode_road_properties();
      gui.roadPropertiesMenuView()->show();
      gui.roadSegmentSelectorView()->show();
      break;
    case kRoadBridges:
      // Bridges and hills share one engine mode, selecting segments; only the panel beside the
      // segment selector tells them apart.
      editor_set_mode_segment_select();
      gui.roadBridgeMenu()->show();
      gui.roadSegmentSelectorView()->show();
      break;
    case kRoadHills:
      editor_set_mode_segment_select();
      gui.roadHillsMenu()->show();
      gui.roadSegmentSelectorView()->show();
      break;
    case kForest:
      // The kind first: the panel marks the kind the engine holds.
      editor_state.forest_kind = static_cast<int8_t>(vegetation_groups[0].id);
      gui.forestMenu()->show();
      editor_set_mode_forest();
      break;
    case kHouse:
      place_objects(gui, "house");
      break;
    case kCar:
      place_objects(gui, "cars");
      break;
    case kSign:
      place_objects(gui, "sign");
      break;
    case kObject:
      place_objects(gui, "misc");
      break;
    case kEraser:
      // The eraser uses the same engine mode as placing objects and differs by the flag, which
      // place_objects clears again. The selected object is dropped so that erasing does not start
      // with one still held.
      editor_set_mode_objects();
      editor_state.object_kind[0] = '\0';
      editor_state.object_eraser = true;
      editor_state.selected_object = nullptr;
      break;
    case kStart:
      editor_set_mode_start();
      break;
    case kFinish:
      editor_set_mode_finish();
      break;
    case kCheckpoints:
      editor_set_mode_checkpoints();
      break;
    case kMinimap:
      editor_set_mode_minimap_segments();
      break;
    case kSun:
      editor_set_mode_sun();
      gui.sunMenu()->show();
      break;
    case kSurfaceBoth:
      editor_set_mode_road_surface();
      gui.roadSegmentSelectorView()->show();
      gui.surfaceMenu()->showForRoad();
      break;
    case kSurfaceDraw:
      editor_set_mode_ground_surface();
      gui.surfaceMenu()->showForDrawing();
      break;
    case kSurfaceErase:
      editor_set_mode_ground_surface();
      editor_select_surface("");
      break;
    // selectButton handles the global tool and turns kToolCount away before this switch, so
    // neither does anything here.
    case kSurfaceGlobal:
    case kToolCount:
      break;
  }
}

// These accessors hand the buttons out as plain views, which is what a highlight needs; the
// pointers are set once in the constructor and stay the same.
std::shared_ptr<View> TorvandaEditorSubmenu::roadShapeButton() { return tools_[kRoadShape]; }
std::shared_ptr<View> TorvandaEditorSubmenu::roadPropertiesButton() { return tools_[kRoadProperties]; }
std::shared_ptr<View> TorvandaEditorSubmenu::houseButton() { return tools_[kHouse]; }
std::shared_ptr<View> TorvandaEditorSubmenu::objectButton() { return tools_[kObject]; }
std::shared_ptr<View> TorvandaEditorSubmenu::drawButton() { return tools_[kSurfaceDraw]; }
std::shared_ptr<View> TorvandaEditorSubmenu::finishButton() { return tools_[kFinish]; }
std::shared_ptr<View> TorvandaEditorSubmenu::checkpointsButton() { return tools_[kCheckpoints]; }
std::shared_ptr<View> TorvandaEditorSubmenu::startButton() { return tools_[kStart]; }

// Main menu.

TorvandaEditorMainMenu::TorvandaEditorMainMenu(const Rect&, std::weak_ptr<EditorViewController> evc)
    : EditorMenuView(Rect{}, std::move(evc)) {
  const float s = editor_gui_scale();
  setUserInteractionEnabled(true);
  setFrame(rect_make(4 * s, 4 * s, kMenuSize * s, kMenuSize * s));
  if (hasNotch) setCenter({editor_gui_trunc(center().x + kNotchShift * s), center().y});

  activeButton_ = std::make_shared<Button>(rect_make(0, 0, kMenuSize * s, kMenuSize * s));
  activeButton_->setImageEdgeInsets({9 * s, 9 * s, 9 * s, 9 * s});
  activeButton_->setBackgroundColor(colorWithHex(kActiveButtonColor));
  activeButton_->setTintColor(Color::rgba(0.15f, 0.15f, 0.15f, 1));
  TDGUIHelper::sharedInstance().addRoudedCornersToView(*activeButton_, 24 * s);
  activeButton_->addTarget(
      {}, [](Control&) { TDUiSounds::smallButtonDown(); }, kControlEventTouchDown);
  activeButton_->addTarget(
      {},
      [](Control& sender) {
        if (auto* menu = dynamic_cast<TorvandaEditorMainMenu*>(sender.superview())) menu->toggle();
      },
      kControlEventTouchUpInside);
  addSubview(activeButton_);

  // The order must follow EditorMainMode, because modeButton finds a button by mode - 1.
  for (const char* icon :
       {"editorn_icon_road", "editorn_icon_scenery", "editorn_icon_surface", "editorn_icon_race"}) {
    auto button = std::make_shared<EditorRoundButton>();
    TorvandaEditorGUI::makeRoundButton(*button, UIImage::imageNamed(icon));
    // The row starts invisible; show fades in the three modes that can be chosen.
    button->setAlpha(0);
    button->addTarget(
        {},
        [](Control& sender) {
          auto* menu = dynamic_cast<TorvandaEditorMainMenu*>(sender.superview());
          TorvandaEditorGUI* gui = menu ? gui_of(*menu) : nullptr;
          if (gui) menu->selectButton(static_cast<EditorRoundButton&>(sender), *gui);
        },
        kControlEventTouchUpInside);
    modeButtons_.push_back(button);
    addSubview(button);
  }
}

// Has to run after construction, because selectButton ends in hide, which calls shared_from_this.
// With scenery selected, the road button is among those the open row offers, and road is the mode
// step 3 asks for.
void TorvandaEditorMainMenu::chooseFirstMode(TorvandaEditorGUI& gui) {
  selectButton(*modeButton(running_tutorial() ? kEditorModeScenery : kEditorModeRoad), gui);
}

// Like the submenu's check, this one has side effects: an accepted mode at steps 3, 10, 17 or 22
// moves the tutorial one step on, to the step at which showSubmenu lets that mode's strip in.
// Refused modes change nothing.
bool TorvandaEditorMainMenu::tutorialTakes(int mode) const {
  std::shared_ptr<EditorTutorial> tutorial = running_tutorial();
  if (!tutorial) return true;
  switch (tutorial->getStep()) {
    case 1:
      // Any mode is taken without advancing. The button's image and the selected mode change, but
      // showSubmenu refuses step 1, so no strip appears.
      return true;
    case 3:
      if (mode != kEditorModeRoad) return false;
      cancel_highlight();
      tutorial->setStep(4);
      editor_state.auto_forest = false;
      return true;
    case 10:
      if (mode != kEditorModeScenery) return false;
      cancel_highlight();
      tutorial->setStep(11);
      return true;
    case 17:
      if (mode != kEditorModeSurface) return false;
      cancel_highlight();
      editor_deselect_all_segments();
      tutorial->setStep(18);
      return true;
    case 22:
      if (mode != kEditorModeRace) return false;
      cancel_highlight();
      tutorial->setStep(23);
      return true;
    default:
      return false;
  }
}

void TorvandaEditorMainMenu::selectButton(EditorRoundButton& button, TorvandaEditorGUI& gui) {
  // Race is also the fallback: a button that matches none of the four counts as race, which keeps
  // the mode within 1 to 4.
  int mode = kEditorModeRace;
  for (int m = kEditorModeRoad; m <= kEditorModeRace; ++m) {
    if (modeButton(m).get() == &button) mode = m;
  }
  // Read before tutorialTakes, which turns 22 into 23; afterwards the test at the end could no
  // longer tell that this choice made the move.
  const int stepBefore = running_tutorial() ? running_tutorial()->getStep() : 0;
  if (!tutorialTakes(mode)) return;
  selectedMode_ = mode;
  activeButton_->setImage(button.imageView()->image(), kControlStateNormal);
  // Runs even when showSubmenu then refuses the strip, so the panels of the previous mode do not
  // stay open.
  for (EditorMenu* panel : mode_panels(gui)) panel->hide();
  gui.submenuView()->showSubmenu(mode, gui);
  hide();
  // The highlight is set last, after tutorialTakes has cancelled the one on the mode button; set
  // earlier, it would be cancelled as well.
  if (stepBefore == 22) {
    TDGUIHelper::sharedInstance().highlightView(gui.submenuView()->startButton(),
                                                colorWithHex(kTutorialColor), kTutorialIntensity);
  }
}

void TorvandaEditorMainMenu::toggle() {
  // During the tutorial a tap on the active button neither opens nor closes the row.
  if (running_tutorial()) return;
  if (collapsed_) {
    show();
  } else {
    hide();
  }
}

// Packs the three unselected modes without a gap. With scenery selected, road goes to 70, surface
// to 115 and race to 160. Skipping exactly one mode keeps place within the three entries of
// kModeButtonX, which relies on selectedMode_ being 1 to 4.
void TorvandaEditorMainMenu::arrangeButtons() {
  const float s = editor_gui_scale();
  size_t place = 0;
  for (int mode = kEditorModeRoad; mode <= kEditorModeRace; ++mode) {
    const std::shared_ptr<EditorRoundButton>& button = modeButton(mode);
    button->setHidden(mode == selectedMode_);
    if (mode == selectedMode_) continue;
    button->setCenter({editor_gui_trunc(kModeButtonX[place++] * s), editor_gui_trunc(24 * s)});
  }
}

void TorvandaEditorMainMenu::show() {
  collapsed_ = false;
  // Done outside the animation block, so the buttons take their places at once and only the fade
  // and the widening are animated.
  arrangeButtons();
  if (std::shared_ptr<EditorViewController> controller = evc()) {
    if (controller->contextHelp()) controller->contextHelp()->hide();
  }
  const float s = editor_gui_scale();
  std::shared_ptr<TorvandaEditorMainMenu> menu =
      std::static_pointer_cast<TorvandaEditorMainMenu>(shared_from_this());
  View::animateWithDuration(kMenuSeconds, [menu, s] {
    // The origin is read back from the frame, not recomputed, so the shift for a notch survives
    // opening and closing.
    const Point origin = menu->frame().origin;
    menu->setFrame(rect_make(origin.x, origin.y, kOpenWidth * s, kMenuSize * s));
    for (int mode = kEditorModeRoad; mode <= kEditorModeRace; ++mode) {
      if (mode != menu->selectedMode_) menu->modeButton(mode)->setAlpha(1);
    }
  });
}

// Also called by selectButton when the row is already closed, as on the first choice; it then sets
// the same frame and alpha again.
void TorvandaEditorMainMenu::hide() {
  collapsed_ = true;
  if (std::shared_ptr<EditorViewController> controller = evc()) {
    // The help hidden by show comes back only if the player's setting asks for it.
    if (controller->contextHelp() && controller->settings().boolForKey(kEditorContextHelpVisibleSetting))
      controller->contextHelp()->show();
  }
  const float s = editor_gui_scale();
  std::shared_ptr<TorvandaEditorMainMenu> menu =
      std::static_pointer_cast<TorvandaEditorMainMenu>(shared_from_this());
  View::animateWithDuration(kMenuSeconds, [menu, s] {
    const Point origin = menu->frame().origin;
    menu->setFrame(rect_make(origin.x, origin.y, kMenuSize * s, kMenuSize * s));
    // All four buttons fade, not just the unselected ones: selectedMode_ may already name the mode
    // just tapped, whose button is still visible, and skipping it would leave it showing.
    for (const std::shared_ptr<EditorRoundButton>& button : menu->modeButtons_) button->setAlpha(0);
  });
}

std::shared_ptr<View> TorvandaEditorMainMenu::roadButton() { return modeButton(kEditorModeRoad); }
std::shared_ptr<View> TorvandaEditorMainMenu::sceneryButton() { return modeButton(kEditorModeScenery); }
std::shared_ptr<View> TorvandaEditorMainMenu::surfaceButton() { return modeButton(kEditorModeSurface); }
std::shared_ptr<View> TorvandaEditorMainMenu::raceButton() { return modeButton(kEditorModeRace); }
