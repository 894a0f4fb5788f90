// `dustrek --race [track]`'s options: the default track, a document and a wrapped one, each document
// under a track id of its own (the hash of its text), with the title and author its file gives.
#include "app/shell/developer_race.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/race/race_view_controller.h"

namespace {

// The options take a shared pointer to a constant document, where a null pointer means that none
// was given.
std::shared_ptr<const Json> document(const Json& json) { return std::make_shared<const Json>(json); }

// The two tracks differ in theme and in road, so their texts, and with them their ids, must
// differ.
const Json kHill = {{"theme", "theme1"}, {"road", {{"points", {{0, 0}, {100, 0}}}}}};
const Json kDunes = {{"theme", "theme2"}, {"road", {{"points", {{0, 0}, {0, 100}}}}}};

TEST(DeveloperRace, WithoutADocumentTheBundlesDefaultTrackIsRacedUnderNoId) {
  const Json options = developer_race_options(nullptr);
  EXPECT_EQ(options["data_file"], "default_track.json");
  EXPECT_EQ(options["track_type"], kTrackBundle);
  EXPECT_EQ(options["race_type"], kRaceSingle);
  // Without a document there is no text to hash, so the key is left out altogether and not set to
  // an empty value.
  EXPECT_FALSE(options.contains("track_id"));
}

TEST(DeveloperRace, EachDocumentHasATrackIdOfItsOwn) {
  const Json hill = developer_race_options(document(kHill));
  const Json dunes = developer_race_options(document(kDunes));
  ASSERT_TRUE(hill["track_id"].is_string());
  const std::string id = hill["track_id"];
  // The id is a string of 32 characters, whatever the size of the document.
  EXPECT_EQ(id.size(), 32u);
  EXPECT_NE(hill["track_id"], dunes["track_id"]) << "two documents keep their records apart";
  EXPECT_EQ(developer_race_options(document(kHill))["track_id"], id) << "the same document, the same id";
  // A bare document becomes the track data unchanged. Having no wrapper, it brings no title or
  // author.
  EXPECT_EQ(hill["track_data"], kHill);
  EXPECT_EQ(hill["track_type"], kTrackBundle);
  EXPECT_FALSE(hill.contains("title"));
  EXPECT_FALSE(hill.contains("author"));
}

TEST(DeveloperRace, AWrappedDocumentIsADownloadedTrackWithItsTitleAndAuthor) {
  const Json record = {{"time", 6000}};
  // The wrapper is known by its track_data entry, and the author_record beside it makes the track
  // a downloaded one.
  const Json options = developer_race_options(document(
      {{"track_data", kHill}, {"author_record", record}, {"title", "Hill Run"}, {"author", "marta"}}));
  EXPECT_EQ(options["track_type"], kTrackDownloaded);
  EXPECT_EQ(options["author_record"], record);
  EXPECT_EQ(options["track_data"], kHill);
  // The hash covers the inner track only. Changing the title, the author or the record therefore
  // leaves the id alone, and a track raced bare or wrapped keeps the same records.
  EXPECT_EQ(options["track_id"], developer_race_options(document(kHill))["track_id"]) << "the track's id";
  EXPECT_EQ(options["title"], "Hill Run");
  EXPECT_EQ(options["author"], "marta");
  // Empty or not texts: nothing to show.
  const Json bare = developer_race_options(document({{"track_data", kHill}, {"title", ""}, {"author", 7}}));
  // An empty title and an author that is the number 7 are both dropped, so a reader that finds
  // either key can rely on a text that is not empty.
  EXPECT_FALSE(bare.contains("title"));
  EXPECT_FALSE(bare.contains("author"));
  EXPECT_EQ(bare["track_type"], kTrackBundle) << "no author's record: no downloaded track";
}

}  // namespace
