#pragma once

#include "tools/soundgen/synth.h"

// The music: loops that repeat without a seam, and the launch sting that plays once.
enum class MusicPiece { menu, calm, career, garage, results_win, results_lose };

Wave music_loop(MusicPiece piece);
Wave music_launch_sting();
