/*
 * Checks the JSON text that published_track_text builds from a track document, a listing, a race
 * time, a ghost and an optional build number. The tests parse the result back and compare it as
 * Json, so the spacing of the text is free to change. kMetadata is the object that kListing must
 * turn into, so the two have to be edited together.
 */
#include "common/track_document/published_track_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

const Json kDocument = {{"road", Json::array()}, {"theme", 2}};
const PublishedTrackListing kListing{"Hill", "CZ", "Brno", 49.5, 16.25, 2, 1, 2400.5, "Jo"};
const Json kMetadata = {{"title", "Hill"},  {"country", "CZ"},    {"city", "Brno"},
                        {"latitude", 49.5}, {"longitude", 16.25}, {"difficulty", 2},
                        {"race_type", 1},   {"length", 2400.5},   {"author_alias", "Jo"}};

TEST(PublishedTrackText, HoldsTheDocumentListingRecordAndBuild) {
  // The ghost brings its own "time". In the expected record that time sits beside "ghost" and is
  // gone from inside it.
  const Json ghost = {
      {"time", 6543}, {"checkpoints", {1200, 3400}}, {"replay", {{1, 2}}}, {"car_data", {{"model", "a"}}}};
  const Json expected = {
      {"track_data", kDocument},
      {"metadata", kMetadata},
      {"author_record",
       {{"time", 6543},
        {"ghost", {{"checkpoints", {1200, 3400}}, {"replay", {{1, 2}}}, {"car_data", {{"model", "a"}}}}}}},
      {"build_version", 417}};
  EXPECT_EQ(Json::parse(published_track_text(kDocument, kListing, 6543, ghost, 417)), expected);
}

// A track without a run publishes no author: a record of time 0 would race as the fastest opponent.
TEST(PublishedTrackText, WithoutARunOrBuildHoldsNoAuthorRecordAndNoBuild) {
  const Json expected = {{"track_data", kDocument}, {"metadata", kMetadata}};
  const Json run = {{"checkpoints", {1200}}, {"replay", {{1, 2}}}};
  // With time 0 a ghost that has checkpoints and a replay is left out just like null, an array or
  // an empty object: the time decides, not the ghost.
  for (const Json& ghost : {Json(), Json::array({1, 2}), Json::object(), run}) {
    EXPECT_EQ(Json::parse(published_track_text(kDocument, kListing, 0, ghost, std::nullopt)), expected)
        << ghost.dump();
  }
  EXPECT_EQ(
      Json::parse(published_track_text(kDocument, kListing, 4000, Json(), std::nullopt))["author_record"],
      (Json{{"time", 4000}, {"ghost", Json::object()}}))
      << "a time without its run is the author's still; the race finds no run to borrow";
}

}  // namespace
