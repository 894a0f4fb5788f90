/*
 * Replaces the global theme and area lists with fixed entries for as long as one object lives. The
 * constructor copies the old entries aside before clearing the lists, and the destructor clears
 * them again and appends the old entries in their former order.
 */
#pragma once

#include <cstring>
#include <utility>
#include <vector>

#include "common/resources/game_resources.h"
#include "common/resources/theme.h"

// Three themes ("theme1" forest, "theme2" winter, "theme3" outback, server ids 11 to 13) and the area
// sizes [1, 1], [2, 3], [4, 3] as the launch loads them; the earlier lists are given back after.
class BrowserThemes {
 public:
  BrowserThemes() {
    for (uint32_t i = 0; i < theme_list.size; ++i) savedThemes_.push_back(theme_list[i]);
    for (uint32_t i = 0; i < area_widths.size; ++i) savedWidths_.push_back(area_widths[i]);
    for (uint32_t i = 0; i < area_heights.size; ++i) savedHeights_.push_back(area_heights[i]);
    theme_list.clear();
    area_widths.clear();
    area_heights.clear();
    const char* names[] = {"theme1", "theme2", "theme3"};
    const char* descs[] = {"Forest", "Winter", "Outback"};
    for (int i = 0; i < 3; ++i) {
      std::strcpy(themes_[i].name, names[i]);
      std::strcpy(themes_[i].desc, descs[i]);
      themes_[i].server_id = 11 + i;
      // The list holds the address of a member, so these entries are valid only during this
      // object's life.
      theme_list.append(&themes_[i]);
    }
    // Widths and heights are two lists read by the same index: index 1 gives 2 by 3.
    for (auto [width, height] : {std::pair{1u, 1u}, {2u, 3u}, {4u, 3u}}) {
      area_widths.append(width);
      area_heights.append(height);
    }
  }
  ~BrowserThemes() {
    theme_list.clear();
    area_widths.clear();
    area_heights.clear();
    for (Theme* theme : savedThemes_) theme_list.append(theme);
    for (uint32_t width : savedWidths_) area_widths.append(width);
    for (uint32_t height : savedHeights_) area_heights.append(height);
  }
  // A copy would restore the lists a second time when destroyed.
  BrowserThemes(const BrowserThemes&) = delete;
  BrowserThemes& operator=(const BrowserThemes&) = delete;

 private:
  Theme themes_[3];
  std::vector<Theme*> savedThemes_;
  std::vector<uint32_t> savedWidths_;
  std::vector<uint32_t> savedHeights_;
};
