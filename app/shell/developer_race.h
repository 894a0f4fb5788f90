#pragma once

#include <memory>

#include "platform/foundation/json_fwd.h"

// The race of `dustrek --race [track]`: the named file read as a track document, and the race
// options that race it.

// The file's JSON object: a track document, or one wrapped in "track_data" with an
// "author_record" and, beside it, the track's "title" and "author"; null without a path (the
// bundle's default track). A file that cannot be read or holds no object fails (the reason on
// stderr).
std::shared_ptr<const Json> developer_race_track(const char* path, bool* failed);

// A single race of the document, else of the bundle's default track. The document's track id is
// the MD5 of its text with sorted keys, so each document keeps its own records and ghosts; its
// "title" and "author", where the file has them, name the track. A document wrapped with its
// author's record is raced as a downloaded track, against the author's run.
Json developer_race_options(const std::shared_ptr<const Json>& document);
