#pragma once

#include "platform/audio/audio_result.h"

// The event-based sound kit. An EventSystem loads sound projects (see audio_project.h) and hands
// out handles: events by path or GUID, their parameters, categories and the music system with its
// cue prompts. Handles are small values; a default-constructed handle is null, and every call on a
// null handle returns AUDIO_ERR_INVALID_HANDLE. Two handles are equal when they name the same
// object. Handles stay valid until EventSystem::release. All calls come from one thread; the kit mixes on the
// audio device's thread by itself.

struct AudioSystemState;

class EventParameter {
 public:
  explicit operator bool() const { return state_ != nullptr; }
  bool operator==(const EventParameter&) const = default;
  AudioResult getRange(float* minimum, float* maximum) const;
  // Values outside the range are clamped to it.
  AudioResult setValue(float value) const;
  AudioResult getValue(float* value) const;

 private:
  friend class Event;
  AudioSystemState* state_ = nullptr;
  int event_ = 0;
  int parameter_ = 0;
};

class Event {
 public:
  explicit operator bool() const { return state_ != nullptr; }
  bool operator==(const Event&) const = default;
  // Plays the event from its beginning; an event that plays already starts over.
  AudioResult start() const;
  // Stops the event. Not immediate: its voices fade out over the project's fade-out time while the
  // event already counts as stopped and can be started again.
  AudioResult stop(bool immediate = false) const;
  AudioResult getParameter(const char* name, EventParameter* parameter) const;
  // The event's own volume (0 to 1), multiplied with the project's volume for it.
  AudioResult setVolume(float volume) const;
  AudioResult getVolume(float* volume) const;
  AudioResult isPlaying(bool* playing) const;

 private:
  friend class EventSystem;
  AudioSystemState* state_ = nullptr;
  int event_ = 0;
};

// A group of events with one volume and pause switch; categories nest, "master" holds all of them
// and the music.
class EventCategory {
 public:
  explicit operator bool() const { return state_ != nullptr; }
  bool operator==(const EventCategory&) const = default;
  AudioResult setVolume(float volume) const;
  AudioResult getVolume(float* volume) const;
  // A paused category's sounds hold their place in silence until it is resumed.
  AudioResult setPaused(bool paused) const;
  AudioResult getPaused(bool* paused) const;

 private:
  friend class EventSystem;
  AudioSystemState* state_ = nullptr;
  int category_ = 0;
};

// Begins and ends one music cue.
class MusicPrompt {
 public:
  explicit operator bool() const { return state_ != nullptr; }
  bool operator==(const MusicPrompt&) const = default;
  // Plays the cue's tracks whose condition on the music parameters holds now; a cue that plays
  // already starts over.
  AudioResult begin() const;
  AudioResult end() const;
  // True while a track of the cue plays (a cue without looping tracks ends by itself).
  AudioResult isActive(bool* active) const;

 private:
  friend class MusicSystem;
  AudioSystemState* state_ = nullptr;
  int cue_ = 0;
};

class MusicSystem {
 public:
  explicit operator bool() const { return state_ != nullptr; }
  bool operator==(const MusicSystem&) const = default;
  AudioResult setVolume(float volume) const;
  AudioResult getVolume(float* volume) const;
  // One prompt per cue id; preparing a cue twice gives the same prompt.
  AudioResult prepareCue(int cue_id, MusicPrompt* prompt) const;
  // Sets a music parameter (clamped to its range); cues read it when they begin.
  AudioResult setParameterValue(int parameter_id, float value) const;
  AudioResult getParameterValue(int parameter_id, float* value) const;

 private:
  friend class EventSystem;
  AudioSystemState* state_ = nullptr;
};

class EventSystem {
 public:
  explicit operator bool() const { return state_ != nullptr; }
  bool operator==(const EventSystem&) const = default;
  // Opens the audio output with `max_channels` voices (1 to 256). The flags and driver data are
  // accepted for the callers' sake and change nothing.
  AudioResult init(int max_channels, unsigned init_flags, void* extra_driver_data,
                   unsigned event_flags) const;
  // Loads a project file; its events, categories, cues and music parameters join those loaded.
  // `load_info` and `project` must be null. A null path is AUDIO_ERR_INVALID_PARAM.
  AudioResult load(const char* path, const void* load_info, void* project) const;
  // The event's handle (the same for every fetch of one event); mode must be 0.
  AudioResult getEvent(const char* path, int mode, Event* event) const;
  // As getEvent, by the event's GUID text in braces (38 characters, any letter case).
  AudioResult getEventByGUIDString(const char* guid, int mode, Event* event) const;
  AudioResult getCategory(const char* name, EventCategory* category) const;
  AudioResult getMusicSystem(MusicSystem* music) const;
  // Advances the kit; without a device this plays the time since the last update silently.
  AudioResult update() const;
  // Mixes the next frames as mono floats; the device does this by itself. For tools and tests
  // without a device (see isSilent).
  AudioResult render(float* mono_out, int frames) const;
  AudioResult getOutputRate(int* rate) const;
  AudioResult isSilent(bool* silent) const;
  // Stops everything, closes the output and frees the system; every handle from it turns invalid.
  AudioResult release();

 private:
  friend AudioResult EventSystem_Create(EventSystem* system);
  AudioSystemState* state_ = nullptr;
};

// Creates an event system (not yet initialised) into `system`.
AudioResult EventSystem_Create(EventSystem* system);
