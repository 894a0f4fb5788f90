#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/online/track_info.h"
#include "app/toolkit/preview_view.h"
#include "app/toolkit/td_screen.h"
#include "platform/net/http_request_handle.h"

class ImageView;
class Label;
class TDLoaderView;
class TDPaddedLabel;
class TDZoomingButton;
class TrackDetailButton;
struct ServerReply;
struct ThemeColors;

// The full screen of one published track (screen id 20): title, author, place with its flag, length
// (as listed, else measured from the roads once they are there: the listing's or the downloaded
// track's) and surface shares, the road outline and the player's best time, over the picture of its theme,
// with a toolbar sliding in from the bottom to report the track, mark it as a favourite, rate it, open
// its leaderboard and START NOW. The track is raced from the local track cache: a track not cached
// yet is downloaded once ("track/get") behind a "Loading track details..." panel, checked whole,
// cached, and START NOW is enabled only then. The root controller makes a new one for every track.
// Leaving cancels this screen's download by its handle; a reply never reaches a screen that is gone.
// Main thread only.
class TrackDetailScreen : public TDScreen, private PreviewViewDelegate {
 public:
  static constexpr int kScreenId = 20;
  // The toolbar's and the loader panel's slides.
  static constexpr double kSlideSeconds = 0.2;

  explicit TrackDetailScreen(const TrackInfo& track);
  ~TrackDetailScreen() override;

  void show() override;
  void hide() override;

  // The cached track makes the screen ready at once; otherwise the download begins.
  void loadTrackFromServer();
  // Builds the best-time panel once, when the player has a record on the track.
  void updatePB();
  void updateFavorite();
  void switchFavorite();
  void update() { updateFavorite(); }

  void showLoader();
  void hideLoader();
  void showToolbar();
  void hideToolbar();

  // The toolbar's actions.
  void showRating();
  void showProblem();
  void showLeaderboard();
  void startRace();

  const TrackInfo& trackInfo() const { return *trackInfo_; }
  // The theme number the pictures and colours follow: 2 winter, 3 outback, any other forest.
  int themeIndex() const { return themeIndex_; }
  bool isFavorite() const { return isFavorite_; }
  // The pictures' names as chosen by the theme.
  const std::string& backgroundName() const { return backgroundName_; }
  const std::string& barName() const { return barName_; }

  const std::shared_ptr<ImageView>& background() const { return background_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<Label>& authorLabel() const { return authorLabel_; }
  const std::shared_ptr<TDPaddedLabel>& locationLabel() const { return locationLabel_; }
  const std::shared_ptr<ImageView>& flag() const { return flag_; }
  const std::shared_ptr<TDPaddedLabel>& detailsLabel() const { return detailsLabel_; }
  const std::shared_ptr<PreviewView>& previewView() const { return previewView_; }
  // Null until updatePB finds a record.
  const std::shared_ptr<View>& pbView() const { return pbView_; }
  const std::shared_ptr<Label>& pbLabel() const { return pbLabel_; }
  const std::shared_ptr<View>& toolbar() const { return toolbar_; }
  const std::shared_ptr<TDZoomingButton>& startButton() const { return startButton_; }
  const std::shared_ptr<TrackDetailButton>& reportButton() const { return reportButton_; }
  const std::shared_ptr<TrackDetailButton>& favoriteButton() const { return favoriteButton_; }
  const std::shared_ptr<TrackDetailButton>& ratingButton() const { return ratingButton_; }
  const std::shared_ptr<TrackDetailButton>& leaderboardButton() const { return leaderboardButton_; }
  // The loader panel and its spinner, present only while a download runs.
  const std::shared_ptr<View>& loaderView() const { return loaderView_; }
  const std::shared_ptr<TDLoaderView>& loader() const { return loader_; }

 private:
  void previewViewAddMaterials(const std::vector<std::string>& materials) override;

  void buildInformation();
  void buildPreview();
  void buildToolbar();
  std::shared_ptr<TrackDetailButton> addToolbarButton(float x, float width,
                                                      void (TrackDetailScreen::*action)());
  void trackArrived(const ServerReply& reply);
  void downloadFailed(const std::string& message);
  // Stores the server's record as the local record of the direction, uploaded already.
  void updatePlayerRecord(const Json& values, int direction);
  bool trackCached() const;
  void slideToolbar(float centreY);
  // The length line: the listed length, else the one measured from the roads, else none.
  void showLength();
  // The details: the length line over the surface shares the outline reported last.
  void fillDetails();
  // The cached track's roads in the outline, where the outline has none to measure.
  void takeCachedRoads();

  std::shared_ptr<const TrackInfo> trackInfo_;
  std::string trackId_;
  float ips_ = 1;
  bool phone_ = true;
  bool isFavorite_ = false;
  int themeIndex_ = 1;
  const ThemeColors* colors_ = nullptr;
  std::string backgroundName_;
  std::string barName_;
  std::string lengthLine_;
  std::vector<std::string> materials_;

  std::shared_ptr<ImageView> background_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> authorLabel_;
  std::shared_ptr<TDPaddedLabel> locationLabel_;
  std::shared_ptr<ImageView> flag_;
  std::shared_ptr<TDPaddedLabel> detailsLabel_;
  std::shared_ptr<PreviewView> previewView_;
  std::shared_ptr<View> pbView_;
  std::shared_ptr<Label> pbCaption_;
  std::shared_ptr<Label> pbLabel_;
  std::shared_ptr<View> toolbar_;
  std::shared_ptr<TDZoomingButton> startButton_;
  std::shared_ptr<TrackDetailButton> reportButton_;
  std::shared_ptr<TrackDetailButton> favoriteButton_;
  std::shared_ptr<TrackDetailButton> ratingButton_;
  std::shared_ptr<TrackDetailButton> leaderboardButton_;
  std::shared_ptr<View> loaderView_;
  std::shared_ptr<TDLoaderView> loader_;

  // The download under way, cancelled when the screen is left.
  HttpRequestHandle request_;
  // Replies and animation ends hold the screen through this token weakly.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
