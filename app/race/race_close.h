#pragma once

#include "platform/foundation/json_fwd.h"

// Closing the race screen of an editor test race ("on_close_action" 1): the editor is asked to open
// again on the tested row. False, with nothing asked, for any other close action.
bool race_close_to_editor(int onCloseAction, int trackDatabaseId);

// The same with both read from the race options ("on_close_action", 2 without; "id").
bool race_close_to_editor(const Json& raceOptions);
