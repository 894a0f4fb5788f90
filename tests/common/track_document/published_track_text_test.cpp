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

TEST(PublishedTrackText, WithoutARunOrBuildHoldsAnEmptyGhostAndNoBuild) {
  const Json expected = {{"track_data", kDocument},
                         {"metadata", kMetadata},
                         {"author_record", {{"time", 0}, {"ghost", Json::object()}}}};
  for (const Json& ghost : {Json(), Json::array({1, 2}), Json::object()}) {
    EXPECT_EQ(Json::parse(published_track_text(kDocument, kListing, 0, ghost, std::nullopt)), expected)
        << ghost.dump();
  }
}

}  // namespace
