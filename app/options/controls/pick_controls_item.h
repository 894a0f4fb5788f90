#pragma once

#include <memory>

#include "ui/view.h"

class ImageView;
class Label;

// One card of the control-scheme picker: the scheme's name, a short tag, its layout picture and a
// description; a scheme the machine cannot steer with also says so, under the picture. Starts
// invisible.
class PickControlsItem : public View {
 public:
  explicit PickControlsItem(int option, bool available = true);

  int option() const { return option_; }
  bool available() const { return available_; }
  const std::shared_ptr<Label>& title() const { return title_; }
  const std::shared_ptr<Label>& tag() const { return tag_; }
  const std::shared_ptr<ImageView>& picture() const { return picture_; }
  const std::shared_ptr<Label>& description() const { return description_; }
  // Null unless the scheme is not available.
  const std::shared_ptr<Label>& unavailableNote() const { return note_; }

 private:
  // The note of a scheme that is not available, between the picture and the description.
  void placeUnavailableNote(float ips);

  int option_;
  bool available_;
  std::shared_ptr<Label> title_, tag_, description_, note_;
  std::shared_ptr<ImageView> picture_;
};
