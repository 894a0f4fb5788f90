#pragma once

// Result codes of the sound kit. Every call returns one; 0 is success. The numbers are stable so
// that logged codes can be looked up later.
using AudioResult = int;

enum : AudioResult {
  AUDIO_OK = 0,
  AUDIO_ERR_ALREADY_LOCKED = 1,
  AUDIO_ERR_NOT_INITIALIZED = 10,
  AUDIO_ERR_ALREADY_INITIALIZED = 11,
  AUDIO_ERR_FILE_NOT_FOUND = 20,
  AUDIO_ERR_BAD_PROJECT = 21,
  AUDIO_ERR_BAD_SAMPLE = 22,
  AUDIO_ERR_EVENT_NOT_FOUND = 30,
  AUDIO_ERR_PARAMETER_NOT_FOUND = 31,
  AUDIO_ERR_CATEGORY_NOT_FOUND = 32,
  AUDIO_ERR_CUE_NOT_FOUND = 33,
  AUDIO_ERR_NO_FREE_CHANNEL = 34,
  AUDIO_ERR_INVALID_HANDLE = 36,
  AUDIO_ERR_INVALID_PARAM = 37,
  AUDIO_ERR_MUSIC_CALLBACK = 95,
};

// The text of a result code: each code 1 to 95 has one (codes the kit does not use read
// "Unknown error."), every other code reads "Unknown error.". Never null.
const char* audio_error_string(AudioResult result);
