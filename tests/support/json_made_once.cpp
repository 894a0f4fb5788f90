/*
 * Emits the one instantiation that the header's extern template declaration leaves out.
 */
#include "tests/support/json_made_once.h"

template class nlohmann::basic_json<>;
