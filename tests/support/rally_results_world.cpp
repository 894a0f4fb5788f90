/*
 * Sets up the rally results screen over a rally career and drives stages through it. The
 * constructor installs shared state (run loop, image caches, quotes, shell) around the creation of
 * the root controller, and the destructor undoes its own part once the root is gone. A test can
 * drive an event's stages, show the results of one and then advance the loop to let timed work
 * run.
 */
#include "tests/support/rally_results_world.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/player/socializer.h"
#include "app/player/td_career.h"
#include "app/results/race_rally_post_race_view.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "ui/ui_image.h"
#include "ui/ui_run_loop.h"

RallyResultsWorld::RallyResultsWorld(const std::function<void(Json& source)>& edit, const std::string& root)
    : rally(edit, root), pictures(DUSTREK_TEST_BUNDLE_DIR), settings(rally.loop) {
  // Set before the root controller is created, so that UI work scheduled during its creation also
  // waits for advance().
  ui_set_run_loop(&rally.loop);
  UIImage::clearNameCache();
  TDImage::initInsetsCache();
  SocializerServices quotes = SocializerServices::standard();
  // The eight values repeat, so the quote drawn depends only on how many draws came before it.
  quotes.random = test_random_sequence({3, 1, 4, 1, 5, 9, 2, 6});
  Socializer::installSharedInstanceForTesting(std::move(quotes));
  this->root = TorvandaController::create(rally.world.shellServices(settings));
  this->root->skipSplash();
  this->root->setTransitionActive(false);
  // The root registered itself as the shell: the fake records the views' calls instead.
  AppShell::setSharedInstance(rally.world.shell);
  race->raceType = 8;
  race->trackDict = nullptr;
  race->gameplayMode = "rally";
}

RallyResultsWorld::~RallyResultsWorld() {
  // The root goes while the run loop and the quotes are still installed; the loop pointer is then
  // cleared before the rally member is destroyed.
  root.reset();
  Socializer::installSharedInstanceForTesting(std::nullopt);
  UIImage::clearNameCache();
  ui_set_run_loop(nullptr);
}

Json RallyResultsWorld::stage(const std::string& eventKey, const std::string& stageKey) const {
  // Both keys have to exist in the career, because indexing is not a checked lookup.
  return TDCareer::career().events()[eventKey]["stages"][stageKey];
}

std::shared_ptr<RaceRallyPostRaceView> RallyResultsWorld::showStage(const std::string& eventKey,
                                                                    const std::string& stageKey, int position,
                                                                    int time) {
  race->careerStage = stage(eventKey, stageKey);
  auto view = std::make_shared<RaceRallyPostRaceView>(rect_make(
      0, 0, static_cast<float>(TorvandaController::w()), static_cast<float>(TorvandaController::h())));
  view->setRc(race);
  root->view()->addSubview(view);
  view->showWithPosition(position, time);
  return view;
}

void RallyResultsWorld::advance(double seconds) { rally.loop.advance(seconds); }

void RallyResultsWorld::driveAll(const std::string& eventKey, const std::vector<int>& times) {
  const Json& stages = TDCareer::career().events()[eventKey]["stages"];
  std::vector<std::pair<int, std::string>> order;
  // Pairs sort by index and then by key, and a stage without an index counts as 0: "a" with 2 and
  // "b" with 1 drive as b, a.
  for (const auto& [key, stage] : stages.items()) order.emplace_back(stage.value("index", 0), key);
  std::sort(order.begin(), order.end());
  TDPlayer& player = rally.player;
  player.startRallyEvent(eventKey);
  // Ends with the shorter list: three stages and two times drive two stages, and the second is the
  // last one started.
  for (size_t i = 0; i < order.size() && i < times.size(); ++i) {
    player.startRallyStage(order[i].second);
    player.savePlayerTimeOnStageInProgress(order[i].second, times[i]);
  }
  rally.settle();
}
