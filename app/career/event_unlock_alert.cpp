#include "app/career/event_unlock_alert.h"

#include <nlohmann/json.hpp>

#include "app/player/player_json.h"
#include "app/player/td_career.h"

namespace {

const Json* career_event(const std::string& key) { return json_member(TDCareer::career().events(), key); }

std::string unlock_caption(const std::string& key) {
  const Json* event = career_event(key);
  const bool championship = event && json_text(json_member(*event, "type")).value_or("") == "CH";
  return championship ? "Championship unlocked!" : "New rally unlocked!";
}

std::string event_title(const std::string& key) {
  const Json* event = career_event(key);
  return event ? json_text(json_member(*event, "title")).value_or(key) : key;
}

}  // namespace

EventUnlockAlert::EventUnlockAlert(const std::string& eventKey)
    : StandInAlert(unlock_caption(eventKey), event_title(eventKey)) {}
