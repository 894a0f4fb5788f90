/*
 * Scans the arguments for --setting pairs and writes each entry to the store in command-line
 * order.
 */
#include "app/shell/launch_settings.h"

#include <cstring>
#include <string>

#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"

void apply_launch_settings(int argc, char** argv, KeyValueStore& store) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--setting") != 0) continue;
    std::string entry = argv[++i];
    size_t equals = entry.find('=');
    if (equals == std::string::npos || equals == 0) {
      LOG("--setting %s: expected KEY=VALUE; ignored", entry.c_str());
      continue;
    }
    std::string text = entry.substr(equals + 1);
    // Parsing with exceptions off gives a discarded value on bad input, so 8 is stored as a number
    // and abc as text.
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) value = text;
    store.setObject(value, entry.substr(0, equals));
  }
}
