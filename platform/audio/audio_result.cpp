/*
 * Maps each result code of the sound kit to a fixed English text through a single switch.
 */
#include "platform/audio/audio_result.h"

// The texts are string literals, so the pointer stays valid for the whole run and the caller must
// not free it. AudioResult is a plain int, so the compiler does not warn when a new code has no
// case here.
const char* audio_error_string(AudioResult result) {
  switch (result) {
    case AUDIO_OK:
      return "No errors. ";
    case AUDIO_ERR_ALREADY_LOCKED:
      return "Tried to call lock a second time before unlock was called. ";
    case AUDIO_ERR_NOT_INITIALIZED:
      return "The event system has not been initialised yet. ";
    case AUDIO_ERR_ALREADY_INITIALIZED:
      return "The event system has already been initialised. ";
    case AUDIO_ERR_FILE_NOT_FOUND:
      return "The sound project file could not be opened. ";
    case AUDIO_ERR_BAD_PROJECT:
      return "The sound project file is not a valid sound project. ";
    case AUDIO_ERR_BAD_SAMPLE:
      return "A sample file of the sound project could not be read. ";
    case AUDIO_ERR_EVENT_NOT_FOUND:
      return "No loaded event has this path or GUID. ";
    case AUDIO_ERR_PARAMETER_NOT_FOUND:
      return "The event has no parameter of this name. ";
    case AUDIO_ERR_CATEGORY_NOT_FOUND:
      return "No loaded category has this name. ";
    case AUDIO_ERR_CUE_NOT_FOUND:
      return "No loaded music cue has this id. ";
    case AUDIO_ERR_NO_FREE_CHANNEL:
      return "Every channel is in use. ";
    case AUDIO_ERR_INVALID_HANDLE:
      return "An invalid object handle was used. ";
    case AUDIO_ERR_INVALID_PARAM:
      return "An invalid parameter was passed to this function. ";
    case AUDIO_ERR_MUSIC_CALLBACK:
      return "The music callback is required, but it has not been set. ";
    // Takes the numbers between the named codes as well as those outside them, such as 2 or -1, so
    // the function has a text for any int.
    default:
      return "Unknown error.";
  }
}
