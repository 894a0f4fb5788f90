/*
 * Turns a race place into English ordinal text and a medal picture name; the PLACE text shifts a
 * 0-based index by one before asking for the ordinal.
 */
#include "app/results/place_ordinal.h"

std::string place_ordinal(int place) {
  const int lastTwo = place % 100;
  const char* suffix = "TH";
  // 111 % 100 is 11, so it keeps TH, while 21 passes and takes ST.
  if (lastTwo < 11 || lastTwo > 13) {
    switch (place % 10) {
      case 1:
        suffix = "ST";
        break;
      case 2:
        suffix = "ND";
        break;
      case 3:
        suffix = "RD";
        break;
      default:
        break;
    }
  }
  return std::to_string(place) + suffix;
}

std::string place_text(int index) { return place_ordinal(index + 1) + " PLACE"; }

const char* place_medal_image(int index) {
  switch (index) {
    case 0:
      return "race_medal_gold_big";
    case 1:
      return "race_medal_silver_big";
    case 2:
      return "race_medal_bronze_big";
    default:
      return "race_medal_author_big";
  }
}
