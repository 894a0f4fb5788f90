#pragma once

#include <vector>

// Measures of mixed sound for tests.
int audio_zero_crossings(const std::vector<float>& frames);
float audio_peak(const std::vector<float>& frames);
float audio_rms(const std::vector<float>& frames);
