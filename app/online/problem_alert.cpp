#include "app/online/problem_alert.h"

#include "app/toolkit/stand_in_screen.h"

ProblemAlert::ProblemAlert(const Json& trackInfo)
    : StandInAlert("ProblemAlert", stand_in_describe(trackInfo)) {}
