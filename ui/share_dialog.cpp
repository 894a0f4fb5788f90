/*
 * Builds a panel that previews a picture and its text, and carries out its three buttons. create
 * makes the dialog and then lays it out in build, from the top down, so the panel's height is
 * known last. Saving goes from savePicture through share_pictures_dir to share_save_picture, which
 * reports failure as a message and not by throwing an error of its own. Saving and copying both
 * write their outcome to the one message label.
 */
#include "ui/share_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "platform/base/paths.h"
#include "platform/foundation/pasteboard.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/ui_image.h"

namespace {

constexpr float kPad = 12;
constexpr float kButtonHeight = 36;

// The name is exact to the second, so two pictures saved within one second get the same name here;
// share_save_picture tells them apart. The formatted time takes 19 characters and its terminator,
// which fits the buffer.
std::string timestamp_name() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
  return std::string("Dustrek ") + text;
}

std::shared_ptr<Button> dialog_button(const std::string& title, const Color& color) {
  auto button = std::make_shared<Button>();
  button->setTitle(title, kControlStateNormal);
  button->setTitleFont(UIFont::fontWithName("EtelkaText-Bold", 14));
  button->setTitleColor(Color::white(1, 1), kControlStateNormal);
  button->setTitleColor(Color::white(1, 0.5f), kControlStateHighlighted);
  button->setBackgroundColor(color);
  button->layer().cornerRadius = 6;
  return button;
}

}  // namespace

std::string share_pictures_dir() {
  const char* pictures = std::getenv("XDG_PICTURES_DIR");
  // An unset, empty or relative value falls through to HOME.
  if (pictures && pictures[0] == '/') return pictures;
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return path_join(home, "Pictures");
  return "";
}

SharedPictureResult share_save_picture(const UIImage& picture, const std::string& folder) {
  // saved stays false and path empty on each early return, so only the message tells the failures
  // apart.
  SharedPictureResult result;
  std::string failed =
      "Could not save the picture to " + (folder.empty() ? "the pictures folder" : folder) + ": ";
  if (folder.empty()) {
    result.message = failed + "no pictures folder is known (HOME is not set)";
    return result;
  }
  if (!path_make_dirs(folder)) {
    result.message = failed + "the folder cannot be made";
    return result;
  }
  std::string name = timestamp_name();
  std::string path = path_join(folder, name + ".png");
  // The first name has no number; if it is taken, " 2" is tried, then " 3", until a free one is
  // found.
  for (int n = 2; path_exists(path); ++n) path = path_join(folder, name + " " + std::to_string(n) + ".png");
  if (!picture.writePNG(path)) {
    result.message = failed + "the file cannot be written";
    return result;
  }
  result.saved = true;
  result.path = path;
  result.message = "Saved to " + path;
  return result;
}

std::shared_ptr<ShareDialog> ShareDialog::create(const Rect& frame, const std::string& text,
                                                 std::shared_ptr<UIImage> picture) {
  auto dialog = std::make_shared<ShareDialog>(Passkey{}, frame, std::move(picture));
  // build needs weak_from_this, which yields an empty pointer until a shared_ptr owns the dialog,
  // so it cannot run in the constructor.
  dialog->build(text);
  return dialog;
}

ShareDialog::ShareDialog(Passkey, const Rect& frame, std::shared_ptr<UIImage> picture)
    : View(frame), picture_(std::move(picture)) {}

void ShareDialog::build(const std::string& text) {
  text_ = text;
  Rect frame = bounds();
  setBackgroundColor(Color::white(0, 0.6f));
  // At least 20 points stay free on either side, up to a width of 400: a frame 320 wide gives a
  // panel of 280, and one 480 wide gives 400.
  float width = std::min(frame.size.width - 40, 400.0f);
  float inner = width - 2 * kPad;
  // Without a picture, or with one of zero width, the preview takes a 16:9 shape, which also
  // avoids dividing by zero.
  float ratio =
      picture_ && picture_->size().width > 0 ? picture_->size().height / picture_->size().width : 9.0f / 16;
  // Everything in the panel but the picture takes 150 points, so 180 leaves 30 to spare. In a
  // frame 480 by 320, a 16:9 picture would be 211.5 high but gets 140; the panel is then 290 high
  // with 15 above and below. Changing a height or gap below changes this sum.
  float picture_height = std::max(std::min(inner * ratio, frame.size.height - 180), 0.0f);

  auto panel = std::make_shared<View>();
  panel->setBackgroundColor(Color::white(0.12f, 1));
  panel->layer().cornerRadius = 8;
  addSubview(panel);

  auto preview = std::make_shared<ImageView>(rect_make(kPad, kPad, inner, picture_height));
  preview->setImage(picture_);
  preview->setContentMode(ContentMode::ScaleAspectFit);
  panel->addSubview(preview);

  auto caption = std::make_shared<Label>(rect_make(kPad, preview->frame().maxY() + 8, inner, 36));
  caption->setFont(UIFont::fontWithName("EtelkaMedium", 13));
  caption->setTextColor(Color::white(1, 1));
  caption->setNumberOfLines(2);
  caption->setLineBreakMode(LineBreakMode::WordWrap);
  caption->setText(text);
  panel->addSubview(caption);

  float buttons_y = caption->frame().maxY() + 8;
  // Three buttons share the inner width less two gaps: 376 gives (376 - 24) / 3, about 117.3 each,
  // and the third ends at 388, one pad short of 400.
  float button_width = (inner - 2 * kPad) / 3;
  save_button_ = dialog_button("Save to Pictures", Color::rgba(0.2f, 0.6f, 0.25f, 1));
  save_button_->setFrame(rect_make(kPad, buttons_y, button_width, kButtonHeight));
  save_button_->setEnabled(picture_ != nullptr);
  // The dialog owns its buttons, so the handlers hold it only by a weak pointer and a plain this;
  // a shared pointer here would make a cycle that keeps both alive.
  save_button_->addTarget(
      weak_from_this(), [this](Control&) { savePicture(); }, kControlEventTouchUpInside);
  panel->addSubview(save_button_);
  copy_button_ = dialog_button("Copy Text", Color::rgba(0.2f, 0.4f, 0.7f, 1));
  copy_button_->setFrame(rect_make(2 * kPad + button_width, buttons_y, button_width, kButtonHeight));
  copy_button_->setEnabled(!text.empty());
  copy_button_->addTarget(
      weak_from_this(), [this](Control&) { copyText(); }, kControlEventTouchUpInside);
  panel->addSubview(copy_button_);
  close_button_ = dialog_button("Close", Color::white(0.35f, 1));
  close_button_->setFrame(rect_make(3 * kPad + 2 * button_width, buttons_y, button_width, kButtonHeight));
  close_button_->addTarget(
      weak_from_this(), [this](Control&) { dismiss(); }, kControlEventTouchUpInside);
  panel->addSubview(close_button_);

  message_label_ = std::make_shared<Label>(rect_make(kPad, buttons_y + kButtonHeight + 6, inner, 32));
  message_label_->setFont(UIFont::fontWithName("EtelkaMedium", 11));
  message_label_->setTextColor(Color::white(1, 0.8f));
  message_label_->setNumberOfLines(2);
  message_label_->setLineBreakMode(LineBreakMode::CharWrap);
  panel->addSubview(message_label_);

  float height = message_label_->frame().maxY() + kPad;
  // The panel is framed only now, centred, because its height follows from the last label.
  panel->setFrame(
      rect_make(frame.size.width / 2 - width / 2, frame.size.height / 2 - height / 2, width, height));
}

SharedPictureResult ShareDialog::savePicture() {
  SharedPictureResult result;
  // The button is disabled without a picture, but this method can also be called directly.
  if (picture_) {
    result = share_save_picture(*picture_, share_pictures_dir());
  } else {
    result.message = "There is no picture to save";
  }
  message_label_->setText(result.message);
  return result;
}

void ShareDialog::copyText() {
  message_label_->setText(Pasteboard::general().setString(text_) ? "The text is on the clipboard"
                                                                 : "The clipboard did not take the text");
}

void ShareDialog::dismiss() {
  // Taps during the fade must not start a second dismissal or another save.
  setUserInteractionEnabled(false);
  std::weak_ptr<View> weak = weak_from_this();
  animateWithDuration(
      0.25, [this] { setAlpha(0); },
      [weak](bool) {
        // The dialog may be gone when the fade ends; if not, the locked pointer keeps it alive
        // while it is removed.
        if (auto dialog = weak.lock()) dialog->removeFromSuperview();
      });
}

// Reads the label itself, so after a copy this is the outcome of the copy.
std::string ShareDialog::message() const { return message_label_->text(); }
