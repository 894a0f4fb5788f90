#pragma once

#include <string>
#include <string_view>

#include "common/microstl/micro_vector.h"
#include "common/physics/linear_math.h"

// The replay record: a run's car body poses, one sample every 20 fixed steps (sample i stands for
// race time i/3 s), packed as the JSON text [4, packed length, base64 of zlib data]. The text is
// stored and exchanged unchanged by the database, the game server, hot-seat players and cloud
// ghosts. Positions are kept in tenths of a metre (x and y 0..6553.5 m, z 0..25.5 m), quaternion
// parts in steps of 1/127, at most 65,535 samples.

struct ReplaySample {
  Vector3 position;     // metres, track-area coordinates, z up
  Quaternion rotation;  // unit quaternion
};

// The version-4 record of the samples. Coordinates outside the format are held at its edges and a
// run of more than 65,535 samples keeps its first 65,535 (with a log line).
std::string replay_encode(const MicroVector<ReplaySample>& samples);

// The samples of a version-4 or version-3 record, in a new sequence on the heap allocator (for
// version 4 with capacity equal to the count). Every failure gives the empty sequence: an empty text
// silently, a record that is not an array of three elements, has another version, or whose data is
// broken or shorter than its count needs with a log line.
MicroVector<ReplaySample> replay_decode(std::string_view text);
