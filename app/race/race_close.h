#pragma once

#include "common/utils/json_fwd.h"

// Closing the race screen of an editor test race ("on_close_action" 1 in its race options): the
// editor is asked to open again on the tested row. False, with nothing asked, for any other race.
bool race_close_to_editor(const Json& raceOptions);
