#pragma once

#include <memory>

#include "app/prerace/pre_race_layout.h"

class RaceEditorRaceViewDelegate {
 public:
  virtual ~RaceEditorRaceViewDelegate() = default;
  virtual void editorRaceViewStartRace() = 0;
  // The player's best on the own track in hundredths; 0 when there is none.
  virtual int editorRaceGetUserTrackRecord() = 0;
};

// The view before every run of a test race from the editor: "TEST RACE", the track's title, its
// outline with length and surface shares on the left, the player's best ("N/A" before a first valid
// run) on the right. Back asks whether to return to the editor or to the menu. While the editor
// tutorial runs its bubble shows, and its step 30 moves on to 31.
// Used in this order: setTrack, setTrackDict, setDelegate, update, show. Main thread only.
class RaceEditorRaceView : public PreRaceLayout {
 public:
  explicit RaceEditorRaceView(const Rect& frame);

  // The race's track ({"track_data": the document}) and its own-track row ("title", "length" in m).
  void setTrack(const Json& track);
  void setTrackDict(const Json& trackDict);
  void setDelegate(std::weak_ptr<RaceEditorRaceViewDelegate> delegate) { delegate_ = std::move(delegate); }

  void update();
  // The entrance: the panels turn in, and after 0.4 s they and the start button fade in over 0.3 s.
  void show();
  // Hides the tutorial's bubble, fades out over 0.3 s, then starts the run and leaves.
  void startRace() override;
  // Alert 971: "EDITOR" returns to the editor, "MENU" to the screen before it.
  void back() override;

  const std::shared_ptr<Label>& recordLabel() const { return recordLabel_; }

 private:
  std::weak_ptr<RaceEditorRaceViewDelegate> delegate_;
  std::unique_ptr<Json> track_;
  std::unique_ptr<Json> trackDict_;
  std::shared_ptr<Label> recordLabel_;
};
