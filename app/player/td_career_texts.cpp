// What the career screens and the rally views say about locks and championships.
#include "app/player/catalogue_values.h"
#include "app/player/td_career.h"
#include "common/utils/text.h"
#include "platform/base/json.h"

namespace {

constexpr const char* kWorldChampion = "Will you win and become the world champion?";

// Answers a shared null value when the mission or its objectives are missing. It is static so that
// the returned reference stays valid after the call.
const Json& first_objective_of_m1(const Json& championship) {
  const Json& objectives =
      catalogue_member(catalogue_member(catalogue_member(championship, "missions"), "M1"), "objectives");
  static const Json kNone;
  return objectives.is_array() && !objectives.empty() ? objectives[0] : kNone;
}

std::string mission_message(const Json& championship) {
  return catalogue_text(catalogue_member(catalogue_member(championship, "missions"), "M1"), "message");
}

// Takes a place counted from 1: 3 gives "3rd or better", 5 gives "5th or better". Anything below 2
// reads "1st", since nothing beats first place.
std::string required_place_wording(int place) {
  if (place == 2) return "2nd or better";
  if (place == 3) return "3rd or better";
  if (place >= 4) return utils_format_string("%dth or better", place);
  return "1st";
}

// Picks the wording by position from 0, so 4 means fifth place. The caller passes no negative
// position, which leaves 0, the winner, for the last two returns. The question in w leads each
// text except the one for a completed win, where it has been answered.
std::string final_season_text(const std::string& w, int position, bool completed) {
  if (position >= 4)
    return utils_format_string(
        completed ? "%s It doesn't seem that way." : "%s Hurry up mate, this doesn't look good.", w.c_str());
  if (position >= 2)
    return utils_format_string(
        completed ? "%s You're close, let's try again!" : "%s Well you might have some chance.", w.c_str());
  if (position == 1)
    return utils_format_string(completed ? "%s If you try one more time, you'll make it!"
                                         : "%s You are so close, just one more step!",
                               w.c_str());
  if (completed) return "Awesome, you've done it mate! Let's celebrate!";
  return utils_format_string("%s I know a winner when I see one!", w.c_str());
}

// shortBy is how many places the player is short of qualifying: 0 is the last qualifying place,
// and negative values are places to spare. The thresholds are tested from worst to best, so their
// order matters.
std::string qualifying_season_text(int shortBy, bool completed, const std::string& wording) {
  std::string lead = utils_format_string(completed ? "You'd have to be %s to qualify for the next season."
                                                   : "We need to finish %s to qualify for the next season.",
                                         wording.c_str());
  // Left null only for a completed championship that qualifies. Those two texts stand alone,
  // because the lead about having to finish higher would contradict them.
  const char* format;
  if (shortBy >= 3)
    format =
        completed ? "%s We've lost this one. Let's try again." : "%s Hurry up, we're losing bigtime here.";
  else if (shortBy == 2)
    format = "%s Come on, I bet you can do better!";
  else if (shortBy == 1)
    format = completed ? "%s Let's try again, you can do it!" : "%s Hurry up, you're not too far behind!";
  else if (shortBy == 0)
    format = completed ? nullptr : "%s You're doing fine, just be cautious!";
  else
    format = completed ? nullptr : "%s It looks good from where I'm standing...";
  if (format) return utils_format_string(format, lead.c_str());
  return shortBy == 0 ? "Good enough! You have just qualified. Congrats!"
                      : "That's even better than I expected! You have safely qualified. Congrats!";
}

}  // namespace

std::string TDCareer::requirementMessageForEvent(const Json& event, bool selfName) const {
  bool championship = catalogue_text(event, "type") == "CH";
  // The parameter hides the method of the same name, hence this->. Without a known previous event
  // the type stays empty and the general wording is used.
  const Json* previous = this->event(catalogue_text(catalogue_member(event, "unlocked_from"), "event_key"));
  std::string previousType = previous ? catalogue_text(*previous, "type") : std::string();
  // The selfName texts describe the task to be done "here" and name no event; the others include
  // the title of the event passed in.
  if (selfName) {
    if (championship) return "You are not yet qualified for the championships";
    const char* task = previousType == "D"    ? "Beat duel opponent here"
                       : previousType == "TT" ? "Beat time trial here"
                                              : "Get bronze here";
    return utils_format_string("%s to unlock next event", task);
  }
  if (championship) return "Complete previous season championships to qualify.";
  const char* verb = previousType == "D"    ? "Complete rally"
                     : previousType == "TT" ? "Beat time trial on all stages"
                                            : "Complete";
  return utils_format_string("%s %s to unlock this event", verb, catalogue_text(event, "title").c_str());
}

std::optional<std::string> TDCareer::requirementMessageForSeason(int seasonIndex) const {
  if (seasonIndex <= 0) return std::nullopt;
  const Json& seasons = *seasons_;
  // Guards both lookups below: an index from 1 up to the last season also makes seasonIndex - 1
  // valid.
  if (!seasons.is_array() || static_cast<size_t>(seasonIndex) >= seasons.size()) return std::nullopt;
  std::string title = catalogue_text(seasons[seasonIndex], "title");
  std::string previousTitle = catalogue_text(seasons[seasonIndex - 1], "title");
  const Json* championship = championshipsEventInSeason(seasonIndex - 1);
  // The save's tag for the previous season's championship decides the text. Once it is held, the
  // player is told the place to reach, so an objective of 3 reads "TOP 3"; before that, that the
  // championship must be qualified for first.
  if (championship && services_.isEventUnlocked(catalogue_text(*championship, "event_key")))
    return utils_format_string(
        "You must finish in TOP %d in %s season championships to qualify for %s season.",
        championshipObjectivePosition(*championship), previousTitle.c_str(), title.c_str());
  return utils_format_string(
      "%s season will unlock after you complete %s season championships. First, you need to qualify for it "
      "though!",
      title.c_str(), previousTitle.c_str());
}

// The last season has no next one to qualify for, so it speaks of the world title instead. Outside
// a race the mission's message leads the text and the position is ignored. During a race only the
// position and the completed flag choose the wording, and in the last season a position below 0
// gets the qualifying texts.
std::string TDCareer::textForChampionshipMission(const Json& championship, bool inRace, int position,
                                                 bool isCompleted) const {
  // Season indices count from 0, so four seasons give 3. Without a season list it is -1.
  int lastSeason = seasons_->is_array() ? static_cast<int>(seasons_->size()) - 1 : -1;
  if (catalogue_int(championship, "season_index") == lastSeason && (!inRace || position >= 0)) {
    if (!inRace) return utils_format_string("%s %s", mission_message(championship).c_str(), kWorldChampion);
    return final_season_text(kWorldChampion, position, isCompleted);
  }
  int required = championshipObjectivePosition(championship);
  std::string wording = required_place_wording(required);
  if (!inRace)
    return utils_format_string("%s You must finish %s to qualify for the next season!",
                               mission_message(championship).c_str(), wording.c_str());
  // Converts a position from 0 and a place from 1 into places missing. With place 3 required,
  // position 4 (fifth) gives 4 - 3 + 1 = 2, position 2 (third) gives 0 and just qualifies, and
  // position 0 gives -2.
  return qualifying_season_text(position - required + 1, isCompleted, wording);
}

// The strict comparison accounts for the different bases: with place 3 required, position 2
// (third) succeeds and position 3 (fourth) does not. It agrees with a shortBy of 0 or less in the
// qualifying texts.
bool TDCareer::championshipSuccessStatus(const Json& championship, int position) {
  return position < championshipObjectivePosition(championship);
}

int TDCareer::championshipObjectivePosition(const Json& championship) {
  return catalogue_int(first_objective_of_m1(championship), "value");
}
