/*
 * Declares the editor doubles and the log they share. A test creates FakeEditorScreens, passes it
 * to the code under test, and then reads `log` and, once makeGUI() has run, `gui`. The tutorial is
 * built separately, so it must be given the same log if its entries are to fall in sequence with
 * the others.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/editor/editor_screens.h"

// Editor screens that write every call into one shared log as "owner.call(arguments)", in order, so a
// test sees what the editor view controller asked of its menus, pickers, help strip and tutorial.
using EditorScreensLog = std::vector<std::string>;

// How many entries of the log equal `entry`.
int editor_log_count(const EditorScreensLog& log, const std::string& entry);

// Only declared here; the menus behind it are defined with the implementation.
class FakeEditorMenuButtons;

class FakeEditorGUI : public EditorGUI {
 public:
  explicit FakeEditorGUI(std::shared_ptr<EditorScreensLog> log);
  ~FakeEditorGUI() override;
  EditorMainMenu& mainMenu() override;
  EditorSubmenu& submenu() override;
  EditorRightMenu& rightMenu() override;
  EditorRoadPropertiesMenu& roadPropertiesMenu() override;
  EditorRoadSegmentSelector& roadSegmentSelector() override;
  void setSurfacePicker(std::shared_ptr<EditorSurfacePicker> picker) override;
  void showGUI() override;
  void hideMapButton() override;

  // The last picker passed to setSurfacePicker(), null until then.
  std::shared_ptr<EditorSurfacePicker> surfacePicker;

 private:
  std::shared_ptr<EditorScreensLog> log_;
  std::unique_ptr<FakeEditorMenuButtons> menus_;
};

class FakeEditorTutorial : public EditorTutorial {
 public:
  explicit FakeEditorTutorial(std::shared_ptr<EditorScreensLog> log) : log_(std::move(log)) {}
  // Activity follows from `step` alone. startTutorial() and quitTutorial() only log, so neither
  // makes the tutorial active or inactive; setStep(), endTutorial() or a direct write to `step`
  // does.
  bool isActive() override { return step != 0; }
  int getStep() override { return step; }
  int getMaxStep() override { return 32; }
  void setStep(int new_step) override;
  void startTutorial() override { log_->push_back("tutorial.startTutorial()"); }
  void showView() override { log_->push_back("tutorial.showView()"); }
  void showViewOver(const Rect&) override { log_->push_back("tutorial.showViewOver()"); }
  void hideView() override { log_->push_back("tutorial.hideView()"); }
  void quitTutorial() override { log_->push_back("tutorial.quitTutorial()"); }
  void endTutorial() override {
    // Back to zero, so isActive() is false from here on.
    step = 0;
    log_->push_back("tutorial.endTutorial()");
  }

  // Public so that a test can start in the middle of the tutorial without leaving a setStep entry
  // in the log.
  int step = 0;

 private:
  std::shared_ptr<EditorScreensLog> log_;
};

class FakeEditorScreens : public EditorScreens {
 public:
  FakeEditorScreens() : log(std::make_shared<EditorScreensLog>()) {}
  std::unique_ptr<EditorGUI> makeGUI(EditorViewController& parent) override;
  std::shared_ptr<EditorRoadTypePicker> makeRoadTypePicker(const Rect& frame) override;
  std::shared_ptr<EditorRoadBordersPicker> makeRoadBordersPicker(const Rect& frame) override;
  std::shared_ptr<EditorRoadWidthPicker> makeRoadWidthPicker(const Rect& frame) override;
  std::shared_ptr<EditorSurfacePicker> makeSurfacePicker(const Rect& frame) override;
  std::shared_ptr<EditorContextHelpView> makeContextHelp(const Rect& frame) override;
  std::shared_ptr<View> makeInfoView(const std::string& message, double delay) override;

  // Shared with the objects made here, so it outlives this factory for as long as one of them
  // exists.
  std::shared_ptr<EditorScreensLog> log;
  // The GUI of the last opening (owned by its controller).
  FakeEditorGUI* gui = nullptr;
};
