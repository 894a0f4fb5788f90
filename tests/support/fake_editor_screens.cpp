#include "tests/support/fake_editor_screens.h"

#include <algorithm>

namespace {

using Log = std::shared_ptr<EditorScreensLog>;

// Logs under the name given at construction, so one template serves several picker types. Base
// must be constructible from a Rect and have virtual cancel() and show() without arguments.
template <class Base>
class FakePicker : public Base {
 public:
  FakePicker(const Rect& frame, Log log, std::string name)
      : Base(frame), log_(std::move(log)), name_(std::move(name)) {}
  void cancel() override { log_->push_back(name_ + ".cancel()"); }
  void show() override { log_->push_back(name_ + ".show()"); }

 protected:
  Log log_;
  std::string name_;
};

// Adds the two calls that only border pickers have. A call setBorderSide(1) is logged as
// "bordersPicker.setBorderSide(1)", given the name the factory passes.
class FakeBordersPicker : public FakePicker<EditorRoadBordersPicker> {
 public:
  using FakePicker::FakePicker;
  void setLabel(const std::string& label) override { log_->push_back(name_ + ".setLabel(" + label + ")"); }
  void setBorderSide(int side) override {
    log_->push_back(name_ + ".setBorderSide(" + std::to_string(side) + ")");
  }
};

// Written out separately because this picker's show() takes the current width, while FakePicker
// overrides a show() without arguments.
class FakeWidthPicker : public EditorRoadWidthPicker {
 public:
  FakeWidthPicker(const Rect& frame, Log log) : EditorRoadWidthPicker(frame), log_(std::move(log)) {}
  void cancel() override { log_->push_back("roadWidthPicker.cancel()"); }
  void show(int width) override { log_->push_back("roadWidthPicker.show(" + std::to_string(width) + ")"); }

 private:
  Log log_;
};

class FakeContextHelp : public EditorContextHelpView {
 public:
  FakeContextHelp(const Rect& frame, Log log) : EditorContextHelpView(frame), log_(std::move(log)) {}
  void show() override { log_->push_back("contextHelp.show()"); }
  void hide() override { log_->push_back("contextHelp.hide()"); }
  // The mode is only logged, not remembered.
  void update(int mode) override { log_->push_back("contextHelp.update(" + std::to_string(mode) + ")"); }

 private:
  Log log_;
};

// Makes a fresh view on each call, so every button is a distinct object and a test can tell by
// pointer which one was used. The 40 by 40 frame gives it a size that is not empty.
std::shared_ptr<View> button() { return std::make_shared<View>(rect_make(0, 0, 40, 40)); }

// Holds the log and the owner's name for the menus below. They inherit it privately, so record()
// can be used inside a menu but is not part of what the editor sees.
class FakeMenu {
 public:
  FakeMenu(Log log, std::string name) : log_(std::move(log)), name_(std::move(name)) {}
  void record(const std::string& call) const { log_->push_back(name_ + "." + call); }

 private:
  Log log_;
  std::string name_;
};

class FakeMainMenu : public EditorMainMenu, FakeMenu {
 public:
  explicit FakeMainMenu(Log log) : FakeMenu(std::move(log), "mainMenu") {}
  void show() override { record("show()"); }
  void hide() override { record("hide()"); }
  std::shared_ptr<View> roadButton() override { return road_; }
  std::shared_ptr<View> sceneryButton() override { return scenery_; }
  std::shared_ptr<View> surfaceButton() override { return surface_; }
  std::shared_ptr<View> raceButton() override { return race_; }

 private:
  // The buttons are made once per menu and then returned again and again, so anything the editor
  // attaches to one is still there when a test asks for the same button.
  std::shared_ptr<View> road_ = button(), scenery_ = button(), surface_ = button(), race_ = button();
};

class FakeSubmenu : public EditorSubmenu, FakeMenu {
 public:
  explicit FakeSubmenu(Log log) : FakeMenu(std::move(log), "submenu") {}
  void show() override { record("show()"); }
  void hide() override { record("hide()"); }
  // The index is logged but nothing is switched: all the buttons below stay available whichever
  // submenu was asked for.
  void showSubmenu(int index) override { record("showSubmenu(" + std::to_string(index) + ")"); }
  std::shared_ptr<View> roadShapeButton() override { return shape_; }
  std::shared_ptr<View> roadPropertiesButton() override { return properties_; }
  std::shared_ptr<View> houseButton() override { return house_; }
  std::shared_ptr<View> objectButton() override { return object_; }
  std::shared_ptr<View> drawButton() override { return draw_; }
  std::shared_ptr<View> finishButton() override { return finish_; }
  std::shared_ptr<View> checkpointsButton() override { return checkpoints_; }

 private:
  std::shared_ptr<View> shape_ = button(), properties_ = button(), house_ = button(), object_ = button(),
                        draw_ = button(), finish_ = button(), checkpoints_ = button();
};

class FakeRightMenu : public EditorRightMenu, FakeMenu {
 public:
  explicit FakeRightMenu(Log log) : FakeMenu(std::move(log), "rightMenu") {}
  void show() override { record("show()"); }
  void hide() override { record("hide()"); }
  std::shared_ptr<View> testButton() override { return test_; }

 private:
  std::shared_ptr<View> test_ = button();
};

class FakePropertiesMenu : public EditorRoadPropertiesMenu, FakeMenu {
 public:
  explicit FakePropertiesMenu(Log log) : FakeMenu(std::move(log), "roadPropertiesMenu") {}
  void show() override { record("show()"); }
  void hide() override { record("hide()"); }
  // The four picker setters log only that a picker arrived. The pointer is dropped when the call
  // returns, so the caller must keep its own reference to the picker.
  void setRoadTypePicker(std::shared_ptr<EditorRoadTypePicker>) override { record("setRoadTypePicker()"); }
  void setLeftBorderPicker(std::shared_ptr<EditorRoadBordersPicker>) override {
    record("setLeftBorderPicker()");
  }
  void setRightBorderPicker(std::shared_ptr<EditorRoadBordersPicker>) override {
    record("setRightBorderPicker()");
  }
  void setRoadWidthPicker(std::shared_ptr<EditorRoadWidthPicker>) override { record("setRoadWidthPicker()"); }
  std::shared_ptr<View> surfaceButton() override { return surface_; }

 private:
  std::shared_ptr<View> surface_ = button();
};

class FakeSegmentSelector : public EditorRoadSegmentSelector, FakeMenu {
 public:
  explicit FakeSegmentSelector(Log log) : FakeMenu(std::move(log), "roadSegmentSelector") {}
  void update() override { record("update()"); }
};

}  // namespace

// Compares whole entries, arguments included. With "submenu.showSubmenu(1)" and
// "submenu.showSubmenu(2)" in the log, asking for the first gives 1, and asking for
// "submenu.showSubmenu" gives 0.
int editor_log_count(const EditorScreensLog& log, const std::string& entry) {
  return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

// Bundles the five menus behind the pointer in FakeEditorGUI, so the header needs no menu
// definitions. It stands outside the unnamed namespace because the header forward-declares it, and
// a class inside would be a different type.
class FakeEditorMenuButtons {
 public:
  explicit FakeEditorMenuButtons(const Log& log)
      : main(log), sub(log), right(log), properties(log), selector(log) {}
  FakeMainMenu main;
  FakeSubmenu sub;
  FakeRightMenu right;
  FakePropertiesMenu properties;
  FakeSegmentSelector selector;
};

FakeEditorGUI::FakeEditorGUI(std::shared_ptr<EditorScreensLog> log)
    : log_(std::move(log)), menus_(std::make_unique<FakeEditorMenuButtons>(log_)) {}
// Defined here, where FakeEditorMenuButtons is complete, because unique_ptr needs the full type to
// delete it.
FakeEditorGUI::~FakeEditorGUI() = default;
EditorMainMenu& FakeEditorGUI::mainMenu() { return menus_->main; }
EditorSubmenu& FakeEditorGUI::submenu() { return menus_->sub; }
EditorRightMenu& FakeEditorGUI::rightMenu() { return menus_->right; }
EditorRoadPropertiesMenu& FakeEditorGUI::roadPropertiesMenu() { return menus_->properties; }
EditorRoadSegmentSelector& FakeEditorGUI::roadSegmentSelector() { return menus_->selector; }
void FakeEditorGUI::setSurfacePicker(std::shared_ptr<EditorSurfacePicker> picker) {
  log_->push_back("gui.setSurfacePicker()");
  // Unlike the pickers given to the properties menu, this one is kept, so a test can reach it
  // through the public field.
  surfacePicker = std::move(picker);
}
void FakeEditorGUI::showGUI() { log_->push_back("gui.showGUI()"); }

void FakeEditorGUI::hideMapButton() { log_->push_back("gui.hideMapButton()"); }

void FakeEditorTutorial::setStep(int new_step) {
  // Any number is accepted, without checking it against getMaxStep(). Zero makes isActive() false.
  step = new_step;
  log_->push_back("tutorial.setStep(" + std::to_string(new_step) + ")");
}

std::unique_ptr<EditorGUI> FakeEditorScreens::makeGUI(EditorViewController&) {
  log->push_back("screens.makeGUI()");
  auto made = std::make_unique<FakeEditorGUI>(log);
  // The caller gets ownership and the test keeps only a plain pointer. It is valid as long as the
  // controller keeps the GUI, and a second makeGUI() call redirects it to the newer one.
  gui = made.get();
  return made;
}

std::shared_ptr<EditorRoadTypePicker> FakeEditorScreens::makeRoadTypePicker(const Rect& frame) {
  return std::make_shared<FakePicker<EditorRoadTypePicker>>(frame, log, "roadTypePicker");
}

std::shared_ptr<EditorRoadBordersPicker> FakeEditorScreens::makeRoadBordersPicker(const Rect& frame) {
  // Left and right pickers come from this same call and share one log name, so a test tells them
  // apart by the order of entries or by setBorderSide().
  return std::make_shared<FakeBordersPicker>(frame, log, "bordersPicker");
}

std::shared_ptr<EditorRoadWidthPicker> FakeEditorScreens::makeRoadWidthPicker(const Rect& frame) {
  return std::make_shared<FakeWidthPicker>(frame, log);
}

std::shared_ptr<EditorSurfacePicker> FakeEditorScreens::makeSurfacePicker(const Rect& frame) {
  return std::make_shared<FakePicker<EditorSurfacePicker>>(frame, log, "surfacePicker");
}

std::shared_ptr<EditorContextHelpView> FakeEditorScreens::makeContextHelp(const Rect& frame) {
  return std::make_shared<FakeContextHelp>(frame, log);
}

std::shared_ptr<View> FakeEditorScreens::makeInfoView(const std::string& message, double delay) {
  // std::to_string writes a double with six decimals, so a message "Saved" with a delay of 2.5 is
  // logged as "screens.makeInfoView(Saved, 2.500000)". Expected entries must be spelled that way.
  log->push_back("screens.makeInfoView(" + message + ", " + std::to_string(delay) + ")");
  return std::make_shared<View>();
}
