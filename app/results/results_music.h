#pragma once

// The results screens' music: the other prompts end and cue 4 begins with its winner's tune (music
// parameter 1 at 1.0). Every result is reported.
void results_music_begin();
