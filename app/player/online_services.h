#pragma once

class GameCenter;
class KeyValueStore;
class LocalGameCenter;
class SocialSignIn;

// The online services the program uses on this machine, made on first use over the player's data
// folder: the local game centre, unless the settings flag "bTorvandaGameCenterOff" is set or
// program_game_center_switch_off() ran first (then one that never signs in), and the local social
// sign-in. The social hashing format is made once for this installation when the settings have
// none: the local account exists only here, so no other installation needs to hash it alike.
GameCenter& program_game_center();
// The local game centre; null when it is switched off.
LocalGameCenter* program_local_game_center();
SocialSignIn& program_social_sign_in();

// Switches the game centre off for this run when the command line has --no-game-center; only
// before its first use.
void program_game_center_apply_launch_flag(int argc, char** argv);

// Stores a new random social hashing format ("xxxx%@xxxxxx") when the settings have none.
void social_id_format_make_once(KeyValueStore& settings);
