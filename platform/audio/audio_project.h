#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio_result.h"
#include "platform/audio/audio_wav.h"

// The sound project format (JSON), what the kit loads with EventSystem::load:
//   {"sound_project": 1,
//    "categories": [{"name": "sfx", "parent": "master", "volume": 1.0}],
//    "events": [{"path": "a/b", "guid": "{...}", "category": "sfx", "volume": 1.0, "loop": false,
//                "fadeout": 0.0, "parameters": [{"name": "rpm", "min": 0, "max": 9000, "value": 0}],
//                "layers": [{"sample": "sounds/x.wav", "volume": 1.0, "pitch": 1.0,
//                            "curves": [{"parameter": "rpm", "property": "pitch",
//                                        "points": [[0, 0.5], [9000, 2.0]]}]}]}],
//    "music": {"parameters": [{"id": 1, "min": 0, "max": 1, "value": 0}],
//              "cues": [{"id": 4, "tracks": [{"sample": "sounds/y.wav", "loop": true, "volume": 1.0,
//                                             "when": {"parameter": 1, "min": 0.5, "max": 1}}]}]}}
// Sample paths are relative to the project file's folder. Every key but "sound_project", the
// paths, names, ids and samples has the default shown. A curve is piecewise linear over its points
// (ascending x) and holds its end values outside them; it multiplies the layer's pitch or volume.

enum class AudioCurveTarget { pitch, volume };

struct AudioCurve {
  std::string parameter;
  int parameter_index = -1;  // the event's last parameter of that name, found as the project is read
  AudioCurveTarget target = AudioCurveTarget::volume;
  std::vector<std::pair<float, float>> points;
};

struct AudioLayerDesc {
  const AudioSample* sample = nullptr;
  float volume = 1;
  float pitch = 1;
  std::vector<AudioCurve> curves;
};

struct AudioParameterDesc {
  std::string name;
  float min = 0;
  float max = 1;
  float value = 0;
};

struct AudioEventDesc {
  std::string path;
  std::string guid;
  std::string category;
  float volume = 1;
  bool loop = false;
  float fadeout = 0;
  std::vector<AudioParameterDesc> parameters;
  std::vector<AudioLayerDesc> layers;
};

struct AudioCategoryDesc {
  std::string name;
  std::string parent;
  float volume = 1;
};

struct AudioTrackDesc {
  const AudioSample* sample = nullptr;
  bool loop = true;
  float volume = 1;
  int when_parameter = 0;  // 0: always plays
  float when_min = 0;
  float when_max = 0;
};

struct AudioCueDesc {
  int id = 0;
  std::vector<AudioTrackDesc> tracks;
};

struct AudioMusicParameterDesc {
  int id = 0;
  float min = 0;
  float max = 1;
  float value = 0;
};

// One loaded project. Samples are owned here and do not move once loaded.
struct AudioProject {
  std::vector<std::unique_ptr<AudioSample>> samples;
  std::vector<AudioCategoryDesc> categories;
  std::vector<AudioEventDesc> events;
  std::vector<AudioMusicParameterDesc> music_parameters;
  std::vector<AudioCueDesc> cues;
};

// Reads a project file and its samples. On failure returns AUDIO_ERR_FILE_NOT_FOUND,
// AUDIO_ERR_BAD_PROJECT or AUDIO_ERR_BAD_SAMPLE with the reason (file and key) in `error`.
AudioResult audio_project_load(const std::string& path, AudioProject* out, std::string* error);

// The value of a curve at x.
float audio_curve_value(const AudioCurve& curve, float x);
