#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/geometry.h"

class Button;
class ColoredQuad;
class Label;
class ListView;
class TDLoaderView;
class TDZoomingButton;
class View;

// The parts the track browser screens share, laid out for phones or tablets: the light caption tab
// top left whose right edge slants inward, the menu button top right on its accent tab, the
// horizontally scrolling card row below them, the empty-list text (with a TRY AGAIN button under it
// after a failed load) and the loader, both centred and made on first use. Every view but the menu button
// goes into the screen given; the screen adds the button above its other views.
class BrowserChrome {
 public:
  BrowserChrome(View& screen, bool phone, float ips, float ipds);

  // The card row, fully transparent until the screen first fills it.
  std::shared_ptr<ListView> makeCardRow(float interitemSpacingTablet);
  // The menu button's touch down, release and tap.
  void wireMenuButton(const std::shared_ptr<int>& owner, std::function<void()> down, std::function<void()> up,
                      std::function<void()> tap);
  // The button's look while pressed (dark icon, white tab) and released.
  void setMenuPressed(bool pressed);
  // Fades the caption and its tab out, sets the text upper-cased, fits the tab to it and fades in.
  void updateCaption(const std::string& text);
  // The text in the middle of the row; with `retry`, a TRY AGAIN button under it that runs it.
  void showEmpty(const std::string& text, std::function<void()> retry = {});
  void hideEmpty();
  void showLoader();
  void hideLoader();

  const std::shared_ptr<ColoredQuad>& captionBg() const { return captionBg_; }
  const std::shared_ptr<Label>& caption() const { return caption_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }
  const std::shared_ptr<ColoredQuad>& menuQuad() const { return menuQuad_; }
  const std::shared_ptr<Label>& emptyLabel() const { return emptyLabel_; }
  // The TRY AGAIN button, null until first offered.
  const std::shared_ptr<TDZoomingButton>& retryButton() const { return retryButton_; }
  const std::shared_ptr<TDLoaderView>& loader() const { return loader_; }

 private:
  View& screen_;
  bool phone_;
  float ips_;
  float ipds_;
  std::shared_ptr<ColoredQuad> captionBg_;
  std::shared_ptr<Label> caption_;
  std::shared_ptr<Button> menuButton_;
  std::shared_ptr<ColoredQuad> menuQuad_;
  std::shared_ptr<Label> emptyLabel_;
  std::shared_ptr<TDZoomingButton> retryButton_;
  std::function<void()> retry_;
  std::shared_ptr<TDLoaderView> loader_;
};
