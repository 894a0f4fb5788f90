#pragma once

#include <cstdint>

#include "platform/foundation/json_fwd.h"

// What the race borrows its ghosts from: the loaded track ("author_record" with the author's time and
// run, "ghosts" with the gold, silver and bronze runs of a shipped track), the career stage (target
// times, their drivers and the car class) and the challenge ("type", "value"). Many opponents have
// only a time; they drive a borrowed run stretched to reach the finish at that time. Times are
// hundredths of a second; g is a ghost type, r a race type.
//
// It reads the three dictionaries where they are: they must outlive it.
class RaceGhostRecords {
 public:
  RaceGhostRecords(const Json& track, const Json& stage, const Json& challenge)
      : track_(track), stage_(stage), challenge_(challenge) {}

  // The stretch factor of the run ghost type g borrows in race type r to arrive at `time` (0: the
  // record's time or the author's). Never 0, negative or not finite: such a factor becomes 1.0.
  double timeAdjust(int g, int r, const Json* record, int32_t time) const;
  // {"time", "checkpoints" (stretched), "replay" (text), "car_data" when the run has one,
  // "uploaded" NO}; null when the track has no run to borrow.
  Json recordFromTrackData(int g, int r, int32_t time) const;
  // The career stage's target time of the ghost type (0 when it has none).
  int32_t officialOpponentTime(int g) const;
  // The career driver of the gold, silver, bronze or duel target; null for other ghost types.
  const Json* officialOpponent(int g) const;
  // The car an opponent entry drives: its own recorded car when the fleet knows it fully, else the
  // car of the ghost type.
  Json carModelAndPaintOfEntry(const Json& entry, int g, int r) const;
  // {"car", "active_paint"} of the stage's driver of a medal or duel target in a fame race, else
  // the default car.
  Json carModelAndPaint(int g, int r) const;

 private:
  // Runs as dictionaries (a run stored as text is read); null when missing. The author's run also
  // without an author's time above 0 or without a replay.
  Json authorRun() const;
  Json shippedRun(const char* medal) const;
  bool hasShippedRuns() const;
  // The bronze run, or the author's run for a time under bronze when the author beat bronze.
  Json bronzeOrAuthorRun(int32_t time, bool log) const;
  double authorTime() const;

  const Json& track_;
  const Json& stage_;
  const Json& challenge_;
};

// The default look every opponent falls back to: "T1C1" in "default" with its "rating".
Json race_default_car_look();
