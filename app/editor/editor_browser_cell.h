#pragma once

#include <memory>

#include "app/online/track_card_look.h"
#include "platform/foundation/json_fwd.h"
#include "ui/list_view.h"

class ImageView;
class Label;
class PreviewView;

// The card of one track under construction in the own-track browser: its place in the list, title
// and date on tabs in its theme's colours over the theme's background, and an outline of its roads.
// The card rests a little smaller and grows while touched.
class EditorBrowserCell : public ListCell {
 public:
  EditorBrowserCell();

  // `track` is an own-track entry ("title", "localizedDateString", "theme", "road_data"); `index`
  // its place from 0.
  void setTrack(const Json& track, int index);
  void prepareForReuse() override;
  void setHighlighted(bool highlighted) override;

  const std::shared_ptr<View>& v() const { return v_; }
  const std::shared_ptr<ImageView>& bg() const { return bg_; }
  const std::shared_ptr<Label>& numberLabel() const { return numberLabel_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<Label>& dateLabel() const { return dateLabel_; }
  const std::shared_ptr<PreviewView>& previewView() const { return previewView_; }

 private:
  TrackCardLook look_;
  bool phone_ = true;
  float unit_ = 1;
  std::shared_ptr<View> v_;
  std::shared_ptr<ImageView> bg_;
  std::shared_ptr<Label> numberLabel_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> dateLabel_;
  std::shared_ptr<PreviewView> previewView_;
};
