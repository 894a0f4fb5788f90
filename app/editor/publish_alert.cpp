#include "app/editor/publish_alert.h"

#include "app/toolkit/stand_in_screen.h"

PublishAlert::PublishAlert(const Json& trackInfo)
    : StandInAlert("PublishAlert", stand_in_describe(trackInfo)) {}
