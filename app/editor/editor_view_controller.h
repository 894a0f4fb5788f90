#pragma once

#include <memory>
#include <string>

#include "app/editor/editor_panic_button.h"
#include "app/editor/editor_screens.h"
#include "app/editor/editor_track_saving.h"
#include "common/editor/editor_state.h"
#include "platform/foundation/json_fwd.h"
#include "ui/gl_view_controller.h"
#include "ui/touch.h"

class Button;
class GestureRecognizer;
class KeyValueStore;
class Touch;

// The editor's start types.
enum EditorStartType : int { kEditorStartBlank = 1, kEditorStartTemplate = 2, kEditorStartDatabase = 3 };

// The screen of one opening of the track editor: a GL view in which the editor engine (the one
// module-level EditorState) draws, the player's touches turned into the engine's editing calls, the
// editor screens' menus and pickers over it, and the engine's callbacks. The root controller
// (AppShell) creates it with the options of showEditorWithOptions and releases it with closeEditor;
// its destruction frees the engine state and then posts "editorDealloc". Main (GL) thread only; held
// by shared_ptr.
class EditorViewController : public GLViewController, public EditorDelegate, public EditorPickerDelegate {
 public:
  // options: "start_type" (2 template, 3 database, else blank), "template_id", "width", "height",
  // "theme" (blank and template), "id" (database); other keys are ignored. The screens make the GUI;
  // settings is the store the editor's options are read from.
  EditorViewController(const Json& options, std::shared_ptr<EditorScreens> screens, KeyValueStore& settings);
  ~EditorViewController() override;

  // View life cycle.
  void viewDidLoad() override;
  void update() override;
  void drawInRect(GLView& view, const Rect& rect) override;
  void didReceiveMemoryWarning();
  // Landscape only: interface orientations 3 and 4.
  static bool shouldAutorotateToInterfaceOrientation(int orientation);

  // Touch input, in points of the GL view (origin top left).
  virtual void handleSingleTap(GestureRecognizer& recognizer);
  virtual void handleDoubleTap(GestureRecognizer& recognizer);
  virtual void handlePan(GestureRecognizer& recognizer);
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  // The desktop's two-finger gesture: the wheel zooms about the middle of the view, a right-button
  // drag pans. Either counts as the tutorial's two-finger action.
  void twoFingerMove(Point previous_a, Point previous_b, Point a, Point b);

  // Set-up.
  void createGui();
  Json loadTrackFromDatabase();
  Json loadDefaultTrack();

  // EditorDelegate.
  void editorModeDidChange() override;
  void didChangeSegmentSelection() override;
  void editorDidChangeTrack() override;
  void editorPrepareCompleted() override { didPreload_ = true; }
  void minimapDidHide() override;
  void didMoveFromVisibleArea() override;
  void didReturnToVisibleArea() override;
  // The refused road's message, over the editor as the saved message is.
  void editorDidRefuseRoad() override;

  // EditorPickerDelegate.
  void roadTypePickerDidShow() override;
  void roadPickerDidSelectRoadType(const std::string& name) override;
  void roadWidthPickerDidShow() override;
  void roadPickerDidSelectRoadWidth(int width) override;
  void roadBordersPickerDidShow(View& picker) override;
  void roadPickerDidSelectBorder(const std::string& name, int side) override;
  void surfacePickerDidShow(View& picker) override;
  void surfacePickerDidSelectSurface(const std::string& name) override;
  void surfacePickerDidSelectGroundSurface(const std::string& name) override;
  void objectsPickerDidSelectObject(const std::string& name) override;
  void optionsMenuDidHide() override;

  // Right-menu actions.
  virtual void topMenuSelectedHelpVisible(bool visible);
  virtual void topMenuSelectedQuitButton();
  virtual void topMenuSelectedSaveButton();
  virtual void topMenuSelectedRestoreButton();
  virtual void topMenuSelectedTestButton();

  // The modal cover behind an open picker.
  void showModalOverlay(float alpha);
  void hideModalOverlay();
  void modalOverlayTap();

  void alertConfirmed() {}
  void alertDismissed() {}

  // Saving, the test race, leaving and the way back to the track (editor_view_controller_saving.cpp).
  // saveTrack answers whether the track was stored.
  bool saveTrack(bool showMessage);
  void quitEditorFunction();
  void optionsMenuTestRace();
  void returnViewToVisibleArea();
  // Null until the camera first left the track area.
  std::shared_ptr<Button> panicButton() const;

  // What the menus reach.
  const std::shared_ptr<View>& guiView() const { return guiView_; }
  void setGuiView(std::shared_ptr<View> view) { guiView_ = std::move(view); }
  const std::shared_ptr<EditorContextHelpView>& contextHelp() const { return contextHelp_; }
  void setContextHelp(std::shared_ptr<EditorContextHelpView> help) { contextHelp_ = std::move(help); }
  EditorGUI* gui() const { return gui_.get(); }

  // State seen by the saving code and by tests.
  int startType() const { return start_type_; }
  int trackDatabaseId() const { return track_database_id_; }
  const Json& track() const { return *track_; }
  const Json& trackDict() const { return *trackDict_; }
  const std::string& originalData() const { return original_data_; }
  bool isPreloaded() const { return isPreloaded_; }
  const std::shared_ptr<Button>& modalOverlayView() const { return modalOverlayView_; }
  const std::shared_ptr<View>& displayedOverlay() const { return displayedOverlay_; }
  const std::shared_ptr<View>& gestureView() const { return gestureView_; }
  // The screen size in points, read from the root controller when the view loads.
  int screenWidth() const { return w_; }
  int screenHeight() const { return h_; }
  // Whether the editor tutorial runs now.
  static bool tutorialActive();
  // The store the editor's options live in.
  KeyValueStore& settings() const { return settings_; }

 private:
  std::shared_ptr<EditorViewController> self();
  // Gives the engine this view's size and scale: the window's frame loop sets the renderer's viewport
  // to the window between the editor's frames, and the engine sizes its camera from it.
  void useViewForEngine();
  // The first update found no track to open: an error alert and the way out.
  void startFailed();
  void addGestureRecognizers();
  // The tutorial rows of two fingers (lifted, or the desktop's wheel or right-drag), a single tap
  // (whether it placed a checkpoint), an ended pan, a segment-selection change, a chosen road type
  // and a chosen surface.
  void tutorialAfterTwoFingers();
  void tutorialAfterSingleTap(bool placedCheckpoint);
  void tutorialAfterPanEnded();
  void tutorialAfterSelectionChange();
  void tutorialAfterRoadType();
  void tutorialAfterSurface();

  // Options.
  int start_type_ = kEditorStartBlank;
  int start_template_ = 0;
  int start_xunits_ = 0;
  int start_yunits_ = 0;
  std::string start_theme_;
  int track_database_id_ = -1;

  std::shared_ptr<EditorScreens> screens_;
  KeyValueStore& settings_;
  int w_ = 0;
  int h_ = 0;

  // {"track_data": document} being edited, the database row as loaded or last inserted, and the
  // document's text as loaded (the save compares against it).
  std::unique_ptr<Json> track_;
  std::unique_ptr<Json> trackDict_;
  std::string original_data_;

  bool didUpdate_ = false;
  bool didPreload_ = false;
  bool isPreloaded_ = false;

  std::unique_ptr<EditorGUI> gui_;
  std::shared_ptr<View> guiView_;
  std::shared_ptr<View> gestureView_;
  std::shared_ptr<Button> modalOverlayView_;
  std::shared_ptr<EditorRoadTypePicker> roadTypePicker_;
  std::shared_ptr<EditorRoadBordersPicker> roadLeftBorderPicker_;
  std::shared_ptr<EditorRoadBordersPicker> roadRightBorderPicker_;
  std::shared_ptr<EditorRoadWidthPicker> roadWidthPicker_;
  std::shared_ptr<EditorSurfacePicker> surfacePicker_;
  std::shared_ptr<View> displayedOverlay_;
  std::shared_ptr<EditorContextHelpView> contextHelp_;
  // Made at the first save from the opening's row id, row and text.
  EditorTrackSaving& saving();
  std::unique_ptr<EditorSavingHost> savingHost_;
  std::unique_ptr<EditorTrackSaving> saving_;
  // Made when the camera first leaves the track area.
  std::unique_ptr<EditorPanicButton> panicButton_;
};
