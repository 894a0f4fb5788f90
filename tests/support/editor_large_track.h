#pragma once

#include "common/utils/json_fwd.h"

// A large editor track for benchmarks: a 200-segment serpentine race road with hills and bridges on
// a 4 x 3 area, 2,000 placed objects (100 of them electric poles), forest rows and painted ground,
// as the document a saved track would be. Builds it through the editor, which must be closed and is
// left closed; needs the launch resources and a GL context.
Json test_editor_large_track_document();
