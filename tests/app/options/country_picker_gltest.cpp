// The country picker on a phone and a tablet (headless GL, hand-driven clock): its rows and their
// order, the row it opens on, what a choice stores and announces, the close button, and the list
// as the player sees it opened on Germany.
#include <gtest/gtest.h>

#include <vector>

#include "app/options/country_names.h"
#include "app/options/country_picker.h"
#include "app/player/td_player.h"
#include "app/shell/torvanda_controller.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/notification_center.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/picture_ink.h"
#include "ui/button.h"
#include "ui/list_view.h"

namespace {

// Too strict for a translucent white: 0.8 of 255 is 204 over black, below 215. That is why the
// looser test with 170 exists next to it.
bool white(const UIImage::Pixel& p) { return p.r > 215 && p.g > 215 && p.b > 215; }
// The close cross is white at 0.8 over the dark backdrop.
bool light(const UIImage::Pixel& p) { return p.r > 170 && p.g > 170 && p.b > 170; }

// Counts instead of flags, so a test sees both which way the alert ended and whether it reported
// that more than once.
class RecordingDelegate : public TDAlertDelegate {
 public:
  void alertConfirmed(TDAlert&) override { ++confirmed; }
  void alertDismissed(TDAlert&) override { ++dismissed; }
  int confirmed = 0, dismissed = 0;
};

class CountryPickerTest : public DevicePicturesTest {
 protected:
  // The base set-up comes first because the controller is built from its world. The observer is
  // added after the home screen is up, so nothing posted during the start is counted. Its callback
  // writes to this fixture and must not outlive it.
  void SetUp() override {
    DevicePicturesTest::SetUp();
    controller = TorvandaController::create(world.shellServices(settings));
    loop.advance(3.2);  // splash, home, its cover gone
    NotificationCenter::defaultCenter().addObserver(observer, kCountryChangedNotification, nullptr,
                                                    [this](const Notification&) { ++posted; });
  }
  // The country is stored before the picker is built, since the picker opens on the player's
  // country. Storing it does not raise the posted count. The clock then passes the end of the
  // opening animation, and the layout pass makes sure the cells exist for rowButton.
  std::shared_ptr<CountryPicker> open(std::optional<std::string> stored) {
    TDPlayer::currentPlayer().setCountry(std::move(stored));
    auto picker = std::make_shared<CountryPicker>(rect_make(0, 0, w(), h()));
    controller->showAlert(picker, delegate);
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
    picker->layoutIfNeeded();
    return picker;
  }
  // Row 0 is the nation, so a country at index 0 is on row 1. Gives -1 for a code the list does
  // not have.
  static int rowOf(const CountryPicker& picker, const std::string& code) {
    for (size_t i = 0; i < picker.countries().size(); ++i)
      if (picker.countries()[i].code == code) return static_cast<int>(i) + 1;
    return -1;
  }
  // Null when the table has no cell for the row, which callers use to check that a row is in
  // sight. Otherwise it returns the first button directly inside the cell.
  static std::shared_ptr<Button> rowButton(const CountryPicker& picker, int row) {
    std::shared_ptr<ListCell> cell = picker.table()->cellForItemAtIndexPath({0, row});
    if (!cell) return nullptr;
    for (const auto& view : cell->subviews())
      if (auto button = std::dynamic_pointer_cast<Button>(view)) return button;
    return nullptr;
  }

  std::shared_ptr<TorvandaController> controller;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<int> observer = std::make_shared<int>(0);
  int posted = 0;
};

TEST_P(CountryPickerTest, OneRowPerCountryAfterTheNationInNameOrder) {
  auto picker = open(std::nullopt);
  // Stops the test if a country is missing or extra, before the order is checked pair by pair.
  ASSERT_EQ(picker->countries().size(), Locale::isoCountryCodes().size());
  EXPECT_EQ(picker->table()->numberOfItemsInSection(0), static_cast<int>(picker->countries().size()) + 1);
  EXPECT_EQ(picker->titleOfRow(0), "Dustrek Nation");
  // Starts at 1 because each name is compared with the one before it. Equal names are allowed, and
  // the order is that of Locale::compareNames, not of raw bytes.
  for (size_t i = 1; i < picker->countries().size(); ++i)
    EXPECT_LE(Locale::compareNames(picker->countries()[i - 1].name, picker->countries()[i].name), 0)
        << picker->countries()[i - 1].name << " before " << picker->countries()[i].name;
  // A fixed locale, so the expected names do not depend on the language of the machine.
  const Locale english("en_US");
  for (const auto& country : picker->countries()) {
    EXPECT_EQ(country.name, english.displayNameForCountryCode(country.code));
    EXPECT_FALSE(country.name.empty()) << country.code;
  }
  EXPECT_EQ(picker->titleOfRow(rowOf(*picker, "DE")), "Germany");
  EXPECT_EQ(rowButton(*picker, 0)->currentTitle(), "Dustrek Nation");
}

TEST_P(CountryPickerTest, OpensCentredOnAStoredCountryElseOnTheNation) {
  struct Case {
    std::optional<std::string> stored;
    std::string code;  // of the row it opens on; empty: row 0
  };
  // Beside two real countries: the nation's own code, an unknown code of the right length, codes
  // too short and too long, an empty one, and none at all. All but the first two must open on row
  // 0.
  const Case cases[] = {{"DE", "DE"}, {"FI", "FI"}, {"xx", ""}, {"ZZ", ""},
                        {"D", ""},    {"DEU", ""},  {"", ""},   {std::nullopt, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(none)"));
    auto picker = open(c.stored);
    const int row = c.code.empty() ? 0 : rowOf(*picker, c.code);
    EXPECT_EQ(picker->focusedRow(), row);
    std::shared_ptr<Button> button = rowButton(*picker, row);
    ASSERT_TRUE(button) << "the row is in sight";
    EXPECT_EQ(picker->preferredFocusedView(), button) << "keys and controllers start on it";
    if (row > 0) {
      const Rect frame = picker->table()->rectForItemAtIndexPath({0, row});
      // The row's frame is in content coordinates, so the scroll offset is taken off to get its
      // place in the visible table. A row at 3000, 50 high, with an offset of 2825 has its middle
      // at 3000 + 25 - 2825 = 200, the centre of a table 400 high.
      const float middle = frame.origin.y + frame.size.height / 2 - picker->table()->contentOffset().y;
      EXPECT_NEAR(middle, picker->table()->bounds().size.height / 2, frame.size.height);
    }
    // Closes this picker and waits for its animation, so the next row does not open a second one
    // above it.
    picker->closeButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
  }
}

TEST_P(CountryPickerTest, AChoiceIsStoredSavedAnnouncedOnceAndClosesDismissed) {
  struct Case {
    std::string tapped;  // code of the row; empty: row 0
    std::string stored;
  };
  // The nation's row carries no country code of its own and must store "xx", not an empty text.
  const Case cases[] = {{"DE", "DE"}, {"", "xx"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Both counters run on through the fixture's life, so they are cleared for each row to make
    // "once" mean once per choice.
    posted = 0;
    delegate->dismissed = 0;
    auto picker = open("FI");
    const int row = c.tapped.empty() ? 0 : rowOf(*picker, c.tapped);
    // The picker opens on Finland, so the wanted row may be out of sight and have no cell. It is
    // scrolled there without animation and laid out before its button is looked up.
    picker->table()->scrollToItemAtIndexPath({0, row}, ListScrollPosition::Center, false);
    picker->layoutIfNeeded();
    std::shared_ptr<Button> button = rowButton(*picker, row);
    ASSERT_TRUE(button);
    button->sendActionsForControlEvents(kControlEventTouchDown);
    button->sendActionsForControlEvents(kControlEventTouchUpInside);
    // The country and the announcement are checked before the clock moves: both happen in the tap
    // itself, while the removal of the picker waits for the animation.
    EXPECT_EQ(TDPlayer::currentPlayer().country(), c.stored);
    EXPECT_EQ(posted, 1);
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
    EXPECT_FALSE(picker->superview());
    EXPECT_EQ(delegate->dismissed, 1);
    EXPECT_EQ(delegate->confirmed, 0);
    world.makePlayer();
    EXPECT_EQ(TDPlayer::currentPlayer().country(), c.stored) << "read back from the saved profile";
  }
}

// The player has "FI" from open, and that must still be there after a full tap on the close
// button. The delegate hears the same dismissal as after a choice, so only the country and the
// posted count tell the two apart.
TEST_P(CountryPickerTest, TheCloseButtonStoresAndPostsNothing) {
  auto picker = open("FI");
  picker->closeButton()->sendActionsForControlEvents(kControlEventTouchDown);
  picker->closeButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_FALSE(picker->superview());
  EXPECT_EQ(delegate->dismissed, 1);
  EXPECT_EQ(posted, 0);
  EXPECT_EQ(TDPlayer::currentPlayer().country(), "FI");
}

TEST_P(CountryPickerTest, ThePictureShowsTheTitleAndGermanyInTheMiddle) {
  auto picker = open("DE");
  std::shared_ptr<UIImage> image = draw(*controller->view(), "country_picker");
  ASSERT_TRUE(image);
  const View& root = *controller->view();
  // A band across the full width from 20 to 60 units below the top. With 2 pixels to a unit it
  // covers 40 to 120.
  const Rect title = rect_make(0, 20 * picker->ips(), w(), 40 * picker->ips());
  EXPECT_GT(ink(*image, title, white).count, 100) << "the title";
  std::shared_ptr<Button> germany = rowButton(*picker, picker->focusedRow());
  ASSERT_TRUE(germany);
  const Rect row = pixels_of(*germany, root);
  // The list takes the space below a strip of 70 units, so its middle is that strip plus half of
  // the rest. With a height of 800 and 1 pixel to a unit it is 70 + 365 = 435. One row's height of
  // difference is allowed.
  EXPECT_NEAR(row.origin.y + row.size.height / 2, 70 * picker->ips() + (h() - 70 * picker->ips()) / 2,
              row.size.height);
  EXPECT_GT(ink(*image, row, light).count, 40) << "its name";
  const Rect close = pixels_of(*picker->closeButton(), root);
  EXPECT_GT(ink(*image, close, light).count, 10) << "the close cross";
}

TEST_P(CountryPickerTest, EveryRowShowsItsCountrysFlagBeforeItsName) {
  // The United Kingdom lies close to Ukraine and the United States in name order, so opening on it
  // brings all three rows examined below into sight.
  auto picker = open("GB");
  // Covers the whole list, including rows scrolled out of sight, because flagOfRow is asked by row
  // number and needs no cell.
  for (int row = 0; row < picker->numberOfRows(); ++row) {
    const std::string code = row == 0 ? "xx" : picker->countries()[static_cast<size_t>(row - 1)].code;
    // Has to be checked apart from the comparison below, where two missing images would count as
    // equal.
    EXPECT_TRUE(picker->flagOfRow(row)) << code;
    EXPECT_EQ(picker->flagOfRow(row), country_flag_image(code)) << code;
  }
  std::shared_ptr<UIImage> image = draw(*controller->view(), "country_picker_flags");
  ASSERT_TRUE(image);
  const View& root = *controller->view();
  const auto blue = [](const UIImage::Pixel& p) { return p.b > 80 && p.r < 60 && p.g < 100; };
  const auto red = [](const UIImage::Pixel& p) { return p.r > 150 && p.g < 80 && p.b < 90; };
  const auto whiteish = [](const UIImage::Pixel& p) { return p.r > 220 && p.g > 220 && p.b > 220; };
  // The thin stripes of a small flag blend with the white between them.
  const auto reddish = [](const UIImage::Pixel& p) { return p.r > 150 && p.r > p.g + 50 && p.r > p.b + 40; };
  const auto yellow = [](const UIImage::Pixel& p) { return p.r > 200 && p.g > 170 && p.b < 80; };
  const struct {
    const char* code;
    std::vector<PixelTest> colours;
  } rows[] = {{"GB", {blue, red, whiteish}}, {"US", {blue, reddish}}, {"UA", {blue, yellow}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    std::shared_ptr<Button> button = rowButton(*picker, rowOf(*picker, row.code));
    ASSERT_TRUE(button) << "in sight";
    ASSERT_EQ(button->imageView()->image(), country_flag_image(row.code));
    const Rect flag = pixels_of(*button->imageView(), root);
    EXPECT_GT(flag.size.width, 20);
    // The flag's right edge must lie left of the label's left edge, so the two may not overlap at
    // all.
    EXPECT_LT(flag.maxX(), pixels_of(*button->titleLabel(), root).minX()) << "before the name";
    // Each colour must fill more than a twentieth of the flag: in one of 60 by 40 pixels that is
    // more than 2400 / 20 = 120. Stray edge pixels do not reach that.
    const int area = static_cast<int>(flag.size.width * flag.size.height);
    for (size_t i = 0; i < row.colours.size(); ++i)
      EXPECT_GT(ink(*image, flag, row.colours[i]).count, area / 20) << "colour " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, CountryPickerTest, testing::Values("iPhone8,1", "iPad7,5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Test names must be unique within a suite. A third device would also
                           // be called "Tablet" here, so adding one means extending this choice.
                           return std::string(info.index == 0 ? "Phone" : "Tablet");
                         });

}  // namespace
