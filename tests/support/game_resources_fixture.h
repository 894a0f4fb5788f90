#pragma once

// The launch load of the real bundle for GL tests: themes, collision table, resource list, fonts,
// atlases and launch textures, and their release, so that each suite starts from the same state.
void test_load_game_resources();
void test_release_game_resources();
