#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/online/track_card_look.h"
#include "app/online/track_info.h"
#include "app/toolkit/preview_view.h"
#include "ui/list_view.h"

class ImageView;
class Label;

// The card of one published track in a list: its place, title and author on tabs in its theme's
// colours over the theme's picture, the place with its flag, the length, an outline of its roads with
// their surface shares, the rating as stars and a NEW badge while the player has no record on it.
// It reads only the track's TrackInfo and its place, so every list of published tracks uses it. The
// card rests a little smaller and grows while touched.
class TrackBrowserCell : public ListCell, public PreviewViewDelegate {
 public:
  static constexpr int kStarCount = 5;

  TrackBrowserCell();

  // `index` the card's place in its list, from 0. Every call resets what the last track showed.
  void setTrack(const TrackInfo& track, int index);
  void prepareForReuse() override;
  void setHighlighted(bool highlighted) override;
  // The preview's surface shares, joined by " / " in its order, as the details text.
  void previewViewAddMaterials(const std::vector<std::string>& materials) override;

  const std::shared_ptr<View>& v() const { return v_; }
  const std::shared_ptr<ImageView>& bg() const { return bg_; }
  const std::shared_ptr<Label>& numberLabel() const { return numberLabel_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<Label>& authorLabel() const { return authorLabel_; }
  const std::shared_ptr<View>& location() const { return location_; }
  const std::shared_ptr<ImageView>& flag() const { return flag_; }
  const std::shared_ptr<Label>& locationLabel() const { return locationLabel_; }
  const std::shared_ptr<Label>& lengthLabel() const { return lengthLabel_; }
  const std::shared_ptr<Label>& detailsLabel() const { return detailsLabel_; }
  const std::shared_ptr<PreviewView>& previewView() const { return previewView_; }
  const std::shared_ptr<View>& rating() const { return rating_; }
  const std::shared_ptr<ImageView>& newBg() const { return newBg_; }
  const std::shared_ptr<Label>& newLabel() const { return newLabel_; }
  // The background picture's name of the last track.
  const std::string& backgroundName() const { return backgroundName_; }

 private:
  void buildLabels();
  void buildBadge();
  void fillPreview(const TrackInfo& track);
  // The rating's stars in the colours of the theme's card.
  void fillStars(int rating, int theme);

  TrackCardLook look_;
  bool phone_ = true;
  float unit_ = 1;
  std::string backgroundName_;
  std::shared_ptr<View> v_;
  std::shared_ptr<ImageView> bg_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> authorLabel_;
  std::shared_ptr<Label> numberLabel_;
  std::shared_ptr<View> location_;
  std::shared_ptr<ImageView> flag_;
  std::shared_ptr<Label> locationLabel_;
  std::shared_ptr<Label> lengthLabel_;
  std::shared_ptr<Label> detailsLabel_;
  std::shared_ptr<PreviewView> previewView_;
  std::shared_ptr<View> rating_;
  std::shared_ptr<ImageView> newBg_;
  std::shared_ptr<Label> newLabel_;
};
