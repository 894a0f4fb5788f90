#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/utils/json_fwd.h"
#include "platform/foundation/date.h"

class Database;

// What saving needs of the editor screen around it.
class EditorSavingHost {
 public:
  virtual ~EditorSavingHost() = default;
  virtual bool tutorialActive() = 0;
  // Hides the tutorial's bubble before the screen changes to the garage.
  virtual void hideTutorialView() = 0;
  // Shows a message over the editor that goes away by itself after `delay` seconds.
  virtual void showInfoMessage(const std::string& message, double delay) = 0;
};

// The editor's track in the local store's own-track table: saving it (a new row the first time,
// then updates of that row), leaving the editor, and starting a test race on the saved row.
// Saving is refused while bridges intersect. Main thread only, with the editor open.
class EditorTrackSaving {
 public:
  // `clock` gives the current moment for file names (date_now when empty).
  EditorTrackSaving(EditorSavingHost& host, Database& database, std::function<double()> clock = {});
  ~EditorTrackSaving();
  EditorTrackSaving(const EditorTrackSaving&) = delete;
  EditorTrackSaving& operator=(const EditorTrackSaving&) = delete;

  // The track as it was opened: its row id (-1 for a track without a row), the row as read
  // (null without one) and the document's text, which every save compares with.
  void trackOpened(int32_t id, const Json& row, const std::string& documentText);
  // Called after a first save gave the track its row (track_database_id and trackDict changed).
  void setInsertedHandler(std::function<void()> inserted) { inserted_ = std::move(inserted); }

  // True when the store took the track. False when intersecting bridges refused it (with an alert
  // when `show`) or the store failed (with an error alert); the editor then stays as it is.
  bool saveTrack(bool show);
  bool saveTrack() { return saveTrack(false); }
  bool insertTrackToDatabase(bool show);
  // Writes the row unless the document is the text the row holds already (then only the message).
  bool saveTrackToDatabase(bool show);
  void trackDidSaveInfo();
  // Saves, then asks for the garage with a test race on the saved row.
  void optionsMenuTestRace();
  // Saves, then closes the editor; nothing while the tutorial runs.
  void quitEditorFunction();

  // The current moment in UTC as "yyyyMMdd_HHmmss", and that followed by ".json".
  std::string createTimestamp();
  std::string createFilename();

  int32_t track_database_id() const { return track_database_id_; }
  const Json& trackDict() const { return *track_dict_; }
  const std::string& original_data() const { return original_data_; }

 private:
  // The editor's document as JSON text with sorted keys and the race stretch's length; false when
  // the document cannot be written as text.
  bool buildTrackText(std::string* text, float* length) const;
  void showSaveFailedAlert() const;

  EditorSavingHost& host_;
  Database& database_;
  std::function<double()> clock_;
  std::function<void()> inserted_;
  int32_t track_database_id_ = -1;
  std::unique_ptr<Json> track_dict_;
  std::string original_data_;
  // The document's text as the row holds it now.
  std::string stored_data_;
  std::optional<DateFormat> dateFormatter_;
};
