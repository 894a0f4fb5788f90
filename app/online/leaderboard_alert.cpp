#include "app/online/leaderboard_alert.h"

#include <nlohmann/json.hpp>

#include "app/toolkit/stand_in_screen.h"

LeaderboardAlert::LeaderboardAlert(const Json& leaderboard, const Json& event)
    : StandInAlert("LeaderboardAlert", stand_in_describe(event).empty() ? stand_in_describe(leaderboard)
                                                                        : stand_in_describe(event)) {}

LeaderboardAlert::LeaderboardAlert(const Json& trackInfo)
    : StandInAlert("LeaderboardAlert", stand_in_describe(trackInfo)) {}
