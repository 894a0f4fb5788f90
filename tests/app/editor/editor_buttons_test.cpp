// The four editor button kinds as their factories dress them: each look over the kinds and states
// as it shows 0.2 s later, the disabled round button's icon, and a press that leaves the control's
// own highlighted flag alone.
#include "app/editor/editor_buttons.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/editor/editor_gui.h"
#include "tests/support/fake_app_shell.h"
#include "tests/support/ui_screen_test.h"
#include "ui/ui_image.h"
#include "ui/window.h"

namespace {

// Puts a fake app shell in place for each test and takes it out again, so no later test sees it.
// The member initialiser runs before the constructor's body, so the shell already exists when it
// is installed.
class EditorButtonsTest : public UiScreenTest {
 protected:
  EditorButtonsTest() { AppShell::setSharedInstance(shell); }
  ~EditorButtonsTest() override { AppShell::setSharedInstance({}); }

  std::shared_ptr<FakeAppShell> shell = std::make_shared<FakeAppShell>();
};

enum class ButtonKind { RoundedRect, Round, SmallRound, Submenu };
// The last change is two steps in one: the button is disabled and then released, which is how a
// submenu tool ends its touch after being chosen.
enum class ButtonChange { HighlightOn, HighlightOff, EnableOn, EnableOff, HighlightOffWhileDisabled };

// Builds each kind through the same factories the editor uses. Round and Submenu both go through
// makeRoundButton with the same icon, so any difference between their looks comes from the button
// class and not from how it was dressed.
std::shared_ptr<Button> editor_button_of(ButtonKind kind) {
  const std::shared_ptr<UIImage> icon = UIImage::imageNamed("editorn_icon_zoom");
  switch (kind) {
    case ButtonKind::RoundedRect: {
      auto button = std::make_shared<EditorRoundedRectButton>();
      TorvandaEditorGUI::makeTextButton(*button, rect_make(0, 0, 80, 30), "ALL");
      return button;
    }
    case ButtonKind::Round: {
      auto button = std::make_shared<EditorRoundButton>();
      TorvandaEditorGUI::makeRoundButton(*button, icon);
      return button;
    }
    case ButtonKind::SmallRound: {
      auto button = std::make_shared<EditorSmallRoundButton>();
      TorvandaEditorGUI::makeSmallRoundButton(*button, "1");
      return button;
    }
    case ButtonKind::Submenu: {
      auto button = std::make_shared<EditorRoundSubmenuButton>();
      TorvandaEditorGUI::makeRoundButton(*button, icon);
      return button;
    }
  }
  // Reached only by a value outside the enum, as each named kind returns from its own case.
  return nullptr;
}

void change_button(Button& button, ButtonChange change) {
  switch (change) {
    case ButtonChange::HighlightOn:
      button.setHighlighted(true);
      break;
    case ButtonChange::HighlightOff:
      button.setHighlighted(false);
      break;
    case ButtonChange::EnableOn:
      button.setEnabled(true);
      break;
    case ButtonChange::EnableOff:
      button.setEnabled(false);
      break;
    case ButtonChange::HighlightOffWhileDisabled:
      // Disabling has to come first. The release must find the button already disabled, or it
      // would be tested as an ordinary release.
      button.setEnabled(false);
      button.setHighlighted(false);
      break;
  }
}

// One expected look. An empty tint or title means that the row leaves that colour unchecked, while
// the background and the scale are compared in every row.
struct EditorButtonLook {
  const char* name;
  ButtonKind kind;
  ButtonChange change;
  Color background;
  std::optional<Color> tint;
  std::optional<Color> title;
  float scale;
};

// The background of a submenu tool both while it is pressed and while it is chosen.
const Color kChosenToolBlue = colorWithHex(0x17D2FA);

// A tool released while chosen and a tool that is simply disabled share all their colours and
// differ only in scale: 1.05 after the release, 1 after plain disabling. Keep them as separate
// rows, because they reach the chosen look by different calls.
const EditorButtonLook kEditorButtonLooks[] = {
    // Text buttons of the panels.
    {"rect pressed",
     ButtonKind::RoundedRect,
     ButtonChange::HighlightOn,
     Color::white(1, 1),
     {},
     Color::white(0.1f, 1),
     1},
    {"rect released",
     ButtonKind::RoundedRect,
     ButtonChange::HighlightOff,
     Color::white(0.82f, 0.8f),
     {},
     Color::white(0.2f, 1),
     1},
    {"rect enabled",
     ButtonKind::RoundedRect,
     ButtonChange::EnableOn,
     Color::white(0.82f, 0.8f),
     {},
     Color::white(0.2f, 1),
     1},
    {"rect disabled",
     ButtonKind::RoundedRect,
     ButtonChange::EnableOff,
     Color::white(0.7f, 0.5f),
     {},
     Color::white(0.1f, 1),
     1},
    // Dark round buttons.
    {"round pressed",
     ButtonKind::Round,
     ButtonChange::HighlightOn,
     Color::white(1, 1),
     Color::white(0.1f, 1),
     {},
     1.05f},
    {"round released",
     ButtonKind::Round,
     ButtonChange::HighlightOff,
     Color::white(0.1f, 0.8f),
     Color::white(1, 0.7f),
     {},
     1},
    // Small round buttons.
    {"small pressed", ButtonKind::SmallRound, ButtonChange::HighlightOn, Color::white(0.8f, 0.6f),
     Color::white(1, 1), Color::white(1, 1), 1.03f},
    {"small released", ButtonKind::SmallRound, ButtonChange::HighlightOff, Color::clear(),
     Color::white(1, 0.7f), Color::white(1, 0.7f), 1},
    // Submenu tools: the chosen one is disabled and blue.
    {"tool pressed", ButtonKind::Submenu, ButtonChange::HighlightOn, kChosenToolBlue, Color::white(0.1f, 1),
     Color::white(0.1f, 1), 1.05f},
    {"tool released", ButtonKind::Submenu, ButtonChange::HighlightOff, Color::clear(), Color::white(1, 0.7f),
     Color::white(1, 0.7f), 1},
    {"tool released while chosen", ButtonKind::Submenu, ButtonChange::HighlightOffWhileDisabled,
     kChosenToolBlue, Color::white(0.1f, 1), Color::white(0.1f, 1), 1.05f},
    {"tool enabled", ButtonKind::Submenu, ButtonChange::EnableOn, Color::clear(), Color::white(1, 0.7f),
     Color::white(1, 0.7f), 1},
    {"tool chosen", ButtonKind::Submenu, ButtonChange::EnableOff, kChosenToolBlue, Color::white(0.1f, 1),
     Color::white(0.1f, 1), 1},
};

// Compares channel by channel within 0.001, as the colours pass through float animation. The row's
// name goes into each message because one loop runs the whole table.
void expect_editor_color(const Color& actual, const Color& expected, const char* what, const char* row) {
  EXPECT_NEAR(actual.r, expected.r, 1e-3) << row << ": " << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-3) << row << ": " << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-3) << row << ": " << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-3) << row << ": " << what;
}

TEST_F(EditorButtonsTest, EachKindShowsItsLookForEachStateAfterTheFifthOfASecond) {
  for (const EditorButtonLook& row : kEditorButtonLooks) {
    std::shared_ptr<Button> button = editor_button_of(row.kind);
    // Lets any change of look begun by the factory finish first, so that the 0.2 seconds below
    // belong to the tested change alone.
    loop.advance(1);
    change_button(*button, row.change);
    loop.advance(0.2);
    // The presentation holds what is on screen at this moment of the animation, so the check fails
    // if the look takes longer than 0.2 seconds to arrive.
    const ViewPresentation shown = button->presentation();
    expect_editor_color(shown.backgroundColor, row.background, "background", row.name);
    if (row.tint)
      expect_editor_color(button->imageView()->presentation().tintColor, *row.tint, "tint", row.name);
    if (row.title) expect_editor_color(button->titleLabel()->textColor(), *row.title, "title", row.name);
    // The a and d entries of an affine transform are its horizontal and vertical scale, so the two
    // together show that the button grows evenly.
    EXPECT_FLOAT_EQ(shown.transform.a, row.scale) << row.name;
    EXPECT_FLOAT_EQ(shown.transform.d, row.scale) << row.name;
    // Holds for the pressed rows too, although setHighlighted(true) was called on them: the call
    // changes the look and leaves the flag down.
    EXPECT_FALSE(button->isHighlighted()) << row.name;
  }
}

TEST_F(EditorButtonsTest, TheFactoriesSizeAndDressTheButtons) {
  // The factories size the buttons by the shell's scale, so it has to be set before the first one
  // is made.
  shell->phoneScale = 2;
  std::shared_ptr<Button> round = editor_button_of(ButtonKind::Round);
  EXPECT_EQ(round->frame(), rect_make(0, 0, 80, 80));
  // Half the side of 80, which makes the square a circle. The small button follows the same rule
  // with 36 for a side of 72.
  EXPECT_FLOAT_EQ(round->layer().cornerRadius, 40);
  // Insets of 16 on both sides of an 80 point button leave 48 points for the icon.
  EXPECT_EQ(round->imageEdgeInsets(), (EdgeInsets{16, 16, 16, 16}));
  // A template image is drawn in the tint colour. Without this mode the tints in the table of
  // looks would not show on the icon.
  EXPECT_EQ(round->imageForState(kControlStateNormal)->renderingMode(), ImageRenderingMode::Template);
  std::shared_ptr<Button> small = editor_button_of(ButtonKind::SmallRound);
  EXPECT_EQ(small->frame(), rect_make(0, 0, 72, 72));
  EXPECT_FLOAT_EQ(small->layer().cornerRadius, 36);
  EXPECT_EQ(small->titleFont().name, "EtelkaText-Bold");
  EXPECT_FLOAT_EQ(small->titleFont().size, 28);
  std::shared_ptr<Button> text = editor_button_of(ButtonKind::RoundedRect);
  EXPECT_EQ(text->currentTitle(), "ALL");
  EXPECT_FLOAT_EQ(text->layer().cornerRadius, 12);
  EXPECT_EQ(text->titleFont().name, "EtelkaMedium");
  EXPECT_FLOAT_EQ(text->titleFont().size, 18);
}

// A disabled button must go on using the image of its normal state at full alpha. For submenu
// tools this matters most, since the chosen one is disabled and still has to be easy to read.
TEST_F(EditorButtonsTest, ADisabledRoundButtonKeepsItsIconUnfaded) {
  for (ButtonKind kind : {ButtonKind::Round, ButtonKind::Submenu}) {
    std::shared_ptr<Button> button = editor_button_of(kind);
    button->setEnabled(false);
    loop.advance(0.2);
    ASSERT_NE(button->currentImage(), nullptr);
    EXPECT_EQ(button->currentImage(), button->imageForState(kControlStateNormal));
    EXPECT_FLOAT_EQ(button->imageView()->alpha(), 1);
  }
}

// Sends a real touch through a window, where the table test calls the setters directly. It shows
// that press and release reach the same looks and that the touch still counts as a tap.
TEST_F(EditorButtonsTest, APressShowsThePressedLookButNeverSetsTheControlsHighlightedFlag) {
  auto window = std::make_shared<Window>(rect_make(0, 0, 200, 200));
  std::shared_ptr<Button> button = editor_button_of(ButtonKind::Round);
  // Puts the button's middle exactly where the touches below begin and end, so the release falls
  // inside it.
  button->setCenter({100, 100});
  window->addSubview(button);
  int ups = 0;
  button->addTarget(
      {}, [&ups](Control&) { ++ups; }, kControlEventTouchUpInside);
  loop.advance(0.3);  // a button takes no touch while its look changes
  window->touchBegan(1, {100, 100});
  loop.advance(0.2);
  EXPECT_FALSE(button->isHighlighted());
  expect_editor_color(button->presentation().backgroundColor, Color::white(1, 1), "pressed background",
                      "press");
  // The same touch number as in touchBegan, so that the window ends the touch that is holding the
  // button.
  window->touchEnded(1, {100, 100});
  loop.advance(0.2);
  // The target fires once for the whole press, even though the highlighted flag never went up.
  EXPECT_EQ(ups, 1);
  EXPECT_FALSE(button->isHighlighted());
  expect_editor_color(button->presentation().backgroundColor, Color::white(0.1f, 0.8f), "released background",
                      "press");
}

}  // namespace
