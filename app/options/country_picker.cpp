/*
 * Shows the countries as a scrolling list sorted by name, with an extra row 0 for no country, so
 * row r stands for countries_[r - 1]. Rows feeds the list from the picker and passes each cell a
 * callback for its row. A tap goes from the cell's button through that callback to selectRow,
 * which stores the choice, saves it, announces it and closes the picker. The constructor finds the
 * player's current country so that the list opens on it and the focus starts there.
 */
#include "app/options/country_picker.h"

#include <algorithm>
#include <functional>

#include "app/options/country_names.h"
#include "app/player/td_player.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_icon_button.h"
#include "app/toolkit/td_ui_sounds.h"
#include "common/sound/sound.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/notification_center.h"
#include "ui/label.h"
#include "ui/list_view.h"

namespace {

constexpr const char* kCellIdentifier = "cpCell";
constexpr float kRowHeight = 40;
// The flag's room above and below it in a row, and between it and the name.
constexpr float kFlagMargin = 9;
constexpr float kFlagGap = 12;
// The veil of the dark blur over the backdrop.
const Color kDarkVeil = Color::white(0.11f, 0.73f);

// Names come from the game's locale, so the order depends on the language. The stable sort keeps
// countries whose names compare equal in the order of the code list.
std::vector<CountryPicker::Country> sorted_countries() {
  const TorvandaController* root = TorvandaController::sharedInstance();
  const Locale locale = root ? root->default_locale() : Locale("en_US");
  std::vector<CountryPicker::Country> countries;
  for (const std::string& code : Locale::isoCountryCodes())
    countries.push_back({code, locale.displayNameForCountryCode(code)});
  std::stable_sort(countries.begin(), countries.end(),
                   [](const auto& a, const auto& b) { return Locale::compareNames(a.name, b.name) < 0; });
  return countries;
}

// A row: one clear button across the cell, so that taps and the focus of keys and controllers
// reach every row alike.
class CountryPickerCell : public ListCell {
 public:
  CountryPickerCell() {
    button = std::make_shared<Button>();
    button->setTitleFont(UIFont::fontWithName("EtelkaText", 16));
    button->setTitleColor(Color::white(1, 1), kControlStateNormal);
    button->setTitleColor(Color::white(1, 0.6f), kControlStateHighlighted);
    button->setBackgroundColor(Color::clear());
    button->addTarget(
        WeakOwner(), [](Control&) { sound_start_effect(SOUND_UI_SMALL_BUTTON_UP); }, kControlEventTouchDown);
    // Registered once per cell, while onSelect is replaced as the cell is reused. Going through
    // the member makes a tap act on the row shown now, and a cell without a row yet ignores it.
    button->addTarget(
        WeakOwner(),
        [this](Control&) {
          if (onSelect) onSelect();
        },
        kControlEventTouchUpInside);
    addSubview(button);
  }
  // The button follows the cell's bounds on each layout, so the whole row stays tappable when its
  // size changes.
  void layoutSubviews() override {
    ListCell::layoutSubviews();
    button->setFrame(bounds());
  }

  std::shared_ptr<Button> button;
  std::function<void()> onSelect;
};

}  // namespace

// The table's rows and what touching them does.
class CountryPicker::Rows final : public ListViewDataSource, public ListViewDelegate {
 public:
  explicit Rows(CountryPicker& picker) : picker_(picker) {}

  int numberOfItemsInSection(ListView&, int) override { return picker_.numberOfRows(); }
  float heightForRowAtIndexPath(ListView&, IndexPath) override { return kRowHeight * picker_.ips(); }
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) override {
    // Cells are recycled while scrolling, so title, flag, insets and callback are all set again;
    // anything left out could show the previous row's value.
    auto cell = list.dequeueReusableCell<CountryPickerCell>(kCellIdentifier);
    const float ips = picker_.ips();
    cell->button->setTitle(picker_.titleOfRow(path.item), kControlStateNormal);
    cell->button->setImage(picker_.flagOfRow(path.item), kControlStateNormal);
    // With ips = 1, a row 40 high less 9 above and below leaves 22 for the flag.
    cell->button->setImageEdgeInsets({kFlagMargin * ips, 0, kFlagMargin * ips, 0});
    cell->button->setTitleEdgeInsets({0, 2 * kFlagGap * ips, 0, 0});
    // The row number is copied into the callback, since `path` is gone by the time of a tap.
    cell->onSelect = [this, row = path.item] { picker_.selectRow(row); };
    return cell;
  }

 private:
  CountryPicker& picker_;
};

CountryPicker::CountryPicker(const Rect& frame) : TDAlert(frame), countries_(sorted_countries()) {
  setAlpha(0);
  const float ips = ips_;
  const float w = static_cast<float>(TorvandaController::w()),
              h = static_cast<float>(TorvandaController::h());

  auto veil = std::make_shared<View>(bounds());
  veil->setBackgroundColor(kDarkVeil);
  // Lets touches pass the veil, which is there only to darken the backdrop.
  veil->setUserInteractionEnabled(false);
  addSubview(veil);

  const std::optional<std::string>& stored = TDPlayer::currentPlayer().country();
  if (stored && stored->size() == 2) {
    const auto found = std::find_if(countries_.begin(), countries_.end(),
                                    [&](const Country& country) { return country.code == *stored; });
    // The added 1 skips the row for no country: a country at index 4 is in row 5. A stored code
    // that is not in the list leaves focusedRow_ at its initial value.
    if (found != countries_.end()) focusedRow_ = static_cast<int>(found - countries_.begin()) + 1;
  }

  auto title = TDGUIHelper::sharedInstance().labelWithFrame(
      rect_make(10 * ips, 20 * ips, w - 20 * ips, 40 * ips), kMediumFont, static_cast<int>(25 * ips),
      Color::white(1, 1), kNoShadow);
  title->setTextAlignment(TextAlignment::Center);
  title->setText("Please choose a country");
  addSubview(title);

  // Rows keeps a reference to this picker, so it must not be used after the picker is gone.
  rows_ = std::make_shared<Rows>(*this);
  table_ = std::make_shared<ListView>(rect_make(10 * ips, 70 * ips, w - 20 * ips, h - 70 * ips));
  table_->setBackgroundColor(Color::clear());
  table_->setSeparatorColor(Color::white(1, 0.2f));
  table_->setRowHeight(kRowHeight * ips);
  // Must come before the data is loaded, because cells are dequeued under this identifier.
  table_->registerCellClass<CountryPickerCell>(kCellIdentifier);
  table_->setDataSource(rows_);
  table_->setDelegate(rows_);
  addSubview(table_);
  table_->reloadData();
  // Follows reloadData, as the list has to know its rows before it can scroll to one. Without
  // animation, the picker opens already centred on the current country.
  table_->scrollToItemAtIndexPath({0, focusedRow_}, ListScrollPosition::Center, false);

  auto close = std::make_shared<TDIconButton>(rect_make(w - 40 * ips, 0, 40 * ips, 40 * ips));
  close->setContentEdgeInsets({10 * ips, 10 * ips, 10 * ips, 10 * ips});
  if (std::shared_ptr<UIImage> icon = TDImage::imageNamed("editorn_icon_close"))
    close->setImage(icon->imageWithRenderingMode(ImageRenderingMode::Template), kControlStateNormal);
  close->setTintColor(Color::white(1, 0.8f));
  close->addTarget(
      WeakOwner(), [](Control&) { TDUiSounds::smallButtonDown(); }, kControlEventTouchDown);
  close->addTarget(
      rows_, [this](Control&) { back(); }, kControlEventTouchUpInside);
  closeButton_ = close;
  addSubview(closeButton_);
}

CountryPicker::~CountryPicker() = default;

std::string CountryPicker::titleOfRow(int row) const {
  // Row 0 and rows out of range both read as no country, so the index below stays within the
  // vector.
  if (row <= 0 || row > static_cast<int>(countries_.size())) return kNoCountryName;
  return countries_[static_cast<size_t>(row - 1)].name;
}

std::shared_ptr<UIImage> CountryPicker::flagOfRow(int row) const {
  if (row <= 0 || row > static_cast<int>(countries_.size())) return country_flag_image(kNoCountryCode);
  return country_flag_image(countries_[static_cast<size_t>(row - 1)].code);
}

void CountryPicker::selectRow(int row) {
  // Unlike the title and flag lookups, an out-of-range row is ignored here, so it cannot overwrite
  // the player's country.
  if (row < 0 || row >= numberOfRows()) return;
  TDPlayer& player = TDPlayer::currentPlayer();
  player.setCountry(row == 0 ? std::string(kNoCountryCode) : countries_[static_cast<size_t>(row - 1)].code);
  player.savePlayerDataAndSyncToCloud(true);
  // Sent after the player has been changed and saved, so observers that read the country get the
  // new one.
  NotificationCenter::defaultCenter().postNotificationName(kCountryChangedNotification);
  hide(false);
}

std::shared_ptr<View> CountryPicker::preferredFocusedView() {
  // Lays the list out first so that the focused row's cell can exist when it is looked up.
  table_->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<CountryPickerCell>(table_->cellForItemAtIndexPath({0, focusedRow_}));
  // The focus goes to the button inside the cell, which handles the taps; if the cell is not
  // found, no view is preferred.
  return cell ? std::static_pointer_cast<View>(cell->button) : nullptr;
}

// Returns the close button, so escape and a tap on the cross can share the same control.
std::shared_ptr<Control> CountryPicker::escapeButton() const { return closeButton_; }
