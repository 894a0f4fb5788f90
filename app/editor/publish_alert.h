#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/editor/publish_checklist.h"
#include "app/player/server_reply.h"
#include "app/toolkit/td_alert.h"
#include "platform/foundation/json_fwd.h"
#include "ui/list_view.h"

class ImageView;
class Label;

// One row of the publish checklist: the check's caption, its value and a passed or failed mark.
class PublishAlertCell : public ListCell {
 public:
  static constexpr const char* kReuseIdentifier = "publishCell";

  PublishAlertCell();
  void setItem(const PublishChecklistItem& item);

  const std::shared_ptr<Label>& captionLabel() const { return captionLabel_; }
  const std::shared_ptr<Label>& valueLabel() const { return valueLabel_; }
  const std::shared_ptr<ImageView>& icon() const { return icon_; }

 private:
  std::shared_ptr<View> v_;
  std::shared_ptr<Label> captionLabel_;
  std::shared_ptr<Label> valueLabel_;
  std::shared_ptr<ImageView> icon_;
};

// The checklist an own track passes before it is published: title, location, track type and
// test-drive record, each passed or failed, and PUBLISH only when all pass. PUBLISH asks for the
// content-rights consent; given, it sends the track ("track/publish") through the current profile's
// game-server client. A publication the server accepts marks the row published, counts it and
// closes the checklist (action 962 on the result message); a refusal shows why and leaves the
// checklist open. Reaches the root controller through the AppShell. Main thread only.
class PublishAlert : public TDAlert,
                     public TDAlertDelegate,
                     private ListViewDataSource,
                     private ListViewDelegate {
 public:
  static constexpr int kActionPublishing = 963;
  static constexpr int kActionPublished = 962;

  // `trackInfo` is the track's construction row ("id", "title", "city", "country", "type").
  explicit PublishAlert(const Json& trackInfo);
  ~PublishAlert() override;

  // PUBLISH: opens the consent alert.
  void publish();
  void specialAction() override { publish(); }
  void alertConfirmed(TDAlert& alert) override;
  void alertDismissed(TDAlert& alert) override;
  // Checks the sign-in and the theme, then sends the track.
  void confirmPublish();
  void publishResult(const ServerReply& reply);

  const std::vector<PublishChecklistItem>& items() const { return items_; }
  const std::shared_ptr<ListView>& table() const { return table_; }
  const std::shared_ptr<Label>& noteLabel() const { return noteLabel_; }
  const std::shared_ptr<TDZoomingButton>& publishButton() const { return publishButton_; }
  const std::shared_ptr<TDZoomingButton>& closeButton() const { return closeButton_; }
  const Json& trackInfo() const { return *trackInfo_; }

 private:
  int numberOfItemsInSection(ListView& list, int section) override;
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) override;
  float heightForRowAtIndexPath(ListView& list, IndexPath path) override;
  bool shouldHighlightItemAtIndexPath(ListView&, IndexPath) override { return false; }

  // A one-button message alert with the text.
  static std::shared_ptr<TDAlert> messageAlert(const std::string& text, const std::string& cancelLabel);
  std::shared_ptr<PublishAlert> self();
  // Sends the row with the package of its document, record and metadata; refused (the player told
  // why, nothing sent) when the document's theme is not one of the loaded themes.
  void sendPublication();
  void markPublished(const ServerReply& reply);

  std::unique_ptr<Json> trackInfo_;
  std::vector<PublishChecklistItem> items_;
  std::shared_ptr<ListView> table_;
  std::shared_ptr<Label> noteLabel_;
  std::shared_ptr<TDZoomingButton> closeButton_;
  std::shared_ptr<TDZoomingButton> publishButton_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
