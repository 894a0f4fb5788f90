#pragma once

#include <memory>
#include <string>

class UIImage;

// What a stored country code shows. Only "xx" (no country) and the codes of the bundle's country
// table name anything: a code from a save, the settings or a server reply that is neither gets no
// name and no flag.
bool country_code_is_known(const std::string& code);
// "Dustrek Nation" for "xx", the country's name in the game's locale, else empty.
std::string country_display_name(const std::string& code);
// The name in the game's locale of a code of the bundle's country table (either case); else empty.
std::string country_table_name(const std::string& code);
// The flag picture of a known code; null otherwise.
std::shared_ptr<UIImage> country_flag_image(const std::string& code);
