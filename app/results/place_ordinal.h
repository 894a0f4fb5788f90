#pragma once

#include <string>

// Place texts and medals of the results views.

// "1ST", "2ND", "3RD", "4TH" … "11TH", "12TH", "13TH", "21ST", "111TH" of a place counted from 1.
std::string place_ordinal(int place);
// "1ST PLACE" … of a place index counted from 0, as the results views show it.
std::string place_text(int index);
// The big medal picture of a place index counted from 0: gold, silver, bronze, then the author's.
const char* place_medal_image(int index);
