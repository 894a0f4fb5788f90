#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tests/support/fake_results_race.h"
#include "tests/support/rally_world.h"
#include "tests/support/recording_settings.h"
#include "tests/support/theme_fixture.h"

class RaceRallyPostRaceView;
class TorvandaController;

// The rally results as the race screen shows them: a rally career with a profile (RallyWorld), the
// built bundle's pictures, the root controller for the metrics, alerts and settings, the shell fake
// recording every switch and analytics event, quotes drawn from a fixed sequence, and a race screen
// fake on the stage shown; all on the rally's hand-driven loop. A folder given as `root` keeps the
// profile between processes.
class RallyResultsWorld {
 public:
  explicit RallyResultsWorld(
      const std::function<void(Json& source)>& edit = [](Json&) {}, const std::string& root = "");
  ~RallyResultsWorld();
  RallyResultsWorld(const RallyResultsWorld&) = delete;
  RallyResultsWorld& operator=(const RallyResultsWorld&) = delete;

  // The career's stage of the event.
  Json stage(const std::string& eventKey, const std::string& stageKey) const;
  // The stage results over the root's view for the stage, shown as the race screen shows them.
  std::shared_ptr<RaceRallyPostRaceView> showStage(const std::string& eventKey, const std::string& stageKey,
                                                   int position, int time);
  void advance(double seconds);
  FakeAppShell& shell() { return *rally.world.shell; }
  // Drives every stage of the event in the order of its "index" with the times (hundredths) given
  // one after the other, and leaves the last stage as the stage in progress.
  void driveAll(const std::string& eventKey, const std::vector<int>& times);

  RallyWorld rally;
  ScopedBundle pictures;
  RecordingSettings settings;
  std::shared_ptr<TorvandaController> root;
  std::shared_ptr<FakeResultsRace> race = std::make_shared<FakeResultsRace>();
};
