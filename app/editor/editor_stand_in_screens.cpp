/*
 * Implements the editor's screen interfaces with almost no interface of its own: menu calls do
 * nothing and button getters return null, while the help strip and the timed info message do draw
 * text. The factory methods hand out a new object on each call and keep none, so the caller's
 * pointer decides how long it lives. The controller's mode number reaches the screen through the
 * help strip's update, which looks up its name and puts the key list below it.
 */
#include "app/editor/editor_stand_in_screens.h"

#include <string>

#include "ui/label.h"
#include "ui/ui_run_loop.h"

namespace {

constexpr float kHelpFontSize = 11;
constexpr const char* kKeys =
    "1 shape  2 properties  3 objects  4 edges  5 bridges/hills  6 start  7 finish  8 checkpoints  9 forest  "
    "0 ground  R draw  M minimap  A/D select all/none  O object  Z undo  Esc save and leave";

template <class Base>
class StandInPicker : public Base {
 public:
  using Base::Base;
  void cancel() override {}
};

class StandInBordersPicker : public StandInPicker<EditorRoadBordersPicker> {
 public:
  using StandInPicker::StandInPicker;
  void setLabel(const std::string&) override {}
  void setBorderSide(int) override {}
};

// One object plays all five roles. EditorMenu is not a virtual base, so four copies of it sit
// inside, and the single show and hide override them all; likewise one surfaceButton serves both
// the main menu and the road properties menu. Converting this class straight to EditorMenu would
// be ambiguous.
class StandInMenu : public EditorMainMenu,
                    public EditorSubmenu,
                    public EditorRightMenu,
                    public EditorRoadPropertiesMenu,
                    public EditorRoadSegmentSelector {
 public:
  void show() override {}
  void hide() override {}
  void update() override {}
  void showSubmenu(int) override {}
  void setRoadTypePicker(std::shared_ptr<EditorRoadTypePicker>) override {}
  void setLeftBorderPicker(std::shared_ptr<EditorRoadBordersPicker>) override {}
  void setRightBorderPicker(std::shared_ptr<EditorRoadBordersPicker>) override {}
  void setRoadWidthPicker(std::shared_ptr<EditorRoadWidthPicker>) override {}
  // No buttons: the tutorial's highlights fall on nothing.
  std::shared_ptr<View> roadButton() override { return nullptr; }
  std::shared_ptr<View> sceneryButton() override { return nullptr; }
  std::shared_ptr<View> surfaceButton() override { return nullptr; }
  std::shared_ptr<View> raceButton() override { return nullptr; }
  std::shared_ptr<View> roadShapeButton() override { return nullptr; }
  std::shared_ptr<View> roadPropertiesButton() override { return nullptr; }
  std::shared_ptr<View> houseButton() override { return nullptr; }
  std::shared_ptr<View> objectButton() override { return nullptr; }
  std::shared_ptr<View> drawButton() override { return nullptr; }
  std::shared_ptr<View> finishButton() override { return nullptr; }
  std::shared_ptr<View> checkpointsButton() override { return nullptr; }
  std::shared_ptr<View> testButton() override { return nullptr; }
};

// Every getter returns the same menu_ seen through a different base, so the references last only
// as long as this object.
class StandInGUI : public EditorGUI {
 public:
  EditorMainMenu& mainMenu() override { return menu_; }
  EditorSubmenu& submenu() override { return menu_; }
  EditorRightMenu& rightMenu() override { return menu_; }
  EditorRoadPropertiesMenu& roadPropertiesMenu() override { return menu_; }
  EditorRoadSegmentSelector& roadSegmentSelector() override { return menu_; }
  void setSurfacePicker(std::shared_ptr<EditorSurfacePicker>) override {}
  void showGUI() override {}

 private:
  StandInMenu menu_;
};

// The strip's label must be its first subview: the cast is unchecked, and front() needs a list
// that isn't empty.
Label& help_label(View& strip) { return static_cast<Label&>(*strip.subviews().front()); }

// A strip at the top of the screen: the mode, then the keys.
class StandInHelp : public EditorContextHelpView {
 public:
  // The frame passed in is the hidden position, and its y is kept for hide; a strip made at y =
  // -40 shows at 0 and goes back to -40.
  explicit StandInHelp(const Rect& frame) : EditorContextHelpView(frame), hidden_y_(frame.origin.y) {
    setBackgroundColor(Color::rgba(0, 0, 0, 0.6f));
    auto label = std::make_shared<Label>(rect_make(6, 0, frame.size.width - 12, frame.size.height));
    label->setFont(UIFont::fontWithName("EtelkaText", kHelpFontSize));
    label->setTextColor(Color::white(1, 1));
    label->setNumberOfLines(3);
    addSubview(label);
    // Must follow addSubview, because update finds the label through the subviews.
    update(0);
  }
  void show() override { moveTo(0); }
  void hide() override { moveTo(hidden_y_); }
  void update(int mode) override {
    help_label(*this).setText(std::string(editor_stand_in_mode_name(mode)) + "\n" + kKeys);
  }

 private:
  void moveTo(float y) {
    Rect f = frame();
    f.origin.y = y;
    setFrame(f);
  }
  float hidden_y_;
};

}  // namespace

// The mode is the index into the names, so their order must match the mode numbers: 0 gives "Road
// shape", 9 "Forest", 14 "Tutorial". Outside 0 to 14 the result is an empty string, not null,
// since update builds a std::string from it.
const char* editor_stand_in_mode_name(int mode) {
  static const char* const kNames[] = {
      "Road shape",       "Road properties", "Objects",   "Road edges",
      "Create straight",  "Remove straight", "Start",     "Checkpoints",
      "Finish",           "Forest",          "Draw road", "Bridges and hills",
      "Minimap segments", "Ground",          "Tutorial"};
  return mode >= 0 && mode < static_cast<int>(std::size(kNames)) ? kNames[mode] : "";
}

std::unique_ptr<EditorGUI> EditorStandInScreens::makeGUI(EditorViewController&) {
  return std::make_unique<StandInGUI>();
}

std::shared_ptr<EditorRoadTypePicker> EditorStandInScreens::makeRoadTypePicker(const Rect& frame) {
  return std::make_shared<StandInPicker<EditorRoadTypePicker>>(frame);
}

std::shared_ptr<EditorRoadBordersPicker> EditorStandInScreens::makeRoadBordersPicker(const Rect& frame) {
  return std::make_shared<StandInBordersPicker>(frame);
}

std::shared_ptr<EditorRoadWidthPicker> EditorStandInScreens::makeRoadWidthPicker(const Rect& frame) {
  return std::make_shared<StandInPicker<EditorRoadWidthPicker>>(frame);
}

std::shared_ptr<EditorSurfacePicker> EditorStandInScreens::makeSurfacePicker(const Rect& frame) {
  return std::make_shared<StandInPicker<EditorSurfacePicker>>(frame);
}

std::shared_ptr<EditorContextHelpView> EditorStandInScreens::makeContextHelp(const Rect& frame) {
  return std::make_shared<StandInHelp>(frame);
}

// The delay counts from this call, not from when the caller adds the view to a superview.
std::shared_ptr<View> EditorStandInScreens::makeInfoView(const std::string& message, double delay) {
  auto label = std::make_shared<Label>(rect_make(0, 0, 300, 30));
  label->setText(message);
  label->setTextColor(Color::white(1, 1));
  label->setBackgroundColor(Color::rgba(0, 0, 0, 0.6f));
  // The timer holds the label weakly, so a message dropped early is freed at once and the callback
  // then does nothing. While it runs, the locked pointer keeps the label alive even if the
  // superview held the last reference.
  std::weak_ptr<Label> weak = label;
  ui_run_loop().after(delay, weak, [weak] {
    if (auto shown = weak.lock()) shown->removeFromSuperview();
  });
  return label;
}
