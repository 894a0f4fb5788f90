#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/button.h"

struct Theme;
class ImageView;
class Label;
class ScrollView;
class View;

// What every editor picker is made of: a narrow column (its background and caption) that stands
// below the screen taking no touches, rises until its bottom edge meets the screen's and sinks
// away again. The picker view owns its column.
class EditorPickerColumn {
 public:
  // Builds the background and the caption (`captionWidth` points wide) on the picker, which takes
  // no touches from now on.
  EditorPickerColumn(View& picker, float captionWidth);
  EditorPickerColumn(const EditorPickerColumn&) = delete;
  EditorPickerColumn& operator=(const EditorPickerColumn&) = delete;

  // The caption: the upper-cased text of the key of the editor's string table.
  void setCaption(const std::string& key);
  // The right edge on the screen's vertical centre line, the centre on its bottom edge.
  void place();
  // The picker and its background take touches again and show.
  void takeTouches();
  // 0.25 s up until the bottom edges meet; `done` (with the picker) when it got there.
  void slideUp(std::function<void(View&)> done = {});
  // No touches from now on; after `delay` seconds 0.4 s down, wholly below the screen, then `done`
  // (with the picker) unless a show took the picker back first. Nothing reaches a freed picker.
  void slideDown(double delay, std::function<void(View&)> done = {});
  // The slide sound, when the effects volume is not 0.
  static void playSlideSound();
  // A label in the pickers' caption style at `size` points.
  static std::shared_ptr<Label> makeLabel(const Rect& frame, float size);

  const std::shared_ptr<ImageView>& bg() const { return bg_; }
  const std::shared_ptr<Label>& label() const { return label_; }

 private:
  void slideTo(float y, double duration, double delay, std::function<void(View&)> done);

  View& picker_;
  int w_;
  int h_;
  std::shared_ptr<ImageView> bg_;
  std::shared_ptr<Label> label_;
};

// An option of a list picker: a picture with the selected overlay over it while selected.
class EditorPickerOptionButton : public Button {
 public:
  using Button::Button;
  // Adds the overlay over the whole (framed) button and stores the option's value.
  void makeButton(const std::string& value);
  void setSelected(bool selected) override;
  const std::string& value() const { return value_; }
  const std::shared_ptr<ImageView>& selectedImage() const { return selectedImage_; }

 private:
  std::string value_;
  std::shared_ptr<ImageView> selectedImage_;
};

// The scrolling list of a list picker, with its covers over the top and bottom edges and the option
// chosen last.
class EditorPickerList {
 public:
  // coverX: the covers' left edge (the surface picker's stand one point left).
  EditorPickerList(View& picker, float coverX);
  EditorPickerList(const EditorPickerList&) = delete;
  EditorPickerList& operator=(const EditorPickerList&) = delete;

  // Adds an option button at `frame` of the list with the picture and value; it plays the small
  // button sound on touch down when `sound` and calls `select` of the picker (the list's owner)
  // with itself on touch up inside. The content grows to hold it.
  template <class OptionButton, class Picker>
  void addOption(const Rect& frame, const std::shared_ptr<UIImage>& picture, const std::string& value,
                 bool sound, void (Picker::*select)(OptionButton&)) {
    auto button = std::make_shared<OptionButton>(frame);
    button->addTarget(
        {},
        [select](Control& sender) {
          View* list = sender.superview();
          if (auto* picker = list ? dynamic_cast<Picker*>(list->superview()) : nullptr)
            (picker->*select)(static_cast<OptionButton&>(sender));
        },
        kControlEventTouchUpInside);
    add(button, picture, value, sound);
  }
  // Makes the options again with `fill` when the current theme is not the one they were made for;
  // with no current theme the list stays as it is. The list keeps the theme's name, never the theme.
  void fillForCurrentTheme(const std::function<void(const Theme&)>& fill);
  // Marks the option chosen (the previous one unmarked) and keeps it and its value.
  void choose(EditorPickerOptionButton& button);
  // Unmarks every option.
  void unselectAll();

  const std::string& chosenValue() const { return chosenValue_; }
  const std::vector<std::shared_ptr<EditorPickerOptionButton>>& buttons() const { return buttons_; }
  const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ImageView>& bottomCover() const { return bottomCover_; }

 private:
  void add(const std::shared_ptr<EditorPickerOptionButton>& button, const std::shared_ptr<UIImage>& picture,
           const std::string& value, bool sound);

  std::shared_ptr<ScrollView> scrollView_;
  std::shared_ptr<ImageView> topCover_;
  std::shared_ptr<ImageView> bottomCover_;
  std::vector<std::shared_ptr<EditorPickerOptionButton>> buttons_;
  std::string chosenValue_;
  std::weak_ptr<EditorPickerOptionButton> chosen_;
  std::string themeName_;
};
