/*
 * Finds the report switch among the arguments and installs handlers that log missing pictures,
 * missing texts and alerts. Installing does not check the switch, so the caller must ask first.
 */
#include "app/shell/walk_report.h"

#include <cstring>
#include <string>

#include "app/toolkit/td_alert.h"
#include "platform/base/log.h"
#include "platform/foundation/bundle.h"
#include "ui/ui_image.h"

bool walk_report_requested(int argc, char** argv) {
  // Starts at 1 because argv[0] is conventionally the program name.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--walk-report") == 0) return true;
  }
  return false;
}

void walk_report_install() {
  UIImage::setMissHandler([](const std::string& name) { LOG("missing picture \"%s\"", name.c_str()); });
  Bundle::setStringMissHandler([](const std::string& table, const std::string& key) {
    LOG("missing text \"%s\" in string table %s", key.c_str(), table.c_str());
  });
  TDAlert::setShownHandler([](const std::string& caption, const std::string& message) {
    LOG("alert shown: \"%s\" \"%s\"", caption.c_str(), message.c_str());
  });
}
