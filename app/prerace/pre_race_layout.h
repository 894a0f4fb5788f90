#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/toolkit/preview_view.h"
#include "platform/foundation/json_fwd.h"
#include "ui/view.h"

class ImageView;
class NotificationCenter;
class Label;
class TDZoomingButton;

// The frame every pre-race view of the race screen shares: the event caption, the stage number and
// the large stage caption at the top left; below them two half-width panels, black at 0.6, that turn
// in with a perspective: on the left the flag, the location, the outline of the stage's road and
// the info label (length, the surface shares, then a career stage's light and weather, which the
// environment's icon marks in the panel's corner, where a user track's options button stands); on the
// right a caption over what the view lists.
// The start button ("START NOW") starts invisible and disabled, yet takes the keys' and controllers'
// first highlight from the start, so that nothing else is pressed while it fades in. Layout by the root
// controller's metrics, phone or tablet by the device classes. Main thread only.
class PreRaceLayout : public View, public PreviewViewDelegate {
 public:
  explicit PreRaceLayout(const Rect& frame);
  ~PreRaceLayout() override;

  // Stops listening for back and leaves the superview.
  void hide();

  // The view's own back, for the status bar's "navbarBackTap" once the start button is usable.
  virtual void back() = 0;
  // The start button's action.
  virtual void startRace() = 0;

  // The info label is rebuilt from the length and this pass's shares, so redraws never pile up.
  void previewViewAddMaterials(const std::vector<std::string>& materials) override;

  const std::shared_ptr<Label>& eventCaption() const { return eventCaption_; }
  const std::shared_ptr<Label>& stageNumber() const { return stageNumber_; }
  const std::shared_ptr<Label>& stageCaption() const { return stageCaption_; }
  const std::shared_ptr<View>& previewContainer() const { return previewContainer_; }
  const std::shared_ptr<View>& tableContainer() const { return tableContainer_; }
  const std::shared_ptr<PreviewView>& previewView() const { return previewView_; }
  const std::shared_ptr<ImageView>& flag() const { return flag_; }
  const std::shared_ptr<Label>& locationLabel() const { return locationLabel_; }
  const std::shared_ptr<Label>& infoLabel() const { return infoLabel_; }
  const std::shared_ptr<ImageView>& conditionsIcon() const { return conditionsIcon_; }
  const std::shared_ptr<Label>& tableCaption() const { return tableCaption_; }
  const std::shared_ptr<TDZoomingButton>& startButton() const { return startButton_; }
  // Keys and game controllers start at the start button.
  std::shared_ptr<View> preferredFocusedView() override;
  // Whether "navbarBackTap" reaches back().
  bool listensForBack() const { return listensForBack_; }

  // Device classes of the layouts: a phone (any phone class), the earliest phones.
  static bool isPhone();
  static bool isSmallPhone();

 protected:
  // The stage's title, flag, location, length, outline, light and weather: a stage's "country" (else
  // its event's) as a two-letter code names the flag image and the country; "length" is shown as it
  // is, in km; its "daytime" and "weather" as the race reads them (stageConditions).
  void fillStage(const Json& stage, const Json& event);
  // A career stage's light and weather as the race shows them: "DUSK" or "NIGHT", then "RAIN" ("SNOW"
  // in the winter theme) or "FOG", joined by " / "; empty on a clear day.
  static std::string stageConditions(const Json& stage);
  // The info label's length ("%.1f km") and, when `road` is a road (dictionary or array), its
  // outline in the theme; the shares each drawing pass reports follow the length.
  void fillLengthAndOutline(double kilometres, const Json* road, const std::string& theme);
  // The event caption and the stage number fitted to their texts, keeping their left edges; each of
  // the three captions hidden while it has no text.
  void fitCaptions();
  // Turns the two panels in from a quarter turn and fades them in, 0.4 s.
  void turnPanelsIn();
  // After `delay`, fades `views` (the start button among them) to alpha 1 over `duration`; then the
  // start button works and "navbarBackTap" reaches back().
  void fadeInStart(double delay, double duration, const std::vector<std::shared_ptr<View>>& views);
  // A text or number of the dictionary as text; empty when absent.
  static std::string textOf(const Json& dictionary, const char* key);
  // The country's name for a code: the code itself when it is not a known two-letter code.
  static std::string countryName(const std::string& code);
  // "City, Country" of the parts that are there.
  static std::string placeText(const std::string& city, const std::string& countryCode);

  std::shared_ptr<Label> eventCaption_;
  std::shared_ptr<Label> stageNumber_;
  std::shared_ptr<Label> stageCaption_;
  std::shared_ptr<View> previewContainer_;
  std::shared_ptr<View> tableContainer_;
  std::shared_ptr<PreviewView> previewView_;
  std::shared_ptr<ImageView> flag_;
  std::shared_ptr<Label> locationLabel_;
  std::shared_ptr<Label> infoLabel_;
  std::shared_ptr<ImageView> conditionsIcon_;  // hidden on a clear day
  std::shared_ptr<Label> tableCaption_;
  std::shared_ptr<TDZoomingButton> startButton_;

 protected:
  void stopListeningForBack();
  // Where the status bar's back is posted: the root controller's centre.
  static NotificationCenter& backCenter();

 private:
  // The info label's text: the length, the shares, the conditions, each shown after the ones before.
  void showInfo(const std::vector<std::string>& materials);

  std::string lengthText_;
  std::string conditionsText_;
  bool listensForBack_ = false;
};
