// The small services the root controller offers every screen: the standard alerts, the modal loader,
// the version texts and the lowering of the music for a jingle.
#include <algorithm>

#include "app/career/event_unlock_alert.h"
#include "app/player/database.h"
#include "app/player/td_player.h"
#include "app/results/levelup_alert.h"
#include "app/shell/app_shell.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_modal_loader_view.h"
#include "common/sound/sound.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/key_value_store.h"
#include "platform/foundation/run_loop.h"
#include "ui/ui_run_loop.h"

namespace {

// Gives the screens ready-made alerts, one reusable modal loader, the version texts and a
// temporary lowering of the music. The alerts are built on the spot and go through showAlert; the
// level-up alert also reports the event to analytics through the shell. Muting keeps its state in
// musicTarget_ and musicStep_: muteMusicForTime notes the volume to return to and schedules
// resetMusic, which reschedules itself until that volume is reached.
constexpr int kForestManagerFigure = 1;
constexpr const char* kLastVisitedEventSetting = "kGameLastVisitedEventKey";
constexpr const char* kLastVisitedStageSetting = "kGameLastVisitedStageKey";
// The music under a jingle, and the ramp back.
constexpr float kMutedMusicVolume = 0.15f;
constexpr float kMusicStep = 0.01f;
constexpr double kMusicStepSeconds = 0.05;

}  // namespace

void TorvandaController::showLevelupAlertWithTokens(int /*tokens*/, int /*coins*/, int /*fuel*/,
                                                    int levelBefore, int levelAfter, int upgrades) {
  showAlert(std::make_shared<LevelupAlert>(levelBefore, levelAfter, upgrades), kAlertNone);
  KeyValueStore& settings = *services_.settings;
  Json dimensions = {{"cd3", "duel"}};
  // A level-up counts as a rally when both the last event and the last stage are stored; with one
  // of them missing it is reported as a duel, without cd4 and cd5.
  if (settings.hasKey(kLastVisitedEventSetting) && settings.hasKey(kLastVisitedStageSetting)) {
    dimensions = {{"cd3", "rally"},
                  {"cd4", settings.stringForKey(kLastVisitedEventSetting)},
                  {"cd5", settings.stringForKey(kLastVisitedStageSetting)}};
  }
  shell_answer(&AppShell::registerEventCategory, std::string("gameplay"), std::string("levelup"), dimensions);
  const TDPlayer& player = TDPlayer::currentPlayer();
  const Json variables = {{"rallies_completed", player.getRalliesCompletedCount()},
                          {"total_sessions", player.getRetentionTotal()},
                          {"tracks_created", player.getTracksCreatedCount()},
                          {"tracks_published", player.getTracksPublishedCount()},
                          {"ugc_tracks_played", Database::sharedDatabase().getRecordsCount()}};
  shell_answer(&AppShell::logNamedEvent, std::string("Player Level Up"), std::string("Level Number"),
               std::to_string(levelAfter), variables);
}

void TorvandaController::showEventUnlockedAlert(const std::string& eventKey) {
  showAlert(std::make_shared<EventUnlockAlert>(eventKey), kAlertNone);
}

void TorvandaController::showErrorMessage(const std::string& message) {
  LOG("%s", message.c_str());
  showAlert(std::make_shared<TDAlert>(
                TDAlert::Content{.message = message, .caption = "Error", .cancelLabel = "OK"}),
            kAlertNone);
}

void TorvandaController::offerCashRefill() {
  showAlert(std::make_shared<TDAlert>(
                TDAlert::Content{.message = "You don't have enough cash to buy this. Go, win some rallies!",
                                 .caption = "Not enough cash",
                                 .cancelLabel = "OK",
                                 .figure = kForestManagerFigure}),
            kAlertNone);
}

void TorvandaController::showModalLoaderWithCaption(const std::string& caption) {
  // The loader is created on the first request and kept, so hideModalLoader can be called at any
  // time, even before one was ever shown. Later requests reuse the view with a new caption.
  if (!modalLoader_) {
    modalLoader_ = std::make_shared<TDModalLoaderView>(
        rect_make(0, 0, static_cast<float>(w()), static_cast<float>(h())));
  }
  view()->addSubview(modalLoader_);
  // Alerts and panels may have been added since the loader was last shown, so it is raised above
  // them to cover the whole screen.
  view()->bringSubviewToFront(*modalLoader_);
  modalLoader_->showWithCaption(caption);
}

void TorvandaController::hideModalLoader() {
  if (modalLoader_) modalLoader_->hide();
}

std::string TorvandaController::versionString() const {
  // A bundle given through the services takes precedence over the program's own, here and in the
  // display string below, so name and version come from the same place.
  const Bundle& bundle = services_.bundle ? *services_.bundle : Bundle::mainBundle();
  return bundle.objectForInfoDictionaryKey("CFBundleShortVersionString");
}

std::string TorvandaController::appNameAndVersionNumberDisplayString() const {
  const Bundle& bundle = services_.bundle ? *services_.bundle : Bundle::mainBundle();
  // Joins name and version with a fixed separator: a bundle named Demo at version 1.2 gives "Demo,
  // v1.2".
  return bundle.objectForInfoDictionaryKey("CFBundleName") + ", v" + versionString();
}

void TorvandaController::muteMusicForTime(float seconds) {
  // Overlapping mutes return to the volume before the first; a quieter music stays as it is.
  if (!musicTarget_) musicTarget_ = sound_bank.music_volume;
  if (sound_bank.music_volume > kMutedMusicVolume) sound_set_music_volume(kMutedMusicVolume);
  // The pending step of an earlier mute or of a running ramp is cancelled; left alone, it would
  // start raising the music in the middle of the new jingle.
  if (musicStep_) musicStep_->cancel();
  musicStep_ = std::make_shared<RunLoopHandle>(
      ui_run_loop().after(seconds, weak_from_this(), [this] { resetMusic(); }));
}

void TorvandaController::resetMusic() {
  if (!musicTarget_) return;
  const float target = *musicTarget_;
  // The step is capped at the target: from 0.495 towards 0.50 it sets 0.50, not 0.505. If the
  // volume was raised above the target meanwhile, the test below keeps it from being pulled down
  // and the ramp ends.
  const float volume = std::min(sound_bank.music_volume + kMusicStep, target);
  if (volume > sound_bank.music_volume) sound_set_music_volume(volume);
  if (sound_bank.music_volume >= target) {
    // Clearing the target marks the ramp as finished, so the next mute notes the volume of that
    // moment afresh instead of returning to an old one.
    musicTarget_.reset();
    return;
  }
  musicStep_ = std::make_shared<RunLoopHandle>(
      ui_run_loop().after(kMusicStepSeconds, weak_from_this(), [this] { resetMusic(); }));
}
