/*
 * Passes the name as caption and the detail as message to TDAlert.
 */
#include "app/toolkit/stand_in_alert.h"

StandInAlert::StandInAlert(const std::string& name, const std::string& detail)
    : TDAlert(Content{.message = detail, .caption = name, .cancelLabel = "Close", .confirmLabel = "OK"}),
      name_(name) {}
