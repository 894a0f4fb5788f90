#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/toolkit/td_alert.h"

class Button;
class ListView;
class UIImage;

// Posted (no object) after the picker stored and saved a new country for the player.
inline constexpr const char* kCountryChangedNotification = "kGameCountryChangedNotification";
// The player's country when none is chosen, and its name.
inline constexpr const char* kNoCountryCode = "xx";
inline constexpr const char* kNoCountryName = "Dustrek Nation";

// The full-screen list of countries, each with its flag before its name, headed by the row for no
// country. Choosing a row stores the
// country in the player record, saves it, announces it and closes as dismissed; the close button
// closes without a choice. Built fresh for each opening.
class CountryPicker : public TDAlert {
 public:
  // Escape and B press the X.
  std::shared_ptr<Control> escapeButton() const override;
  struct Country {
    std::string code;  // upper-case region code
    std::string name;
  };

  explicit CountryPicker(const Rect& frame);
  ~CountryPicker() override;

  // Row 0 is the row for no country, row n the country n - 1.
  int numberOfRows() const { return static_cast<int>(countries_.size()) + 1; }
  const std::vector<Country>& countries() const { return countries_; }
  std::string titleOfRow(int row) const;
  // The flag shown before the row's name: the nation's on row 0, else the country's.
  std::shared_ptr<UIImage> flagOfRow(int row) const;
  // The row the list opened on: the stored country's, else row 0.
  int focusedRow() const { return focusedRow_; }
  void selectRow(int row);

  const std::shared_ptr<ListView>& table() const { return table_; }
  const std::shared_ptr<Button>& closeButton() const { return closeButton_; }
  // The button of the focused row, so that keys and controllers start there.
  std::shared_ptr<View> preferredFocusedView() override;

 private:
  class Rows;

  std::vector<Country> countries_;
  int focusedRow_ = 0;
  std::shared_ptr<Rows> rows_;
  std::shared_ptr<ListView> table_;
  std::shared_ptr<Button> closeButton_;
};
