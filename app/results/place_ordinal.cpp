#include "app/results/place_ordinal.h"

std::string place_ordinal(int place) {
  const int lastTwo = place % 100;
  const char* suffix = "TH";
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
