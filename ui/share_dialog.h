#pragma once

#include <memory>
#include <string>

#include "ui/view.h"

class Button;
class Label;
class UIImage;

// The user's pictures folder: $XDG_PICTURES_DIR when it is an absolute path, else ~/Pictures;
// empty when neither is known.
std::string share_pictures_dir();

// What saving a picture came to: the file written, or a message that says why not.
struct SharedPictureResult {
  bool saved = false;
  std::string path;
  std::string message;
};

// Writes the picture as a PNG into `folder` (made when missing) under a name of the current date
// and time that no file there has yet ("Dustrek 2026-12-14 10-31-05.png", then " 2" and on),
// through a temporary file renamed into place.
SharedPictureResult share_save_picture(const UIImage& picture, const std::string& folder);

// Stands where the platform's share sheet is: over a dimmed screen a panel shows the picture and
// the text shared, and offers to save the picture to the user's pictures folder and to copy the text
// to the clipboard; the outcome (where it went, or why it could not) shows under the buttons. Close fades the
// dialog out and removes it. The caller adds it over the screen it covers.
class ShareDialog : public View {
  struct Passkey {
    explicit Passkey() = default;
  };

 public:
  static std::shared_ptr<ShareDialog> create(const Rect& frame, const std::string& text,
                                             std::shared_ptr<UIImage> picture);
  // Through create, which builds the panel once the dialog is held.
  ShareDialog(Passkey, const Rect& frame, std::shared_ptr<UIImage> picture);

  // What the save button does, into share_pictures_dir().
  SharedPictureResult savePicture();
  // What the copy button does: the text onto the system clipboard.
  void copyText();
  void dismiss();

  const std::shared_ptr<Button>& saveButton() const { return save_button_; }
  const std::shared_ptr<Button>& copyButton() const { return copy_button_; }
  const std::shared_ptr<Button>& closeButton() const { return close_button_; }
  // The outcome of the last save ("" before the first).
  std::string message() const;

 private:
  void build(const std::string& text);

  std::shared_ptr<UIImage> picture_;
  std::string text_;
  std::shared_ptr<Button> save_button_;
  std::shared_ptr<Button> copy_button_;
  std::shared_ptr<Button> close_button_;
  std::shared_ptr<Label> message_label_;
};
