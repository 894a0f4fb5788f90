#pragma once

#include <functional>
#include <string>

#include "common/utils/json_fwd.h"

// Takes each stage's track document with the stage's "file".
using StageTrackSink = std::function<void(const std::string& file, const Json& document)>;

// The career as the game reads it, from its readable source and the reference driver's runs on its
// stages (stage key -> reference_run_from_output's run): every stage's "track_seed" becomes a track
// (laid out for the stage's "theme" and "length" in kilometres, with the "metadata" the race records:
// the road's "length" in metres, the stage's "title" and the "author_alias") handed to `sink`, and
// the stage gets that track's roads as "road_data", the road's measured "length", and its medal
// times, challenge values and cash limit from its run and the source's "economy" (its
// "stage_time_cash": the cash a sixth place's time earns on a stage of each season). "track_seed" and
// the "economy" are dropped. A run with its driven line ships it in the track as the "ghosts" of every
// medal and as the track's "author_record", so the stage's opponents race as ghosts. A stage without a
// run gets times guessed from its length, and a log line asks for the runs to be made again. A stage
// without a seed, two stages naming the same file, or a source without the economy's cash for every
// season stops the program.
Json career_with_stage_tracks(const Json& source, const Json& runs, const StageTrackSink& sink);
