#pragma once

#include <memory>

#include "ui/view.h"

class ImageView;
class Label;
class SplashBackground;

// The launch splash: the game's logo springs out of a mud splatter over the dark background with
// the maker's mark in the corner (0.3 s in, 1.9 s held while the logo settles, 0.3 s out), and then
// asks the root controller for home. The root controller starts it once it is on screen; it runs
// once. Main thread only.
class SplashScreen : public View {
 public:
  // Built over the frame (the root controller's bounds), its artwork not yet shown.
  explicit SplashScreen(const Rect& frame);

  // The way in and the hold; finish follows.
  void show();
  // The way out, then the root controller's showHome.
  void finish();

  const std::shared_ptr<SplashBackground>& bg() const { return bg_; }
  const std::shared_ptr<ImageView>& splatter() const { return splatter_; }
  const std::shared_ptr<ImageView>& logo() const { return logo_; }
  const std::shared_ptr<ImageView>& hxLogo() const { return hxLogo_; }
  const std::shared_ptr<Label>& gameBy() const { return gameBy_; }

 private:
  std::shared_ptr<SplashBackground> bg_;
  std::shared_ptr<ImageView> splatter_;
  std::shared_ptr<ImageView> logo_;
  std::shared_ptr<ImageView> hxLogo_;
  std::shared_ptr<Label> gameBy_;
};
