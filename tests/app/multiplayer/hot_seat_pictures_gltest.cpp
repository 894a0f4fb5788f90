// What the player sees of the hot-seat dialogs, drawn with GL on a phone and a tablet: the player
// dialog for a new player and for editing one, and the rules dialog.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/multiplayer/hot_seat_player_alert.h"
#include "app/multiplayer/hot_seat_rules_alert.h"
#include "app/multiplayer/party_play.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_icon_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/support/hot_seat_pictures_test.h"
#include "tests/support/picture_ink.h"
#include "ui/label.h"
#include "ui/text_field.h"

namespace {

// Each channel must exceed 205, so the blended edge pixels of a letter drop out. The counts taken
// with it are therefore smaller than the letters look, and the tests ask only for a minimum.
bool white_text(const UIImage::Pixel& p) { return p.r > 205 && p.g > 205 && p.b > 205; }
bool dark_text(const UIImage::Pixel& p) { return p.r < 70 && p.g < 70 && p.b < 70; }
// Blue has to lead red by more than 60, so neither grey nor white can pass, however bright: in
// (200, 200, 200) the lead is 0.
bool glossy_blue(const UIImage::Pixel& p) { return p.b > 150 && p.b > p.r + 60 && p.g > 70; }
// Blue can be at most 28 above red here (13 from red to green, 15 from green to blue), so no pixel
// counts both as light grey and as glossy blue. Pure white does pass.
bool light_grey(const UIImage::Pixel& p) {
  return p.r > 160 && std::abs(p.r - p.g) < 14 && std::abs(p.g - p.b) < 16;
}
// The selected rule's bright blue backing.
bool selected_blue(const UIImage::Pixel& p) { return p.b > 200 && p.g > 150 && p.r < 60; }
// The reddish dirt behind the dialogs, darkened.
bool dirt(const UIImage::Pixel& p) { return p.r > p.b + 12 && p.r >= p.g && p.r < 200; }

// The result is a float, so the fractions the tests take of it, such as a third or a tenth, are
// not cut to whole pixels.
float area_of(const Rect& r) { return r.size.width * r.size.height; }

// Each test presents a dialog, draws the controller's view into an image and measures regions of
// it. The rects come from pixels_of with that same view as root, so they fit only an image drawn
// from it. A layout change after drawing calls for a new image.
class HotSeatDialogPicturesTest : public HotSeatPicturesTest {
 protected:
  // The dirt shows in the empty band left of the title.
  void expectDirtBackdrop(const UIImage& image, const Rect& title) {
    // The band starts 4 pixels in and ends 4 before the title: with the title at x 100 it is 92
    // wide and runs from 4 to 96. The max keeps it at least 8 wide when the title begins near the
    // left edge.
    const Rect band = rect_make(4, title.minY(), std::max(title.minX() - 8, 8.0f), title.size.height);
    // A fifth of the band may miss the colour test, which leaves room for very dark or very light
    // grains in the dirt.
    EXPECT_GT(ink(image, band, dirt).count, area_of(band) * 0.8f);
  }
};

TEST_P(HotSeatDialogPicturesTest, TheNewPlayerDialogShowsItsFieldSchemeAndAddButton) {
  // With no player record the dialog is the one for a new player; the edit test passes a record
  // instead.
  auto dialog = std::make_shared<HotSeatPlayerAlert>(nullptr);
  present(dialog);
  const View& root = *controller->view();
  std::shared_ptr<UIImage> image = draw(*controller->view(), "hot_seat_new_player");
  ASSERT_TRUE(image);

  const Rect title = pixels_of(*dialog->titleLabel(), root);
  EXPECT_GT(ink(*image, title, white_text).count, 150);
  expectDirtBackdrop(*image, title);
  // The empty field: a lighter box, and no text in it.
  const Rect field = pixels_of(*dialog->aliasField(), root);
  EXPECT_GT(field.minY(), title.maxY());
  // There is no tolerance here: a single pixel with its three channels above 205 counts as text
  // and fails the test, so the box itself has to stay darker than that.
  EXPECT_EQ(ink(*image, field, white_text).count, 0);
  const UIImage::Pixel inField =
      image->pixelAt(static_cast<int>(field.midX()), static_cast<int>(field.midY()));
  // This point lies 20 pixels left of the field at the same height, so the two samples differ by
  // the field's own shade and not by their place up or down the screen.
  const UIImage::Pixel beside =
      image->pixelAt(static_cast<int>(field.minX() - 20), static_cast<int>(field.midY()));
  // The 90 is spread over three channels, so the box must be more than 30 levels lighter per
  // channel on average.
  EXPECT_GT(inField.r + inField.g + inField.b, beside.r + beside.g + beside.b + 90);
  // The scheme in white letters under the field.
  const Rect scheme = pixels_of(*dialog->controlsButton(), root);
  EXPECT_GT(scheme.minY(), field.maxY());
  EXPECT_GT(ink(*image, scheme, white_text).count, 60);
  // One blue add button at the bottom in the middle, the close cross in the top right corner.
  const Rect add = pixels_of(*dialog->saveButton(), root);
  EXPECT_NEAR(add.midX(), w() / 2, 2);
  // The button's lower edge must lie within 20 scaled points of the bottom, which holds on both
  // devices because the distance grows with the scale.
  EXPECT_GT(add.maxY(), h() - 20 * TorvandaController::iphone_scale());
  // The inset keeps the rim and rounded corners out of the count, while the third is taken of the
  // whole button. The gloss and the dark title may use up the rest.
  EXPECT_GT(ink(*image, inset(add, 6), glossy_blue).count, area_of(add) / 3);
  EXPECT_GT(ink(*image, inset(add, 6), dark_text).count, 30);
  const Rect close = pixels_of(*dialog->closeButton(), root);
  EXPECT_GT(close.minX(), w() - 50 * TorvandaController::iphone_scale());
  // The limit is 150 and not the 205 of white_text, since the cross has thin strokes that blend
  // more with what lies behind them.
  const Ink cross =
      ink(*image, close, [](const UIImage::Pixel& p) { return p.r > 150 && p.g > 150 && p.b > 150; });
  EXPECT_GT(cross.count, 20);
  // The width rules out a small blot that has enough pixels but does not spread like a cross.
  EXPECT_GT(cross.width(), close.size.width / 4);
}

TEST_P(HotSeatDialogPicturesTest, TheEditDialogShowsTheNicknameAndDeleteBesideSave) {
  // The player has to be in the party before the dialog is made, because the dialog is given his
  // record.
  party->addPlayer("Wide Wally", 2, 0);
  auto dialog = std::make_shared<HotSeatPlayerAlert>(party->players()[0], true);
  present(dialog);
  const View& root = *controller->view();
  std::shared_ptr<UIImage> image = draw(*controller->view(), "hot_seat_edit_player");
  ASSERT_TRUE(image);

  const Rect field = pixels_of(*dialog->aliasField(), root);
  const Ink nickname = ink(*image, field, white_text);
  EXPECT_GT(nickname.count, 60);
  // The ink must span more than a quarter of the field, so a few bright pixels in one spot do not
  // pass for a nickname.
  EXPECT_GT(nickname.width(), field.size.width / 4);
  const Rect remove = pixels_of(*dialog->deleteButton(), root);
  const Rect save = pixels_of(*dialog->saveButton(), root);
  // Delete must end left of the centre line and save begin right of it, so the two cannot touch;
  // the equal middle heights put them in one row.
  EXPECT_LT(remove.maxX(), w() / 2);
  EXPECT_GT(save.minX(), w() / 2);
  EXPECT_NEAR(remove.midY(), save.midY(), 1);
  EXPECT_GT(ink(*image, inset(remove, 6), light_grey).count, area_of(remove) / 3);
  EXPECT_GT(ink(*image, inset(save, 6), glossy_blue).count, area_of(save) / 3);
  EXPECT_GT(ink(*image, inset(remove, 6), dark_text).count, 30);
}

// Whether the areas share more than their edges' pixel.
bool overlapping(const Rect& a, const Rect& b) {
  // An overlap of up to one pixel does not count. With a from 0 to 100, a b starting at 99 gives
  // 100 < 100 and is clear of it, while one starting at 98 overlaps if the other sides do too.
  return a.minX() + 1 < b.maxX() && b.minX() + 1 < a.maxX() && a.minY() + 1 < b.maxY() &&
         b.minY() + 1 < a.maxY();
}

TEST_P(HotSeatDialogPicturesTest, WithoutASensorTiltSteeringIsMarkedUnavailableUnderTheScheme) {
  // The second argument says whether there is a sensor; false is what brings up the note for tilt
  // steering.
  auto dialog = std::make_shared<HotSeatPlayerAlert>(nullptr, false);
  present(dialog);
  dialog->changeControls();
  dialog->changeControls();
  // Two changes must have reached scheme 2. The test stops here otherwise, since the checks below
  // make sense for that scheme alone.
  ASSERT_EQ(dialog->controlsIndex(), 2);
  const View& root = *controller->view();
  std::shared_ptr<UIImage> image = draw(*controller->view(), "hot_seat_tilt_unavailable");
  ASSERT_TRUE(image);
  const auto red = [](const UIImage::Pixel& p) { return p.r > 170 && p.g < 100 && p.b < 80; };
  ASSERT_TRUE(dialog->unavailableNote());
  const Rect note = pixels_of(*dialog->unavailableNote(), root);
  // Half the area is enough because the white words cover part of the red, and white fails the red
  // test by its green and blue.
  EXPECT_GT(ink(*image, note, red).count, area_of(note) / 2) << "the red note";
  EXPECT_GT(ink(*image, note, white_text).count, 100) << "its words";
  // Under the scheme it speaks of, over the add button, which is greyed.
  const Rect scheme = pixels_of(*dialog->controlsButton(), root);
  const Rect add = pixels_of(*dialog->saveButton(), root);
  // The note may share one edge pixel with its neighbours, the same allowance that overlapping
  // makes.
  EXPECT_GE(note.minY(), scheme.maxY() - 1);
  EXPECT_LE(note.maxY(), add.minY() + 1);
  EXPECT_FALSE(overlapping(note, scheme));
  EXPECT_FALSE(overlapping(note, add));
  // Under a tenth counts as grey and over a third as blue, so a half-tinted button satisfies
  // neither this check nor the one after the next change.
  EXPECT_LT(ink(*image, inset(add, 6), glossy_blue).count, area_of(add) / 10);

  // The next scheme needs no sensor: no note, the add button blue again.
  dialog->changeControls();
  // A new picture is needed after the change, but the rects measured before are kept: the place
  // where the note was is searched for leftover red.
  image = draw(*controller->view(), "hot_seat_tilt_unavailable_next");
  ASSERT_TRUE(image);
  EXPECT_EQ(ink(*image, note, red).count, 0);
  EXPECT_GT(ink(*image, inset(add, 6), glossy_blue).count, area_of(add) / 3);
}

TEST_P(HotSeatDialogPicturesTest, TheRulesDialogShowsBothGroupsSideBySideWithTheRulesSelected) {
  // The restart rule is set before the dialog is made, so the dialog opens with it. The order of
  // play is left alone and is expected at worst first.
  party->setRestartRule(PartyPlay::kRestartToCheckpoint);
  auto dialog = std::make_shared<HotSeatRulesAlert>(controller->view()->bounds());
  present(dialog);
  const View& root = *controller->view();
  std::shared_ptr<UIImage> image = draw(*controller->view(), "hot_seat_rules");
  ASSERT_TRUE(image);

  // The expectSelected calls below pick buttons by their position in these two arrays, so a change
  // of order here has to be made there as well.
  const std::shared_ptr<TDBlurredButton> order[] = {dialog->orderBestFirstButton(),
                                                    dialog->orderWorstFirstButton()};
  const std::shared_ptr<TDBlurredButton> restarts[] = {dialog->restStartButton(), dialog->restCheckButton(),
                                                       dialog->restForbiddenButton()};
  // The extra pixel lets a button end exactly on the centre line.
  for (const auto& button : order) EXPECT_LT(pixels_of(*button, root).maxX(), w() / 2 + 1);
  for (const auto& button : restarts) EXPECT_GT(pixels_of(*button, root).minX(), w() / 2 - 1);
  // Only the current rules are blue, with dark titles; the others show white titles.
  const auto expectSelected = [&](const TDBlurredButton& button, bool selected) {
    const Rect area = inset(pixels_of(button, root), 3);
    const Ink blue = ink(*image, area, selected_blue);
    if (selected) {
      EXPECT_GT(blue.count, area_of(area) / 2);
      EXPECT_GT(ink(*image, area, dark_text).count, 30);
    } else {
      // Not one bright blue pixel is allowed, which also catches a highlight spilling over from a
      // neighbour by more than the 3 pixels cut off at the edge.
      EXPECT_EQ(blue.count, 0);
      EXPECT_GT(ink(*image, area, white_text).count, 30);
    }
  };
  // The five calls together show that each group has exactly one selected rule.
  expectSelected(*order[0], false);
  expectSelected(*order[1], true);
  expectSelected(*restarts[0], false);
  expectSelected(*restarts[1], true);
  expectSelected(*restarts[2], false);

  const Rect confirm = pixels_of(*dialog->confirmRulesButton(), root);
  EXPECT_NEAR(confirm.midX(), w() / 2, 2);
  EXPECT_GT(ink(*image, inset(confirm, 6), light_grey).count, area_of(confirm) / 3);
}

INSTANTIATE_TEST_SUITE_P(Devices, HotSeatDialogPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // The name depends on the index alone. A third device would be called
                           // Tablet too, and GoogleTest does not accept the same name twice in a
                           // suite.
                           return info.index == 0 ? "Phone" : "Tablet";
                         });

}  // namespace
