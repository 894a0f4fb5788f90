#pragma once

#include <memory>

#include "app/prerace/pre_race_layout.h"
#include "ui/list_view.h"

class TDBlurredButton;

class RaceUGCPreRaceViewDelegate {
 public:
  virtual ~RaceUGCPreRaceViewDelegate() = default;
  virtual void UGCRaceViewStartRace() = 0;
  // The race's opponent entries: the player's best, the author, friends, other players.
  virtual Json UGCRaceGetOpponents() = 0;
};

// One opponent row ("UGCCell"): the crown on the first row, a flag or a picture (the author's icon,
// a friend's cached photo), the name and the time, on a light rounded strip.
class RaceUGCPreRaceCell : public ListCell {
 public:
  static constexpr const char* kReuseIdentifier = "UGCCell";
  RaceUGCPreRaceCell();

  void setOpponent(const Json& opponent, float width, int index);

  const std::shared_ptr<ImageView>& crown() const { return kot_; }
  const std::shared_ptr<ImageView>& flag() const { return flag_; }
  const std::shared_ptr<ImageView>& photo() const { return photo_; }
  const std::shared_ptr<Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<Label>& timeLabel() const { return timeLabel_; }

 private:
  float ips_;
  std::shared_ptr<View> v_;
  std::shared_ptr<ImageView> kot_;
  std::shared_ptr<ImageView> flag_;
  std::shared_ptr<ImageView> photo_;
  std::shared_ptr<Label> nameLabel_;
  std::shared_ptr<Label> timeLabel_;
};

// The view before a single race on a downloaded track: "SINGLE RACE", the author and the title; on
// the left the flag, city and country, outline, length and shares, and the environment options
// button; on the right up to five opponent rows, refreshed whenever the server's times of friends or
// other players arrive. Back closes the race.
// Used in this order: setTrack, setTrackDict, setDelegate, added to its superview, update, show.
// Main thread only.
class RaceUGCPreRaceView : public PreRaceLayout, public ListViewDataSource, public ListViewDelegate {
 public:
  static constexpr int kMaxRows = 5;

  explicit RaceUGCPreRaceView(const Rect& frame);
  ~RaceUGCPreRaceView() override;

  // The server's track record ("track_data", "metadata") and the downloaded track's row ("title",
  // "author").
  void setTrack(const Json& track);
  void setTrackDict(const Json& trackDict);
  void setDelegate(std::weak_ptr<RaceUGCPreRaceViewDelegate> delegate) { delegate_ = std::move(delegate); }

  void update();
  // The entrance: the panels turn in, and after 0.4 s they and the start button fade in over 0.3 s.
  void show();
  // The delegate's opponents into the table.
  void updateOpponents();
  // Opens the environment dialog over everything.
  void showOptions();
  void startRace() override;
  // Closes the race, unless a screen switch is under way.
  void back() override;

  int numberOfItemsInSection(ListView& list, int section) override;
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) override;
  float heightForRowAtIndexPath(ListView& list, IndexPath path) override;

  const std::shared_ptr<ListView>& table() const { return table_; }
  const std::shared_ptr<TDBlurredButton>& optionsButton() const { return optionsButton_; }
  const Json& opponents() const { return *opponents_; }

 private:
  void observeTimes();
  void stopObservingTimes();

  std::weak_ptr<RaceUGCPreRaceViewDelegate> delegate_;
  std::unique_ptr<Json> track_;
  std::unique_ptr<Json> trackDict_;
  std::unique_ptr<Json> opponents_;
  std::shared_ptr<ListView> table_;
  std::shared_ptr<TDBlurredButton> optionsButton_;
};
