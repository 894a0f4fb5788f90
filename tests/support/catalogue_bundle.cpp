/*
 * Packs JSON catalogues into a temporary bundle and can load the fleet from it.
 */
#include "tests/support/catalogue_bundle.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/player/td_fleet.h"
#include "platform/base/paths.h"

CatalogueBundle::CatalogueBundle() {
  pack(CatalogueKind::Fleet, fixtureSource("fleet.json"));
  pack(CatalogueKind::Career, fixtureSource("career.json"));
}

std::string CatalogueBundle::fixtureSource(const std::string& name) {
  std::string text;
  const std::string path = std::string(DUSTREK_FIXTURES_DIR) + "/catalogues/" + name;
  // A failed read is reported but does not stop the test; the text is still returned.
  EXPECT_TRUE(path_read_file(path, &text)) << path;
  return text;
}

void CatalogueBundle::pack(CatalogueKind kind, const std::string& source) const {
  std::string error;
  std::optional<ByteBuffer> packed = catalogue_pack_source(kind, source, error);
  // On failure this leaves pack() before the empty result is dereferenced.
  ASSERT_TRUE(packed) << error;
  write(kind == CatalogueKind::Fleet ? "fleet.data" : "career.data", *packed);
}

void test_install_fixture_fleet() {
  // The bundle must exist before the fleet is installed, as its constructor writes the files.
  CatalogueBundle bundle;
  TDFleet::installFleetForTesting();
}
