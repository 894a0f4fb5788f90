/*
 * Checks text editing from taps and SDL events through to the field's text and the calls its
 * delegate gets. A field takes text while it is the first responder, and one field at a time holds
 * that role. Inserted text is filtered and cut to the maximum length before the delegate is asked
 * about it, and the recorder's log makes this order visible. Two fields share the window so that
 * editing can pass from one to the other.
 */
#include "ui/text_field.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/ui_test_loop.h"
#include "ui/sdl_text_input.h"
#include "ui/window.h"

namespace {

// Logs the delegate calls in order and answers them from its two switches. A change is written as
// "change location+length text", so "change 5+1 " with nothing after it is the deletion of one
// character at 5. The question whether editing may begin is answered but not logged.
struct Recorder : TextFieldDelegate {
  bool textFieldShouldBeginEditing(TextField&) override { return allow_begin; }
  void textFieldDidBeginEditing(TextField&) override { log.push_back("began"); }
  bool textFieldShouldChangeCharacters(TextField&, TextRange range, const std::string& text) override {
    log.push_back("change " + std::to_string(range.location) + "+" + std::to_string(range.length) + " " +
                  text);
    return allow_change;
  }
  bool textFieldShouldReturn(TextField&) override {
    log.push_back("return");
    return true;
  }
  void textFieldDidEndEditing(TextField&) override { log.push_back("ended"); }
  bool allow_begin = true;
  bool allow_change = true;
  std::vector<std::string> log;
};

class TextFieldTest : public UiLoopTest {
 protected:
  void SetUp() override {
    window = std::make_shared<Window>(rect_make(0, 0, 400, 300));
    field = std::make_shared<TextField>(rect_make(10, 10, 200, 30));
    other = std::make_shared<TextField>(rect_make(10, 100, 200, 30));
    field->setDelegate(recorder);
    window->addSubview(field);
    window->addSubview(other);
  }
  // The first responder is shared by all fields, so one left editing would carry over into the
  // next test. This gives up `field` alone; a test that ends with `other` editing has to resign it
  // itself.
  void TearDown() override { field->resignFirstResponder(); }

  void tap(Point p) {
    window->touchBegan(1, p);
    window->touchEnded(1, p);
  }

  std::shared_ptr<Window> window;
  std::shared_ptr<TextField> field;
  std::shared_ptr<TextField> other;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(TextFieldTest, TapStartsEditingAndAnotherFieldTakesOver) {
  field->insertText("x");  // not editing yet: ignored
  EXPECT_EQ(field->text(), "");
  tap({50, 20});
  EXPECT_TRUE(field->isEditing());
  EXPECT_EQ(TextField::currentFirstResponder(), field);
  tap({50, 110});
  EXPECT_FALSE(field->isEditing());
  EXPECT_TRUE(other->isEditing());
  // The recorder is the delegate of `field` alone, so the start of editing in `other` does not
  // show here.
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"began", "ended"}));

  recorder->allow_begin = false;
  tap({50, 20});
  // A refused start leaves the field that was editing as it was.
  EXPECT_TRUE(other->isEditing());
  other->resignFirstResponder();
}

TEST_F(TextFieldTest, RefusesFilteredCharactersAndStopsAtItsMaximumLength) {
  field->setCharacterFilter(text_field_character_is_not_emoji);
  field->setMaximumLength(6);
  ASSERT_TRUE(field->becomeFirstResponder());
  field->insertText("Ab\xF0\x9F\x98\x80\n");  // a grinning face and a line break are dropped
  EXPECT_EQ(field->text(), "Ab");
  field->insertText("\xC3\xA9\xC3\xA9");  // two-byte letters count as one character each
  EXPECT_EQ(field->length(), 4);
  field->insertText("cdefg");
  // Four of the six characters are used, so "cdefg" is cut to "cd". The literal is split because a
  // hex escape takes in any hex digits after it, and "c" and "d" would become part of the last
  // byte.
  EXPECT_EQ(field->text(),
            "Ab\xC3\xA9\xC3\xA9"
            "cd");
  field->insertText("h");
  EXPECT_EQ(field->length(), 6);
  field->deleteBackward();
  field->insertText("z");
  EXPECT_EQ(field->text(),
            "Ab\xC3\xA9\xC3\xA9"
            "cz");
  // Positions count characters and not bytes: after "Ab" and two accented letters the next change
  // is at 4, not 6. The "h" typed into the full field has no entry, so the delegate was not asked
  // about it.
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"began", "change 0+0 Ab", "change 2+0 \xC3\xA9\xC3\xA9",
                                                     "change 4+0 cd", "change 5+1 ", "change 5+0 z"}));

  recorder->allow_change = false;
  field->insertText("q");
  EXPECT_EQ(field->length(), 6);
}

TEST_F(TextFieldTest, ReturnEndsEditingOnlyAsDone) {
  field->becomeFirstResponder();
  // The delegate is asked on both presses, and agrees, but with the default key type the field
  // goes on editing.
  field->pressReturn();
  EXPECT_TRUE(field->isEditing());
  field->setReturnKeyType(ReturnKeyType::Done);
  field->pressReturn();
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"began", "return", "return", "ended"}));
}

TEST_F(TextFieldTest, ClearButtonShowsByItsModeAndClears) {
  field->setText("name");
  field->setClearButtonMode(TextFieldViewMode::WhileEditing);
  EXPECT_FALSE(field->isClearButtonVisible());
  // In the field's own coordinates this is x 190, inside the button's 170 to 200. The button is
  // not showing yet, so the tap counts as one on the field and leaves the text alone.
  tap({200, 20});  // where the button would be: starts editing
  EXPECT_TRUE(field->isEditing());
  EXPECT_EQ(field->text(), "name");
  EXPECT_TRUE(field->isClearButtonVisible());
  EXPECT_EQ(field->clearButtonRect(), rect_make(170, 0, 30, 30));
  tap({200, 20});
  EXPECT_EQ(field->text(), "");
  // Still editing, but an empty field has nothing to clear, so the button goes.
  EXPECT_FALSE(field->isClearButtonVisible());
}

TEST_F(TextFieldTest, SdlTextEventsReachTheFieldBeingEdited) {
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // The event holds its text in a small fixed array, so a copied string must be short enough to
  // fit with its terminator.
  std::strcpy(text.text.text, "hi");
  SDL_Event backspace{};
  backspace.type = SDL_KEYDOWN;
  backspace.key.keysym.sym = SDLK_BACKSPACE;
  SDL_Event enter{};
  enter.type = SDL_KEYDOWN;
  enter.key.keysym.sym = SDLK_RETURN;

  EXPECT_FALSE(sdl_text_input_handle_event(text));  // nobody is editing
  // Return ends editing for this key type alone, which the last check depends on.
  field->setReturnKeyType(ReturnKeyType::Done);
  field->becomeFirstResponder();
  EXPECT_TRUE(sdl_text_input_handle_event(text));
  EXPECT_TRUE(sdl_text_input_handle_event(backspace));
  EXPECT_EQ(field->text(), "h");
  EXPECT_TRUE(sdl_text_input_handle_event(enter));
  EXPECT_FALSE(field->isEditing());
}

}  // namespace
