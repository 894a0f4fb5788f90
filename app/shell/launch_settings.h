#pragma once

class KeyValueStore;

// Stores the values given on the command line as --setting KEY=VALUE in `store`, as a developer
// sets what the game has no screen for (the server addresses). VALUE is read as JSON when it is
// JSON (numbers, true, false, quoted text, arrays, objects), else taken as plain text. An entry
// without "=" or with an empty key is logged and ignored.
void apply_launch_settings(int argc, char** argv, KeyValueStore& store);
