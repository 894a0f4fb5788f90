#pragma once

#include <string>

// "1ST", "2ND", "3RD", "4TH" … "11TH", "12TH", "13TH", "21ST", "111TH" of a place counted from 1.
std::string place_ordinal(int place);
// "1ST PLACE" … of a place index counted from 0, as the results views show it.
std::string place_text(int index);
