/*
 * Provides the one definition that the extern template declaration in json.h links against.
 */
#include "platform/base/json.h"

template class nlohmann::basic_json<>;
