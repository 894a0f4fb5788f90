#pragma once

#include <string>

#include "tests/support/temp_bundle.h"
#include "tools/catalogue_pack/catalogue_source.h"

// A temporary bundle with "fleet.data" and "career.data" packed from the small fixture catalogues
// (tests/fixtures/catalogues), which a test may replace by sources of its own.
class CatalogueBundle : public TempBundle {
 public:
  CatalogueBundle();

  // The fixture source "fleet.json" or "career.json" as text.
  static std::string fixtureSource(const std::string& name);
  // Packs the source into the bundle file of its kind; the source must pass the packer's checks.
  void pack(CatalogueKind kind, const std::string& source) const;
};

// Makes the fixture fleet the shared catalogue (TDFleet::fleet()), loaded from a bundle that is gone
// again when this returns. TDFleet::resetFleetForTesting() drops it.
void test_install_fixture_fleet();
