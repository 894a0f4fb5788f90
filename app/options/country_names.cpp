/*
 * Looks codes up in the locale's country table and treats an empty name as unknown, so the name
 * lookup also decides whether a flag is shown.
 */
#include "app/options/country_names.h"

#include "app/options/country_picker.h"
#include "app/prerace/rally_racer_look.h"
#include "app/shell/torvanda_controller.h"
#include "platform/foundation/locale.h"

namespace {

std::string table_name(const std::string& code) {
  const TorvandaController* root = TorvandaController::sharedInstance();
  // Without a root controller the names come from the en_US locale.
  return (root ? root->default_locale() : Locale("en_US")).displayNameForCountryCode(code);
}

}  // namespace

bool country_code_is_known(const std::string& code) {
  // The length is checked before the lookup, so other lengths do not reach the table.
  return code == kNoCountryCode || (code.size() == 2 && !table_name(code).empty());
}

std::string country_display_name(const std::string& code) {
  if (code == kNoCountryCode) return kNoCountryName;
  return country_table_name(code);
}

std::string country_table_name(const std::string& code) {
  return code.size() == 2 ? table_name(code) : std::string();
}

std::shared_ptr<UIImage> country_flag_image(const std::string& code) {
  return country_code_is_known(code) ? rally_flag_image(code) : nullptr;
}
