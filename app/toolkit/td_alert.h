#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/alert_back_target.h"
#include "app/shell/escapable_dialog.h"
#include "ui/view.h"

class Button;
class ImageView;
class Label;
class TDAlert;
class TDZoomingButton;
class UIImage;

// Told once when an alert has closed and left its superview: through its confirm button, or
// through its cancel button or the back action.
class TDAlertDelegate {
 public:
  virtual ~TDAlertDelegate() = default;
  virtual void alertConfirmed(TDAlert& alert) = 0;
  virtual void alertDismissed(TDAlert& alert) = 0;
};

// The game's modal dialog: a full-screen view over a frosted, darkened backdrop and a dirt texture,
// with an optional character figure, caption and message and one or two big buttons, which slides
// in and fades in (0.23 s) when shown and fades out when closed. Taps and back actions count only
// while it is fully shown, so it closes once. It is the base of every other dialog of the game,
// which build their own content on initWithFrame's backdrop.
//
// Alerts are shown through the root controller, which adds them to its alert container and sends
// show; the back action reaches the topmost one. Main thread only.
class TDAlert : public View, public AlertBackTarget, public EscapableDialog {
 public:
  // The message alert's content; an empty text leaves its element out (an empty cancel label
  // leaves the cancel button without a title). The overlay opacity, when not given, follows the
  // form: 0.65 with a confirm type given, 0.4 with a caption, 0.8 with a figure, else 0.5. The
  // confirm button is red for confirm type 2, blue for any other.
  struct Content {
    std::string message;
    std::string caption;
    std::string cancelLabel;
    std::string confirmLabel;
    int figure = 0;
    std::optional<double> overlayAlpha;
    std::optional<int> confirmType;
  };

  // The backdrop's darkness of initWithFrame.
  static constexpr double kDefaultBlackOpacity = 0.45;
  // The open and close animations.
  static constexpr double kAnimationSeconds = 0.23;

  // A message alert of the screen's size, at alpha 0 until shown.
  explicit TDAlert(const Content& content);
  // The base of other dialogs: the frame with the frosted backdrop of the root controller's view at
  // the opacity, nothing else; they add their content.
  explicit TDAlert(const Rect& frame, double blackOpacity = kDefaultBlackOpacity);
  ~TDAlert() override;

  // Told the caption and message of every alert with a message as it shows; empty: no one is told.
  using ShownHandler = std::function<void(const std::string& caption, const std::string& message)>;
  static void setShownHandler(ShownHandler handler);

  // Plays the confirm sound (unless the dialog is silent) and fades in (sliding the container up by 50
  // phone points); once done the alert takes taps. A second show replays it.
  virtual void show();
  // Stops taking taps at once, fades out, leaves its superview and tells the delegate. An alert
  // that is closing ignores a second hide.
  virtual void hide(bool confirmed);
  // The buttons and the back action: each acts only while the alert is fully shown.
  virtual void confirm();
  virtual void cancel();
  void back() override;
  virtual void specialAction() {}
  // The cancel button; dialogs that close through another button name it.
  std::shared_ptr<Control> escapeButton() const override;

  std::shared_ptr<TDAlertDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TDAlertDelegate> delegate) { delegate_ = std::move(delegate); }
  // The code the root controller acts on when the alert closes; 0 none.
  int alertAction() const { return alertAction_; }
  void setAlertAction(int action) { alertAction_ = action; }

  bool isDisplayed() const { return isDisplayed_; }
  int figure() const { return figure_; }
  int confirm_type() const { return confirm_type_; }
  float ips() const { return ips_; }
  float ipds() const { return ipds_; }
  const std::shared_ptr<Button>& modalOverlay() const { return modalOverlay_; }
  const std::shared_ptr<TDZoomingButton>& cancelButton() const { return cancelButton_; }
  const std::shared_ptr<TDZoomingButton>& confirmButton() const { return confirmButton_; }
  const std::shared_ptr<ImageView>& figureView() const { return figureView_; }
  const std::shared_ptr<Label>& captionLabel() const { return captionLabel_; }
  const std::shared_ptr<Label>& label() const { return label_; }
  const std::shared_ptr<View>& container() const { return container_; }

  // The image of a figure code: the managers of the three themes (1 to 3), the agent (4), the
  // mechanic (5), the frowning managers (6 to 8), the expert championship banner (9); empty for
  // any other code.
  static const char* figureImageName(int figure);

 protected:
  // The "alert_dirt_bg" texture over the whole screen.
  void addDirtBackdrop();
  // The start of a full-screen dialog over the dirt: at alpha 0 until shown, the dirt at half
  // opacity and the caption in capitals, bold white centred text of `captionSize` phone points,
  // `captionHeight` high, 15 phone points from the top.
  void beginDirtDialog(const std::string& caption, float captionSize, float captionHeight);
  // A picture over the whole screen at the opacity; with a tint, only its shape, in the tint.
  void addScreenPicture(const std::shared_ptr<UIImage>& image, float alpha,
                        const std::optional<Color>& tint = std::nullopt);
  // The end of an opening of the alert's own: it takes taps from now on, unless it is closing.
  void markDisplayed();
  // The start of a closing of the alert's own: it stops taking taps and back actions; false when it
  // is closing already.
  bool beginClosing();
  bool isClosing() const { return hiding_; }
  // A button of the alert sending `action` when tapped; an empty title leaves it without one.
  std::shared_ptr<TDZoomingButton> makeButton(int style, float scale, float width, const std::string& title,
                                              void (TDAlert::*action)());

  std::shared_ptr<Button> modalOverlay_;
  std::shared_ptr<TDZoomingButton> cancelButton_;
  std::shared_ptr<TDZoomingButton> confirmButton_;
  std::shared_ptr<ImageView> figureView_;
  std::shared_ptr<Label> captionLabel_;
  std::shared_ptr<Label> label_;
  std::shared_ptr<View> container_;
  float ips_ = 0;
  float ipds_ = 0;
  int figure_ = 0;
  int confirm_type_ = 1;
  // Dialogs that open silently clear it.
  bool showSound_ = true;

 private:
  void layOutMessageAlert(const Content& content);

  bool isDisplayed_ = false;
  bool hiding_ = false;
  int alertAction_ = 0;
  std::weak_ptr<TDAlertDelegate> delegate_;
};

// Whether alerts lay out as on a phone: a device with a phone class.
bool alert_layout_is_phone();
