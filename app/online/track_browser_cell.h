#pragma once

#include <memory>

#include "platform/foundation/json_fwd.h"
#include "ui/list_view.h"

class Label;

// The card of one published track in a list: its place in the list, title and author on a plain
// card of the cell's size. A missing title or author leaves its line empty.
class TrackBrowserCell : public ListCell {
 public:
  TrackBrowserCell();

  // `track` a published track ("title", "author"); `index` its place from 0.
  void setTrack(const Json& track, int index);
  void prepareForReuse() override;
  void layoutSubviews() override;

  const std::shared_ptr<View>& card() const { return card_; }
  const std::shared_ptr<Label>& numberLabel() const { return numberLabel_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<Label>& authorLabel() const { return authorLabel_; }

 private:
  float unit_ = 1;
  std::shared_ptr<View> card_;
  std::shared_ptr<Label> numberLabel_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> authorLabel_;
};
