#include "app/options/country_picker.h"

CountryPicker::CountryPicker(const Rect& /*frame*/) : StandInAlert("CountryPicker", "") {}
