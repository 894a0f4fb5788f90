/*
 * Builds the road tools' bottom panels and turns button taps into editor engine calls or picker
 * openings. The base class owns the up or down state and the slide, and the panels add their own
 * controls in their constructors. A tap reaches its panel through the button's superview, so an
 * acting button has to lie directly on the panel it serves. Captions and enabled states are worked
 * out from editor_state whenever update runs. Bridges, hills and properties place themselves from
 * the segment selector's frame, so that frame has to be known before they are built.
 */
#include "app/editor/editor_road_panels.h"

#include <cstdio>

#include "app/editor/editor_buttons.h"
#include "app/editor/editor_gui.h"
#include "app/editor/editor_view_controller.h"
#include "app/shell/td_gui_helper.h"
#include "common/editor/editor_modes.h"
#include "common/editor/editor_state.h"
#include "common/editor/road_operations.h"
#include "common/road/road.h"
#include "platform/foundation/bundle.h"
#include "ui/label.h"
#include "ui/text_layout.h"
#include "ui/ui_image.h"

namespace {

constexpr double kSlideSeconds = 0.2;
constexpr double kFadeSeconds = 0.3;
constexpr float kPanelHeight = 60;
// With a height of 60 the raised panel reaches from 40 above the bottom edge to 20 below it. At
// scale 1 on a screen 320 high the centre is 310 and the panel spans 280 to 340, which hides the
// lower 8 point corners.
constexpr float kRaisedAboveBottom = 10;  // centre above the bottom edge, up
// Half the height is 30, so the sunk panel's top edge lies 10 points below the screen's.
constexpr float kSunkBelowBottom = 40;    // centre below the bottom edge, down
constexpr float kCornerRadius = 8;
constexpr float kCaptionFontSize = 9;
// The middle of the 40 points that stay visible while the panel is up.
constexpr float kButtonRowY = 20;
constexpr float kGap = 5;

// Upper-cased text of the editor's string table, empty when the key is missing.
std::string editor_text(const char* key) {
  return text_uppercase(Bundle::mainBundle().localizedStringForKey(key, "", "Editor"));
}

// The button calls `action` of the panel it lies on, on touch up inside.
template <class Panel>
void act_on_panel(Control& button, void (Panel::*action)()) {
  button.addTarget(
      {},
      [action](Control& sender) {
        // The panel is looked up at tap time, so the button stores no pointer to it. A button
        // whose superview is of another type does nothing.
        if (auto* panel = dynamic_cast<Panel*>(sender.superview())) (panel->*action)();
      },
      kControlEventTouchUpInside);
}

// Selected segments and all segments of every road.
struct SegmentCount {
  int selected = 0;
  int all = 0;
};

SegmentCount count_segments() {
  SegmentCount count;
  for (const Road* road : editor_state.roads) {
    // A road of n points has n - 1 segments, so 5 points add 4. The guard keeps a road without
    // points from adding -1.
    if (road->points.size > 0) count.all += static_cast<int>(road->points.size) - 1;
    for (const RoadSegment& segment : road->segments) count.selected += segment.selected ? 1 : 0;
  }
  return count;
}

// Only the first road is searched, so a straight in any other road does not count.
bool race_road_has_straight() {
  if (editor_state.roads.size == 0) return false;
  for (const SplinePoint& point : editor_state.roads[0]->points) {
    if (point.straight) return true;
  }
  return false;
}

// Here x is already scaled while width is in points. The top edge starts exactly on the bottom
// edge of the screen, which agrees with down_ starting true.
Rect panel_frame(float x, float width, int h) {
  const float s = editor_gui_scale();
  return rect_make(x, static_cast<float>(h), width * s, kPanelHeight * s);
}

// A panel `width` points wide (times the scale) standing 5 points left of the segment selector.
Rect left_of_selector(const Rect& selectorFrame, float width, int h) {
  // At scale 1, a selector starting at 343 puts a 200 wide panel at 138, so it ends at 338 and
  // leaves the gap of 5.
  return panel_frame(selectorFrame.minX() - (width + kGap) * editor_gui_scale(), width, h);
}

}  // namespace

// The bottom panel.

EditorBottomMenu::EditorBottomMenu(const Rect& frame, EditorViewController& evc)
    : EditorMenuView(frame, std::static_pointer_cast<EditorViewController>(evc.shared_from_this())),
      ips_(editor_gui_scale()),
      h_(evc.screenHeight()) {
  setBackgroundColor(Color::white(0.1f, 0.8f));
  TDGUIHelper::sharedInstance().addRoudedCornersToView(*this, kCornerRadius * ips_);
}

void EditorBottomMenu::show() {
  if (!down_) return;
  // The flag flips before the slide begins, so it tells where the panel is heading and not where
  // it is at the moment.
  down_ = false;
  slideTo(static_cast<float>(h_) - kRaisedAboveBottom * ips_);
}

void EditorBottomMenu::hide() {
  if (down_) return;
  down_ = true;
  slideTo(static_cast<float>(h_) + kSunkBelowBottom * ips_);
}

void EditorBottomMenu::slideTo(float y) {
  // The current x is kept, so a panel that has to change column must have its frame set before it
  // slides.
  const Point to = {editor_gui_trunc(center().x), editor_gui_trunc(y)};
  View::animateWithDuration(kSlideSeconds, [this, to] { setCenter(to); });
}

// The frame must already be scaled by the caller, and only the font size is scaled here. The label
// comes back without text.
std::shared_ptr<Label> EditorBottomMenu::addCaption(const Rect& frame) {
  std::shared_ptr<Label> label = TDGUIHelper::sharedInstance().labelWithFrame(
      frame, 2, static_cast<int>(kCaptionFontSize * ips_), Color::white(0.9f, 1), 0);
  addSubview(label);
  return label;
}

// Unlike the frame of addCaption, x is in unscaled points.
std::shared_ptr<EditorSmallRoundButton> EditorBottomMenu::addIconButton(const char* icon, float x) {
  auto button = std::make_shared<EditorSmallRoundButton>();
  TorvandaEditorGUI::makeSmallRoundButton(*button, UIImage::imageNamed(icon));
  button->setCenter({editor_gui_trunc(x * ips_), editor_gui_trunc(kButtonRowY * ips_)});
  addSubview(button);
  return button;
}

// Road shape.

EditorRoadShapeMenu2::EditorRoadShapeMenu2(EditorViewController& evc)
    : EditorBottomMenu(panel_frame(static_cast<float>(evc.screenWidth() / 2) - 170 * editor_gui_scale(), 350,
                                   evc.screenHeight()),
                       evc) {
  const float s = ips();
  const float width = bounds().size.width;
  // The 15 is three gaps of 5: left, middle and right. At scale 1 the width is 350 and each half
  // 167.5, so the buttons span 5 to 172.5 and 177.5 to 345.
  const float half = (width - 15 * s) / 2;
  auto text_button = [this](const Rect& frame, const char* key, void (EditorRoadShapeMenu2::*action)()) {
    auto button = std::make_shared<EditorRoundedRectButton>();
    TorvandaEditorGUI::makeTextButton(*button, frame, editor_text(key));
    act_on_panel(*button, action);
    addSubview(button);
    return button;
  };
  straightCreateButton_ = text_button(rect_make(5 * s, 5 * s, half, 30 * s), "StraightCreate",
                                      &EditorRoadShapeMenu2::createStraight);
  straightRemoveButton_ = text_button(rect_make(width / 2 + 2.5f * s, 5 * s, half, 30 * s), "StraightRemove",
                                      &EditorRoadShapeMenu2::removeStraight);
  cancelButton_ = text_button(rect_make(width - 70 * s, 5 * s, 65 * s, 30 * s), "StraightDone",
                              &EditorRoadShapeMenu2::reset);
  // Hidden only until the first startWorking. From then on the done button and the hint are shown
  // and concealed by their alpha alone.
  cancelButton_->setHidden(true);
  hintLabel_ = addCaption(rect_make(15 * s, 5 * s, width - 85 * s, 30 * s));
  hintLabel_->setHidden(true);
  update();
}

void EditorRoadShapeMenu2::show() {
  // Runs even when the panel is already up, so a repeated show also ends create or remove mode.
  reset();
  EditorBottomMenu::show();
}

void EditorRoadShapeMenu2::reset() {
  editor_set_mode_road_shape();
  // The working controls vanish at once while the two choices fade in, because they occupy the
  // same area of the panel.
  cancelButton_->setAlpha(0);
  hintLabel_->setAlpha(0);
  View::animateWithDuration(kFadeSeconds, [this] {
    straightRemoveButton_->setAlpha(1);
    straightCreateButton_->setAlpha(1);
  });
  // Straights may have come or gone while working, so the remove button is judged again.
  update();
}

void EditorRoadShapeMenu2::createStraight() {
  editor_set_mode_create_straight();
  startWorking("HintCreateStraight");
}

void EditorRoadShapeMenu2::removeStraight() {
  editor_set_mode_remove_straight();
  startWorking("HintRemoveStraight");
  update();
}

void EditorRoadShapeMenu2::startWorking(const char* hintKey) {
  // Alpha goes to 0 before the views are unhidden, so they fade in from nothing and do not flash
  // up at full strength.
  cancelButton_->setAlpha(0);
  hintLabel_->setAlpha(0);
  cancelButton_->setHidden(false);
  hintLabel_->setHidden(false);
  hintLabel_->setText(editor_text(hintKey));
  straightRemoveButton_->setAlpha(0);
  straightCreateButton_->setAlpha(0);
  View::animateWithDuration(kFadeSeconds, [this] {
    cancelButton_->setAlpha(1);
    hintLabel_->setAlpha(1);
  });
}

void EditorRoadShapeMenu2::update() {
  straightRemoveButton_->setEnabled(race_road_has_straight());
  straightCreateButton_->setEnabled(true);
}

// Segment selector.

EditorRoadSegmentSelector2::EditorRoadSegmentSelector2(EditorViewController& evc)
    : EditorBottomMenu(panel_frame(static_cast<float>(evc.screenWidth()) - 225 * editor_gui_scale(), 220,
                                   evc.screenHeight()),
                       evc) {
  const float s = ips();
  captionLabel_ = addCaption(rect_make(15 * s, 5 * s, 160 * s, 30 * s));
  // Both icons are created at x 0 and made invisible below. The first update gives them their
  // places and shows the ones that apply.
  deselectAllButton_ = addIconButton("editorn_icon_select_none", 0);
  act_on_panel(*deselectAllButton_, &EditorRoadSegmentSelector2::deselectAllSegments);
  selectAllButton_ = addIconButton("editorn_icon_select_all", 0);
  act_on_panel(*selectAllButton_, &EditorRoadSegmentSelector2::selectAllSegments);
  deselectAllButton_->setAlpha(0);
  selectAllButton_->setAlpha(0);
}

void EditorRoadSegmentSelector2::show() {
  EditorBottomMenu::show();
  // Brings the caption and icons in line with selections made while the panel was down.
  update();
}

void EditorRoadSegmentSelector2::selectAllSegments() { editor_select_all_segments(); }

void EditorRoadSegmentSelector2::deselectAllSegments() { editor_deselect_all_segments(); }

// The icons use two places, 170 and 200. A lone icon takes the right one, and with a partial
// selection select-none stands left of select-all.
void EditorRoadSegmentSelector2::update() {
  const float s = ips();
  const Point left = {editor_gui_trunc(170 * s), editor_gui_trunc(kButtonRowY * s)};
  const Point right = {editor_gui_trunc(200 * s), editor_gui_trunc(kButtonRowY * s)};
  const SegmentCount count = count_segments();
  // Tested before the comparison with the total, so a track without segments, 0 of 0, reads as
  // nothing selected and not as the entire road.
  if (count.selected == 0) {
    captionLabel_->setText(editor_text("RoadSelectedNothing"));
    View::animateWithDuration(kFadeSeconds, [this, left, right] {
      deselectAllButton_->setAlpha(0);
      // Moved while fading out, so it already stands in its left place if a partial selection
      // comes next.
      deselectAllButton_->setCenter(left);
      selectAllButton_->setAlpha(1);
      selectAllButton_->setCenter(right);
    });
  } else if (count.selected == count.all) {
    captionLabel_->setText(editor_text("RoadSelectedEntireRoad"));
    View::animateWithDuration(kFadeSeconds, [this, right] {
      deselectAllButton_->setAlpha(1);
      deselectAllButton_->setCenter(right);
      // Select-all needs no move, since both other cases leave it in the right place.
      selectAllButton_->setAlpha(0);
    });
  } else {
    char caption[256];
    // The size limit cuts an overlong translation short and still ends the text with a null. Three
    // selected segments give the text followed by (3).
    std::snprintf(caption, sizeof caption, "%s (%d)", editor_text("RoadSelectedSegments").c_str(),
                  count.selected);
    captionLabel_->setText(caption);
    View::animateWithDuration(kFadeSeconds, [this, left, right] {
      deselectAllButton_->setAlpha(1);
      deselectAllButton_->setCenter(left);
      selectAllButton_->setAlpha(1);
      selectAllButton_->setCenter(right);
    });
  }
}

// Bridges and hills.

// The caption and the two buttons of the bridges and hills panels: the adding one right.
template <class Panel>
void add_pair(Panel& panel, const char* caption, const char* addIcon, void (Panel::*add)(),
              const char* removeIcon, void (Panel::*remove)()) {
  // Called from the panels' constructors. The caption ends at 135, left of the removing icon
  // centred at 150.
  const float s = panel.ips();
  panel.addCaption(rect_make(15 * s, 5 * s, 120 * s, 30 * s))->setText(caption);
  act_on_panel(*panel.addIconButton(addIcon, 180), add);
  act_on_panel(*panel.addIconButton(removeIcon, 150), remove);
}

EditorRoadBridgesMenu2::EditorRoadBridgesMenu2(EditorViewController& evc, const Rect& selectorFrame)
    : EditorBottomMenu(left_of_selector(selectorFrame, 200, evc.screenHeight()), evc) {
  add_pair(*this, "ROAD BRIDGES", "editorn_icon_road_bridge_add", &EditorRoadBridgesMenu2::addBridge,
           "editorn_icon_road_bridge_remove", &EditorRoadBridgesMenu2::removeBridge);
}

void EditorRoadBridgesMenu2::addBridge() { editor_add_bridge(); }

void EditorRoadBridgesMenu2::removeBridge() { editor_remove_bridge(); }

EditorRoadHillsMenu::EditorRoadHillsMenu(EditorViewController& evc, const Rect& selectorFrame)
    : EditorBottomMenu(left_of_selector(selectorFrame, 200, evc.screenHeight()), evc) {
  add_pair(*this, "ROAD ELEVATION", "editorn_icon_road_hill_up", &EditorRoadHillsMenu::hillUp,
           "editorn_icon_road_hill_down", &EditorRoadHillsMenu::hillDown);
}

void EditorRoadHillsMenu::hillUp() { editor_hill_up(); }

void EditorRoadHillsMenu::hillDown() { editor_hill_down(); }

// Road properties.

EditorRoadPropertiesMenu2::EditorRoadPropertiesMenu2(EditorViewController& evc, const Rect& selectorFrame)
    : EditorBottomMenu(left_of_selector(selectorFrame, 240, evc.screenHeight()), evc) {
  // The four icons are centred 35 points apart, from 115 to 220, which leaves 20 to the right edge
  // of the 240 wide panel.
  const float s = ips();
  addCaption(rect_make(15 * s, 5 * s, 90 * s, 30 * s))->setText("PROPERTIES");
  surfaceButton_ = addIconButton("editorn_icon_road_surface", 115);
  act_on_panel(*surfaceButton_, &EditorRoadPropertiesMenu2::showSurfacePicker);
  leftBorderButton_ = addIconButton("editorn_icon_border_left", 150);
  act_on_panel(*leftBorderButton_, &EditorRoadPropertiesMenu2::showLeftBorder);
  rightBorderButton_ = addIconButton("editorn_icon_border_right", 185);
  act_on_panel(*rightBorderButton_, &EditorRoadPropertiesMenu2::showRightBorder);
  widthButton_ = addIconButton("editorn_icon_road_width", 220);
  act_on_panel(*widthButton_, &EditorRoadPropertiesMenu2::showWidth);
}

std::shared_ptr<View> EditorRoadPropertiesMenu2::surfaceButton() { return surfaceButton_; }

void EditorRoadPropertiesMenu2::showSurfacePicker() {
  // The panel holds its pickers weakly, so before they are handed over or after their owner has
  // released them a tap does nothing.
  if (std::shared_ptr<EditorRoadTypePicker> picker = roadTypePicker()) picker->show();
}

void EditorRoadPropertiesMenu2::showLeftBorder() {
  if (std::shared_ptr<EditorRoadBordersPicker> picker = leftBorderPicker()) picker->show();
}

void EditorRoadPropertiesMenu2::showRightBorder() {
  if (std::shared_ptr<EditorRoadBordersPicker> picker = rightBorderPicker()) picker->show();
}

void EditorRoadPropertiesMenu2::showWidth() {
  if (std::shared_ptr<EditorRoadWidthPicker> picker = roadWidthPicker()) picker->show(currentWidth());
}

// With several selected segments the first one found decides: widths 6 and then 9 open the picker
// at 6.
int EditorRoadPropertiesMenu2::currentWidth() {
  for (const Road* road : editor_state.roads) {
    for (const RoadSegment& segment : road->segments) {
      if (segment.selected) return segment.width;
    }
  }
  // Both sizes are checked first, because the index of the last segment is the size minus one.
  if (editor_state.roads.size > 0 && editor_state.roads[0]->segments.size > 0) {
    const MicroVector<RoadSegment>& segments = editor_state.roads[0]->segments;
    return segments[segments.size - 1].width;
  }
  return RoadSegment{}.width;
}
