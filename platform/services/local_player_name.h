#pragma once

#include <string>

class KeyValueStore;

// The name of the person playing on this machine, as the local game centre and the local social
// account call them: the settings value "kTorvandaLocalPlayerName" when set, else the full name of
// the machine's account (its password entry), else its login name, else "Player".
std::string local_player_name(const KeyValueStore& settings);
