#include "app/online/rating_alert.h"

#include "app/toolkit/stand_in_screen.h"

RatingAlert::RatingAlert(const Json& trackInfo) : StandInAlert("RatingAlert", stand_in_describe(trackInfo)) {}
