#pragma once

#include <functional>
#include <string>

#include "common/utils/json_fwd.h"

// Takes each stage's track document with the stage's "file".
using StageTrackSink = std::function<void(const std::string& file, const Json& document)>;

// The career as the game reads it, from its readable source: every stage's "track_seed" becomes a
// track (laid out for the stage's "theme" and "length" in kilometres) handed to `sink`, and the stage
// gets that track's roads as "road_data" and the road's measured "length"; "track_seed" is dropped.
// A stage without a seed, or two stages naming the same file, stops the program.
Json career_with_stage_tracks(const Json& source, const StageTrackSink& sink);
