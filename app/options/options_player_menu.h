#pragma once

#include <memory>
#include <string>

#include "app/toolkit/td_alert.h"
#include "ui/view.h"

class Button;
class CountryPicker;
class ImageView;
class Label;
class TDBlurredButton;

// The options dialog's player panel: who the player is. Signed in with the social service it shows
// the picture, alias and country and offers to sign out; signed out it shows the alias the game
// uses, the country (picked through the country picker) with its flag, and the social sign-in while
// a game centre player is signed in. Both states show the server id once there is one.
//
// The host creates it once, sends show when it is displayed and hide when another panel replaces
// it: show rebuilds the panel and follows the social sign-in's changes, hide keeps a changed
// country and stops following.
class OptionsPlayerMenu : public View, public TDAlertDelegate {
 public:
  static constexpr const char* kDefaultAlias = "Player 1";

  explicit OptionsPlayerMenu(const Rect& frame);
  ~OptionsPlayerMenu() override;

  void show();
  void hide();
  // Rebuilds the panel for the current sign-in state.
  void updateGUI();
  // LOGIN: the social sign-in offer.
  void loginPlayer();
  // SIGN OUT: asks first, in the warning style.
  void signOutPlayer();
  // Opens the country picker unless the one opened last is still up.
  void showCountryPicker();
  // Takes the stored country into the panel.
  void updateCountry();
  // Stores the shown country when it is a two-letter code other than the stored one.
  void savePlayer();

  // The sign-out question's answers.
  void alertConfirmed(TDAlert& alert) override;
  void alertDismissed(TDAlert& alert) override;

  float ips() const { return ips_; }
  const std::string& selectedCountryCode() const { return selectedCountryCode_; }
  const std::shared_ptr<CountryPicker>& countryPicker() const { return countryPicker_; }
  // Signed out: the alias line, the country button, its flag, and LOGIN or the hint.
  const std::shared_ptr<Label>& aliasLabel() const { return aliasLabel_; }
  const std::shared_ptr<TDBlurredButton>& countryButton() const { return countryButton_; }
  const std::shared_ptr<ImageView>& flag() const { return flag_; }
  const std::shared_ptr<TDBlurredButton>& loginButton() const { return loginButton_; }
  const std::shared_ptr<Label>& hintLabel() const { return hintLabel_; }
  // Signed in: the picture, the alias, the country and SIGN OUT.
  const std::shared_ptr<ImageView>& pictureView() const { return pictureView_; }
  const std::shared_ptr<Label>& signedInAliasLabel() const { return signedInAliasLabel_; }
  const std::shared_ptr<Label>& countryLabel() const { return countryLabel_; }
  const std::shared_ptr<TDBlurredButton>& signOutButton() const { return signOutButton_; }
  // The server id line; null without a server id.
  const std::shared_ptr<Label>& idLabel() const { return idLabel_; }

 private:
  void buildSignedIn();
  void buildSignedOut();
  void buildServerId();
  void loadPicture();
  std::shared_ptr<Label> addLabel(const Rect& frame, int font, float size, float alpha,
                                  const std::string& text);
  std::shared_ptr<TDBlurredButton> addButton(const std::string& title, float width, float height,
                                             Point centre);

  float ips_;
  std::string selectedCountryCode_;
  std::shared_ptr<CountryPicker> countryPicker_;
  std::shared_ptr<Label> aliasLabel_;
  std::shared_ptr<TDBlurredButton> countryButton_;
  std::shared_ptr<ImageView> flag_;
  std::shared_ptr<TDBlurredButton> loginButton_;
  std::shared_ptr<Label> hintLabel_;
  std::shared_ptr<ImageView> pictureView_;
  std::shared_ptr<Label> signedInAliasLabel_;
  std::shared_ptr<Label> countryLabel_;
  std::shared_ptr<TDBlurredButton> signOutButton_;
  std::shared_ptr<Label> idLabel_;
};
