#pragma once

#include <memory>
#include <string>

#include "ui/geometry.h"
#include "ui/view.h"

class EditorViewController;

// The editor screens' side of the editor view controller: the menus, pickers, context help, info
// message and tutorial that sit over the editor's GL view. The controller only reaches them through
// these interfaces; the screens implement them and report back through EditorPickerDelegate and
// the controller's own operations. Main thread only.

// What the pickers and the options menu report to the editor view controller.
class EditorPickerDelegate {
 public:
  virtual ~EditorPickerDelegate() = default;
  virtual void roadTypePickerDidShow() = 0;
  virtual void roadPickerDidSelectRoadType(const std::string& name) = 0;
  virtual void roadWidthPickerDidShow() = 0;
  virtual void roadPickerDidSelectRoadWidth(int width) = 0;
  virtual void roadBordersPickerDidShow(View& picker) = 0;
  // side 0 is the left border, 1 the right one.
  virtual void roadPickerDidSelectBorder(const std::string& name, int side) = 0;
  virtual void surfacePickerDidShow(View& picker) = 0;
  virtual void surfacePickerDidSelectSurface(const std::string& name) = 0;
  virtual void surfacePickerDidSelectGroundSurface(const std::string& name) = 0;
  virtual void objectsPickerDidSelectObject(const std::string& name) = 0;
  virtual void optionsMenuDidHide() = 0;
};

// A modal picker: a view that slides in over the editor's cover and reports a choice, or nothing
// when cancelled.
class EditorPicker : public View {
 public:
  using View::View;
  void setDelegate(std::weak_ptr<EditorPickerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<EditorPickerDelegate> delegate() const { return delegate_.lock(); }
  // Closes the picker without a choice.
  virtual void cancel() = 0;

 private:
  std::weak_ptr<EditorPickerDelegate> delegate_;
};

class EditorRoadTypePicker : public EditorPicker {
 public:
  using EditorPicker::EditorPicker;
  // Slides up with no option marked.
  virtual void show() = 0;
};

class EditorRoadBordersPicker : public EditorPicker {
 public:
  using EditorPicker::EditorPicker;
  // Slides up with this side's last choice marked.
  virtual void show() = 0;
  // The caption's string-table key.
  virtual void setLabel(const std::string& label) = 0;
  // 0 left, 1 right.
  virtual void setBorderSide(int side) = 0;
};

class EditorRoadWidthPicker : public EditorPicker {
 public:
  using EditorPicker::EditorPicker;
  // Slides up showing the width in metres.
  virtual void show(int width) = 0;
};

class EditorSurfacePicker : public EditorPicker {
 public:
  using EditorPicker::EditorPicker;
  // Slides up with no option marked.
  virtual void show() = 0;
};

// The strip that explains the current editor mode.
class EditorContextHelpView : public View {
 public:
  using View::View;
  virtual void show() = 0;
  virtual void hide() = 0;
  // Shows the help text of the editor mode.
  virtual void update(int mode) = 0;
};

class EditorMenu {
 public:
  virtual ~EditorMenu() = default;
  virtual void show() = 0;
  virtual void hide() = 0;
};

class EditorMainMenu : public EditorMenu {
 public:
  virtual std::shared_ptr<View> roadButton() = 0;
  virtual std::shared_ptr<View> sceneryButton() = 0;
  virtual std::shared_ptr<View> surfaceButton() = 0;
  virtual std::shared_ptr<View> raceButton() = 0;
};

class EditorSubmenu : public EditorMenu {
 public:
  virtual void showSubmenu(int index) = 0;
  virtual std::shared_ptr<View> roadShapeButton() = 0;
  virtual std::shared_ptr<View> roadPropertiesButton() = 0;
  virtual std::shared_ptr<View> houseButton() = 0;
  virtual std::shared_ptr<View> objectButton() = 0;
  virtual std::shared_ptr<View> drawButton() = 0;
  virtual std::shared_ptr<View> finishButton() = 0;
  virtual std::shared_ptr<View> checkpointsButton() = 0;
};

class EditorRightMenu : public EditorMenu {
 public:
  virtual std::shared_ptr<View> testButton() = 0;
};

class EditorRoadPropertiesMenu : public EditorMenu {
 public:
  virtual void setRoadTypePicker(std::shared_ptr<EditorRoadTypePicker> picker) = 0;
  virtual void setLeftBorderPicker(std::shared_ptr<EditorRoadBordersPicker> picker) = 0;
  virtual void setRightBorderPicker(std::shared_ptr<EditorRoadBordersPicker> picker) = 0;
  virtual void setRoadWidthPicker(std::shared_ptr<EditorRoadWidthPicker> picker) = 0;
  virtual std::shared_ptr<View> surfaceButton() = 0;
};

class EditorRoadSegmentSelector {
 public:
  virtual ~EditorRoadSegmentSelector() = default;
  // Shows the current segment selection again.
  virtual void update() = 0;
};

// Owner of every editor menu, built on the editor's GUI view.
class EditorGUI {
 public:
  virtual ~EditorGUI() = default;
  virtual EditorMainMenu& mainMenu() = 0;
  virtual EditorSubmenu& submenu() = 0;
  virtual EditorRightMenu& rightMenu() = 0;
  virtual EditorRoadPropertiesMenu& roadPropertiesMenu() = 0;
  virtual EditorRoadSegmentSelector& roadSegmentSelector() = 0;
  virtual void setSurfacePicker(std::shared_ptr<EditorSurfacePicker> picker) = 0;
  // Shows the menus again after the minimap was hidden.
  virtual void showGUI() = 0;
  // Hides the minimap button (the tutorial keeps the overview shut).
  virtual void hideMapButton() = 0;
  // Shows the track's own settings again after the track changed under the menus (an undo).
  virtual void trackDidChange() {}
};

// The track-building tutorial: one for the run; active while its step is not 0.
class EditorTutorial {
 public:
  virtual ~EditorTutorial() = default;
  // The registered tutorial, or null when none is (then no tutorial runs).
  static std::shared_ptr<EditorTutorial> sharedInstance();
  static void setSharedInstance(std::shared_ptr<EditorTutorial> tutorial);

  virtual bool isActive() = 0;
  virtual int getStep() = 0;
  // The step shown as the total (32).
  virtual int getMaxStep() = 0;
  // Moves to a step and shows it on the bubble, when there is one.
  virtual void setStep(int step) = 0;
  // Starts at step 1 with the bubble shown; a tutorial that runs keeps its step.
  virtual void startTutorial() = 0;
  // Shows the bubble (made the first time) or hides it where it is.
  virtual void showView() = 0;
  // Shows the bubble, at the test race's steps over the middle of the area of the screen (the
  // test race's road outline, so that it covers neither its caption and title nor START NOW and the
  // record).
  virtual void showViewOver(const Rect& area) = 0;
  virtual void hideView() = 0;
  // Asks the player whether to quit (the root controller's alert 972, whose YES ends the tutorial).
  virtual void quitTutorial() = 0;
  // Ends the tutorial at once (step 0), closes the editor when it is the active screen and fades
  // the tutorial's bubble out.
  virtual void endTutorial() = 0;
};

// Makes the editor screens for one opening of the editor.
class EditorScreens {
 public:
  virtual ~EditorScreens() = default;
  // The menus of the editor, built on parent's guiView.
  virtual std::unique_ptr<EditorGUI> makeGUI(EditorViewController& parent) = 0;
  virtual std::shared_ptr<EditorRoadTypePicker> makeRoadTypePicker(const Rect& frame) = 0;
  virtual std::shared_ptr<EditorRoadBordersPicker> makeRoadBordersPicker(const Rect& frame) = 0;
  virtual std::shared_ptr<EditorRoadWidthPicker> makeRoadWidthPicker(const Rect& frame) = 0;
  virtual std::shared_ptr<EditorSurfacePicker> makeSurfacePicker(const Rect& frame) = 0;
  virtual std::shared_ptr<EditorContextHelpView> makeContextHelp(const Rect& frame) = 0;
  // A message that shows and goes away by itself after `delay` seconds.
  virtual std::shared_ptr<View> makeInfoView(const std::string& message, double delay) = 0;
};
