// The editor screen's saving, test race, leaving and panic button, on the opening's row.
#include "app/editor/editor_view_controller.h"
#include "app/player/database.h"
#include "platform/base/json.h"

namespace {

// The editor screen as saving sees it: the tutorial, and the info message on the GUI view.
class ControllerSavingHost : public EditorSavingHost {
 public:
  // The controller owns the host.
  ControllerSavingHost(const EditorViewController& controller, std::shared_ptr<EditorScreens> screens)
      : controller_(controller), screens_(std::move(screens)) {}

  bool tutorialActive() override { return EditorViewController::tutorialActive(); }
  void hideTutorialView() override {
    if (std::shared_ptr<EditorTutorial> tutorial = EditorTutorial::sharedInstance()) tutorial->hideView();
  }
  void showInfoMessage(const std::string& message, double delay) override {
    const std::shared_ptr<View>& guiView = controller_.guiView();
    if (guiView && screens_) guiView->addSubview(screens_->makeInfoView(message, delay));
  }

 private:
  const EditorViewController& controller_;
  std::shared_ptr<EditorScreens> screens_;
};

}  // namespace

EditorTrackSaving& EditorViewController::saving() {
  if (!saving_) {
    savingHost_ = std::make_unique<ControllerSavingHost>(*this, screens_);
    saving_ = std::make_unique<EditorTrackSaving>(*savingHost_, Database::sharedDatabase());
    saving_->trackOpened(track_database_id_, *trackDict_, original_data_);
    // The row a first save made is the screen's row from then on.
    saving_->setInsertedHandler([this] {
      track_database_id_ = saving_->track_database_id();
      *trackDict_ = saving_->trackDict();
    });
  }
  return *saving_;
}

bool EditorViewController::saveTrack(bool showMessage) { return saving().saveTrack(showMessage); }

void EditorViewController::quitEditorFunction() { saving().quitEditorFunction(); }

void EditorViewController::optionsMenuTestRace() { saving().optionsMenuTestRace(); }

void EditorViewController::didMoveFromVisibleArea() {
  if (!panicButton_) panicButton_ = std::make_unique<EditorPanicButton>(guiView_);
  panicButton_->didMoveFromVisibleArea();
}

void EditorViewController::didReturnToVisibleArea() {
  if (panicButton_) panicButton_->didReturnToVisibleArea();
}

void EditorViewController::returnViewToVisibleArea() {
  if (panicButton_) panicButton_->returnViewToVisibleArea();
}

std::shared_ptr<Button> EditorViewController::panicButton() const {
  return panicButton_ ? panicButton_->panicButton() : nullptr;
}
