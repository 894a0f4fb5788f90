#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/editor/location_picker_view.h"
#include "app/editor/track_type_alert.h"
#include "app/toolkit/preview_view.h"
#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_screen.h"
#include "platform/foundation/json_fwd.h"
#include "ui/text_field.h"

class ImageView;
class Label;
class TDBlurredButton;
class TDPaddedLabel;
class TDZoomingButton;
class UIImage;

// A field of the detail screen: its stretched background picture under a text inset 10 points from
// the left.
class EDSTextField : public TextField {
 public:
  explicit EDSTextField(const Rect& frame, std::shared_ptr<UIImage> background);

  Rect textRectForBounds(const Rect& bounds) const override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  std::shared_ptr<UIImage> background_;
};

// The detail screen of one of the player's own tracks under construction (screen id 21): the title
// to edit, the location and type to pick, the length with the ground surfaces' shares, the outline
// of its roads, and BUILD, TEST, PUBLISH and delete in a bar sliding up from the bottom. Every change
// is written to the track's row of the local store at once; the row is read again at each show, and
// a row that has gone sends the player back to the own-track browser. Reaches the root controller
// through the AppShell. Main thread only.
class EditorDetailScreen : public TDScreen,
                           public PreviewViewDelegate,
                           private TextFieldDelegate,
                           private LocationPickerViewDelegate,
                           private TrackTypeAlertDelegate,
                           private TDAlertDelegate {
 public:
  static constexpr int kScreenId = 21;
  static constexpr int kActionDelete = 956;
  static constexpr int kTitleMaxLength = 40;
  static constexpr const char* kUntitled = "Untitled track";
  static constexpr const char* kNoLocation = "Tap to set location";

  // `track` is the own-track browser's entry of the track (its "id" and "theme" are read).
  explicit EditorDetailScreen(const Json& track);
  ~EditorDetailScreen() override;

  // Reads the row again and refreshes every field.
  void show() override;
  // Each drawing pass of the preview: the data label becomes the length and the pass's shares.
  void previewViewAddMaterials(const std::vector<std::string>& materials) override;

  // The buttons' actions.
  void edit();
  void testRace();
  void publish();
  void deleteTrack();
  void showTypeAlert();
  // Opens the location picker at the row's point (none stored: where the picker was last left),
  // unless one is open already.
  void showLocationPicker();

  const Json& trackInfo() const { return *trackInfo_; }
  const std::shared_ptr<EDSTextField>& titleInput() const { return titleInput_; }
  const std::shared_ptr<EDSTextField>& locationInput() const { return locationInput_; }
  const std::shared_ptr<EDSTextField>& typeInput() const { return typeInput_; }
  const std::shared_ptr<TDPaddedLabel>& dataLabel() const { return dataLabel_; }
  const std::vector<std::shared_ptr<Label>>& captions() const { return captions_; }
  const std::shared_ptr<ImageView>& background() const { return background_; }
  const std::shared_ptr<PreviewView>& previewView() const { return previewView_; }
  const std::shared_ptr<View>& toolbar() const { return toolbar_; }
  const std::shared_ptr<TDZoomingButton>& editButton() const { return editButton_; }
  const std::shared_ptr<TDBlurredButton>& testRaceButton() const { return testRaceButton_; }
  const std::shared_ptr<TDBlurredButton>& publishButton() const { return publishButton_; }
  const std::shared_ptr<TDBlurredButton>& trashButton() const { return trashButton_; }
  const std::shared_ptr<TrackTypeAlert>& typeAlert() const { return typeAlert_; }
  // The open location picker, if any.
  std::shared_ptr<LocationPickerView> locationPicker() const;
  int alertAction() const { return alertAction_; }

 private:
  bool textFieldShouldBeginEditing(TextField& field) override;
  void textFieldDidBeginEditing(TextField& field) override;
  bool textFieldShouldReturn(TextField& field) override;
  void textFieldDidEndEditing(TextField& field) override;
  void locationPickerDidChooseLocationAtLatitude(float latitude, float longitude, const std::string& country,
                                                 const std::string& city) override;
  void trackTypeAlertDidSelectType(int type) override;
  void alertConfirmed(TDAlert& alert) override;
  void alertDismissed(TDAlert& alert) override;

  void buildCaptions();
  void buildFields();
  void buildPreview();
  void buildToolbar();
  std::shared_ptr<EDSTextField> makeField(const Rect& frame, const UIFont& font);
  std::shared_ptr<TDBlurredButton> makeToolbarButton(const Rect& frame, const std::string& title,
                                                     void (EditorDetailScreen::*action)());
  // The row read again (with the document's roads and theme); false when it is gone.
  bool reloadRow();
  // Writes the values to the row; on success the row is read again.
  bool write(const Json& values);
  int trackId() const;
  void updateLocation();
  void updateType();
  void updatePreview();

  std::unique_ptr<Json> trackInfo_;
  float ips_ = 1;
  // "2.3km", the first line of the data label, to which each drawing pass adds its shares.
  std::string lengthText_;
  std::shared_ptr<ImageView> background_;
  std::vector<std::shared_ptr<Label>> captions_;
  std::shared_ptr<EDSTextField> titleInput_;
  std::shared_ptr<EDSTextField> locationInput_;
  std::shared_ptr<EDSTextField> typeInput_;
  std::shared_ptr<TDPaddedLabel> dataLabel_;
  std::shared_ptr<PreviewView> previewView_;
  std::shared_ptr<View> toolbar_;
  std::shared_ptr<TDZoomingButton> editButton_;
  std::shared_ptr<TDBlurredButton> testRaceButton_;
  std::shared_ptr<TDBlurredButton> publishButton_;
  std::shared_ptr<TDBlurredButton> trashButton_;
  std::shared_ptr<TrackTypeAlert> typeAlert_;
  // The root controller's alert layer owns the picker; it removes itself when closed.
  std::weak_ptr<LocationPickerView> locationPicker_;
  int alertAction_ = 0;
  // The fields', alerts' and preview's weak links to this screen die with this token.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
