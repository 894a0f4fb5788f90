#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/mesh/mesh_point.h"
#include "common/microstl/micro_vector.h"

// Power lines between a track's electric poles: the poles are joined by a minimum spanning forest of
// links shorter than 100, each pole turns across its wires, a pole where three or more lines meet
// gets a second cross-arm, and every link carries four sagging box-section tubes. Built once at the
// track load.

struct SceneryObject;

// A pole's place: ground position, height and heading (radians, counter-clockwise from +x).
struct PolePlace {
  float x, y, z, heading;
};

struct PoleLink {
  uint32_t first;  // positions in the pole list
  uint32_t second;
  float length;
};

// The network over a list of poles. Headings are the placed ones for poles without a link.
struct PoleNetwork {
  std::vector<PoleLink> links;                    // the chosen links, shortest first
  std::vector<std::vector<uint32_t>> neighbours;  // per pole, in link order
  std::vector<float> headings;                    // per pole, in [0, 2 pi) where it has a link
  std::vector<std::optional<float>> handles;      // per pole: the second cross-arm's heading
  std::vector<MicroVector<Point4>> wires;         // four per link, 24 vertices per tube segment
};

// The network of the poles. The candidate search looks at every pair: more than kTrackMaxPoles poles
// (the track reader's cap) give no links (logged).
PoleNetwork pole_network_build(const std::vector<PolePlace>& poles);

// The sagging profile of one wire of 3-D length `length` between heights z0 and z1: (t, z) samples
// at even steps of t from 0 to length, at least two, hanging 0.04 per unit of span below the chord
// in the middle, at most 2.
std::vector<Point3> wire_profile(float z0, float z1, float length);

// The wire of attachment point i of a pole with heading `heading`, in world coordinates.
Point3 pole_attachment(const PolePlace& pole, float heading, int i);

// Builds the network of the objects at pole_indices in objects: turns the poles, appends their second
// cross-arms (theme object "electric_pole_handle" of the current theme) to objects and returns the
// wire lists; the caller owns both.
std::vector<MicroVector<Point4>> scenery_build_batches(MicroVector<SceneryObject*>* objects,
                                                       const MicroVector<uint32_t>& pole_indices);
