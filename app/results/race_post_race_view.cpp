#include "app/results/race_post_race_view.h"

#include <nlohmann/json.hpp>

#include "app/player/player_json.h"
#include "app/results/party_play.h"
#include "app/results/race_results_host.h"
#include "app/shell/app_shell.h"
#include "app/shell/torvanda_controller.h"
#include "common/utils/text.h"

namespace {

constexpr int kRaceEditorTest = 1;
constexpr int kRestartAction = 1;

ResultsStandInView::Choice restart_choice(const std::weak_ptr<RaceResultsHost>& rc) {
  return {"RESTART", [rc] {
            if (auto race = rc.lock()) race->postRaceAction(kRestartAction);
          }};
}

// Leaving the results: after an editor test race the player chooses between the editor and the menu.
ResultsStandInView::Choice quit_choice(const std::weak_ptr<RaceResultsHost>& rc) {
  return {"QUIT", [rc] {
            auto race = rc.lock();
            if (!race) return;
            if (race->getRaceType() != kRaceEditorTest) return race->closeRace();
            shell_answer(&AppShell::showAlert,
                         ShellAlert{"Do you want to return to editor or to the menu?", "", "EDITOR", "MENU",
                                    0, TorvandaController::kAlertTestRaceExit});
          }};
}

}  // namespace

std::string results_ordinal(int position) {
  const int tens = position % 100;
  const char* suffix = "th";
  if (tens < 11 || tens > 13) {
    switch (position % 10) {
      case 1:
        suffix = "st";
        break;
      case 2:
        suffix = "nd";
        break;
      case 3:
        suffix = "rd";
        break;
      default:
        break;
    }
  }
  return std::to_string(position) + suffix;
}

void RacePostRaceView::showWithSuccess(bool /*success*/, bool didBeatRecord, const Json& results) {
  const int position = json_int32(json_member(results, "playerPosition"));
  const Json* player = json_member(results, "playerRes");
  const int time = player ? json_int32(json_member(*player, "time")) : 0;
  showWith(didBeatRecord ? "NEW RECORD" : "FINISHED",
           results_ordinal(position) + "   " + utils_make_time_string(time),
           {restart_choice(rc_), quit_choice(rc_)});
}

void RaceRallyPostRaceView::showWithPosition(int position, int time) {
  showWith("STAGE RESULT", results_ordinal(position + 1) + "   " + utils_make_time_string(time),
           {restart_choice(rc_), quit_choice(rc_)});
}

void RaceHotSeatPreRaceView::setStage(const Json& stage) { stage_ = std::make_shared<const Json>(stage); }

void RaceHotSeatPreRaceView::showWithResult(const Json& result) {
  PartyPlay& party = PartyPlay::sharedInstance();
  const PartyPlayer player = party.getCurrentPlayer();
  const std::string alias = player ? json_text(json_member(*player, "alias")).value_or("") : "";
  const int time = json_int32(json_member(result, "time"));
  const std::string shown = time >= 1 ? utils_make_time_string(time) : std::string("NO RESULT");
  showWith(alias.empty() ? "HOT SEAT" : alias, shown,
           {{"NEXT", [rc = rc_, result, time] {
               PartyPlay& session = PartyPlay::sharedInstance();
               if (time >= 1) {
                 session.saveTimeForCurrentPlayer(
                     static_cast<float>(time), result.value("checkpoints", Json()),
                     json_text(json_member(result, "replay")).value_or(""), result.value("car_data", Json()));
               }
               session.switchToNextPlayer();
               auto race = rc.lock();
               if (!race) return;
               if (session.getCurrentPlayer()) return race->hotseatStartRace();
               session.finishRaceSession();
               race->closeRace();
             }}});
}
