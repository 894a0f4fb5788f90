#pragma once

#include <memory>

#include "app/toolkit/td_screen.h"
#include "platform/foundation/json_fwd.h"

class Button;
class HomeSpecialButton;
class ImageView;
class TDBlurredButton;

// The main menu (screen id 1): the home background chosen at launch, the game's logo springing in
// at the top left and a row of menu buttons along the bottom edge, left to right "CAREER",
// "TRACKS", "EDITOR", then the multiplayer, garage, achievements and social sign-in icons, 1 point
// apart. The root controller builds it once and shows it every time home comes back; each show
// starts the menu music unless it plays already, refreshes the server rewards and ends the switch.
// Above the row it offers up to two panels: on the left the rally in progress or, to a player who
// never finished the first career event, the career's start (both through the garage into the
// stage's race); on the right the track of the day from the server's featured tracks
// (home_offers.cpp). Each show also offers the completed view of a rally the game left before paying
// it (unpaid_rally_alert.h). Home does not handle the back action. Main thread only.
class HomeScreen : public TDScreen {
 public:
  explicit HomeScreen(const Rect& frame);

  void show() override;
  // The first highlight of keys and controllers: CAREER, the first of the menu row.
  std::shared_ptr<View> preferredFocusedView() override;
  // Also hides the logo, so that it springs in at the next show.
  void hide() override;
  bool back() override { return false; }
  // Brings the touched button to the front of the row (so its pressed growth shows over its
  // neighbours).
  void menuDown(View& sender);

  const std::shared_ptr<ImageView>& logo() const { return logo_; }
  const std::shared_ptr<TDBlurredButton>& careerButton() const { return careerButton_; }
  const std::shared_ptr<TDBlurredButton>& tracksButton() const { return tracksButton_; }
  const std::shared_ptr<TDBlurredButton>& editorButton() const { return editorButton_; }
  const std::shared_ptr<TDBlurredButton>& multiplayerButton() const { return multiplayerButton_; }
  const std::shared_ptr<TDBlurredButton>& garageButton() const { return garageButton_; }
  const std::shared_ptr<TDBlurredButton>& statsButton() const { return statsButton_; }
  const std::shared_ptr<TDBlurredButton>& facebookButton() const { return facebookButton_; }

  // The offers. loadTOD asks the server for the featured tracks once per run (again at the next show
  // after a failure) and then shows the track of the day; showTOD builds its panel, or refills it,
  // with the day's pick; playTOD opens that track's detail. showRIP and showKickstart build the left
  // panel (the one built before goes); continueRIP and kickstartCareer ask for the garage with the
  // race of the stage in progress or of the first career stage.
  void loadTOD();
  void showTOD();
  void playTOD();
  void showRIP();
  void continueRIP();
  void showKickstart();
  void kickstartCareer();

  // The left panel (rally in progress or career start) and the track-of-the-day panel; null while
  // not built. The featured track the right panel shows; null before.
  const std::shared_ptr<HomeSpecialButton>& ripView() const { return ripView_; }
  const std::shared_ptr<HomeSpecialButton>& todView() const { return todView_; }
  const Json* tod() const { return tod_.get(); }

 private:
  // A new offer panel at the frame, unhighlighted, rounded, transparent and sending `action` on a
  // tap, added to home.
  std::shared_ptr<HomeSpecialButton> addOfferPanel(const Rect& frame, void (HomeScreen::*action)());
  // The left panel's frame (the career start keeps it off the notch's side only with `notched`).
  Rect leftPanelFrame(bool notched) const;
  // The "new" corner badge of a panel of the width.
  void addNewBadge(View& content, float panelWidth) const;

  // A menu button at `frame` sending `action` on a tap, added unhighlighted with rounded corners.
  std::shared_ptr<TDBlurredButton> addMenuButton(const Rect& frame, void (*action)());

  float ips_ = 1;
  std::shared_ptr<ImageView> logo_;
  std::shared_ptr<TDBlurredButton> careerButton_;
  std::shared_ptr<TDBlurredButton> tracksButton_;
  std::shared_ptr<TDBlurredButton> editorButton_;
  std::shared_ptr<TDBlurredButton> multiplayerButton_;
  std::shared_ptr<TDBlurredButton> garageButton_;
  std::shared_ptr<TDBlurredButton> statsButton_;
  std::shared_ptr<TDBlurredButton> facebookButton_;
  std::shared_ptr<HomeSpecialButton> ripView_;
  std::shared_ptr<HomeSpecialButton> todView_;
  std::shared_ptr<Json> tod_;
};
