#include "app/results/sharing_alert.h"

#include "app/toolkit/stand_in_screen.h"

SharingAlert::SharingAlert(std::shared_ptr<UIImage> image, const Json& trackDict, const Json& /*raceResults*/)
    : StandInAlert("SharingAlert", stand_in_describe(trackDict)), image_(std::move(image)) {}
