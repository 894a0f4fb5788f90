/*
 * Runs the sound kit's public calls on one shared AudioSystemState: loaded projects, the runtime
 * state of events, categories and cues, the mixer and the output. Handles such as Event or
 * MusicPrompt hold only a pointer to that state and an index into its lists. A system is created,
 * initialised and loaded before event and cue handles can be had. Starting a sound claims mixer
 * voices, and later changes of volume, parameter or pause recompute the targets of those voices.
 * The output's render callback takes the same mutex as these changes, so it does not see one half
 * made.
 */
#include "platform/audio/event_system.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/audio_project.h"
#include "platform/base/log.h"

namespace {

// Upper limit for init, inclusive: 256 channels are accepted, 257 are refused.
constexpr int kMaxChannels = 256;
// Ended music fades rather than cuts off.
constexpr float kMusicFadeSeconds = 0.5f;

// The playing state of one loaded event. There is one per event, not one per start, so all handles
// to an event share its volume, parameter values and voices. Its position in the events list is
// both the number in the handles and the owner index in the mixer, so entries must not be removed
// or reordered.
struct EventRuntime {
  const AudioEventDesc* desc = nullptr;
  int category = 0;
  // Current parameter values, in the order of desc->parameters and kept within each one's range.
  std::vector<float> values;
  float volume = 1;
  std::vector<int> voices;  // per layer, -1 when not playing
};

struct CategoryRuntime {
  std::string name;
  // Index of the parent, -1 for the root. A parent is always added before its children, so this is
  // lower than the category's own index and a walk up the tree must end.
  int parent = -1;
  float volume = 1;
  bool paused = false;
};

// A cue and the tracks chosen when it last began; tracks whose condition failed at that moment are
// not in the list.
struct CueRuntime {
  const AudioCueDesc* desc = nullptr;
  std::vector<std::pair<const AudioTrackDesc*, int>> voices;  // track and its voice
};

struct MusicParameterRuntime {
  AudioMusicParameterDesc desc;
  float value = 0;
};

std::string audio_lower(std::string text) {
  // The cast matters: tolower is undefined for negative values, which a plain char above 127 can
  // have.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

struct AudioSystemState {
  std::mutex mutex;
  bool initialized = false;
  // Kept until release, because the runtime entries and the voices' samples point into these
  // projects. Holding them by pointer lets the list grow without moving a project.
  std::vector<std::unique_ptr<AudioProject>> projects;
  std::vector<EventRuntime> events;
  std::unordered_map<std::string, int> events_by_path;
  std::unordered_map<std::string, int> events_by_guid;  // lower-case GUID text
  // The root category exists before any project is loaded and stays at index 0, which
  // system_apply_cue relies on.
  std::vector<CategoryRuntime> categories{CategoryRuntime{"master", -1, 1, false}};
  std::vector<CueRuntime> cues;
  std::vector<MusicParameterRuntime> music_parameters;
  float music_volume = 1;
  AudioMixer mixer;
  AudioOutput output;
};

namespace {

using Lock = std::lock_guard<std::mutex>;

// The output's callback, also called directly by EventSystem::render. It locks the mutex itself,
// and std::mutex is not recursive, so it must not be called with the lock held.
void system_render(void* user, float* out, int frames) {
  auto* state = static_cast<AudioSystemState*>(user);
  Lock lock(state->mutex);
  audio_mixer_render(&state->mixer, out, frames);
}

int system_find_category(const AudioSystemState& state, const std::string& name) {
  for (size_t i = 0; i < state.categories.size(); ++i) {
    if (state.categories[i].name == name) return int(i);
  }
  return -1;
}

// Volume of a category with all its parents, and whether any of them is paused.
float system_category_volume(const AudioSystemState& state, int category, bool* paused) {
  float volume = 1;
  *paused = false;
  // Multiplies from the category up to the root: 0.5 under a master of 0.8 gives 0.4. A pause
  // anywhere on the way counts for the whole branch.
  for (int c = category; c >= 0; c = state.categories[size_t(c)].parent) {
    volume *= state.categories[size_t(c)].volume;
    *paused = *paused || state.categories[size_t(c)].paused;
  }
  return volume;
}

// Tells whether a remembered voice number still means the same sound. The number stays in the list
// after a sound has ended, and the voice may since have gone to another owner. The kind is
// compared too, since event 3 and cue 3 have the same index.
bool system_voice_belongs(const AudioSystemState& state, int voice, AudioOwnerKind kind, int index) {
  if (voice < 0) return false;
  const AudioVoice& v = state.mixer.voices[size_t(voice)];
  return v.active && v.owner_kind == kind && v.owner_index == index;
}

void system_apply_event(AudioSystemState* state, int index) {
  EventRuntime& event = state->events[size_t(index)];
  bool paused = false;
  float base = event.desc->volume * event.volume * system_category_volume(*state, event.category, &paused);
  for (size_t l = 0; l < event.desc->layers.size(); ++l) {
    if (!system_voice_belongs(*state, event.voices[l], AudioOwnerKind::event, index)) continue;
    const AudioLayerDesc& layer = event.desc->layers[l];
    float gain = base * layer.volume;
    float pitch = layer.pitch;
    for (const AudioCurve& curve : layer.curves) {
      // A curve without a matching parameter is read at x = 0.
      const float value = curve.parameter_index >= 0 ? event.values[size_t(curve.parameter_index)] : 0.0f;
      (curve.target == AudioCurveTarget::pitch ? pitch : gain) *= audio_curve_value(curve, value);
    }
    // Curves may reach zero or below, so the gain is held at 0 or more and the pitch at 0.01 or
    // more.
    audio_mixer_set_targets(&state->mixer, event.voices[l], std::max(gain, 0.0f), std::max(pitch, 0.01f),
                            paused);
  }
}

void system_apply_cue(AudioSystemState* state, int index) {
  bool paused = false;
  // Music has no category of its own: it follows the root, index 0, so pausing or lowering master
  // affects it as well.
  float base = state->music_volume * system_category_volume(*state, 0, &paused);
  for (const auto& [track, voice] : state->cues[size_t(index)].voices) {
    if (!system_voice_belongs(*state, voice, AudioOwnerKind::prompt, index)) continue;
    audio_mixer_set_targets(&state->mixer, voice, base * track->volume, 1.0f, paused);
  }
}

// Used after a category change, since any event may lie below that category and cues depend on the
// root. The caller must hold the mutex.
void system_apply_all(AudioSystemState* state) {
  for (size_t i = 0; i < state->events.size(); ++i) system_apply_event(state, int(i));
  for (size_t i = 0; i < state->cues.size(); ++i) system_apply_cue(state, int(i));
}

// Checks that a loaded project fits those loaded before, so that a fault merges nothing.
std::string system_check_project(const AudioSystemState& state, const AudioProject& project) {
  // Works on a copy of the names, so the project's own categories can be added as they are met
  // without touching the state. A parent must therefore be loaded already or stand earlier in the
  // project than its child.
  std::vector<std::string> categories;
  for (const auto& c : state.categories) categories.push_back(c.name);
  auto known = [&](const std::string& name) {
    return std::find(categories.begin(), categories.end(), name) != categories.end();
  };
  for (const auto& c : project.categories) {
    if (known(c.name)) continue;
    if (!known(c.parent)) return "category \"" + c.name + "\" has an unknown parent \"" + c.parent + "\"";
    categories.push_back(c.name);
  }
  for (const auto& e : project.events) {
    if (state.events_by_path.count(e.path)) return "event \"" + e.path + "\" is already loaded";
    if (!e.guid.empty() && state.events_by_guid.count(audio_lower(e.guid)))
      return "event GUID " + e.guid + " is already loaded";
    if (!known(e.category))
      return "event \"" + e.path + "\" names an unknown category \"" + e.category + "\"";
  }
  for (const auto& cue : project.cues) {
    for (const auto& loaded : state.cues) {
      if (loaded.desc->id == cue.id) return "music cue " + std::to_string(cue.id) + " is already loaded";
    }
  }
  return "";
}

// Adds the project to the runtime lists. It must follow system_check_project under the same lock,
// as it relies on parents and categories being found and does not look for clashes again.
void system_merge_project(AudioSystemState* state, std::unique_ptr<AudioProject> project) {
  for (const auto& c : project->categories) {
    // A category that is already loaded keeps its parent and current volume; the new project's
    // settings for it are ignored.
    if (system_find_category(*state, c.name) >= 0) continue;
    state->categories.push_back(
        CategoryRuntime{c.name, system_find_category(*state, c.parent), c.volume, false});
  }
  for (const auto& e : project->events) {
    EventRuntime runtime;
    // Points into the project on the heap. Moving the unique_ptr at the end does not move the
    // project, so the address stays good.
    runtime.desc = &e;
    runtime.category = system_find_category(*state, e.category);
    // A start value outside the range is pulled in: 12000 with a range of 0 to 9000 starts at
    // 9000.
    for (const auto& p : e.parameters) runtime.values.push_back(std::clamp(p.value, p.min, p.max));
    runtime.voices.assign(e.layers.size(), -1);
    int index = int(state->events.size());
    state->events.push_back(std::move(runtime));
    state->events_by_path[e.path] = index;
    if (!e.guid.empty()) state->events_by_guid[audio_lower(e.guid)] = index;
  }
  for (const auto& cue : project->cues) state->cues.push_back(CueRuntime{&cue, {}});
  for (const auto& p : project->music_parameters) {
    auto same = std::find_if(state->music_parameters.begin(), state->music_parameters.end(),
                             [&](const MusicParameterRuntime& m) { return m.desc.id == p.id; });
    // Projects may share a music parameter: the first one loaded sets its range, and its current
    // value survives later loads.
    if (same == state->music_parameters.end()) {
      state->music_parameters.push_back(MusicParameterRuntime{p, std::clamp(p.value, p.min, p.max)});
    }
  }
  state->projects.push_back(std::move(project));
}

// An id that is not loaded reads as 0, and a track's condition is then tested against that 0.
float system_music_parameter(const AudioSystemState& state, int id) {
  for (const auto& p : state.music_parameters) {
    if (p.desc.id == id) return p.value;
  }
  return 0;
}

// Checks the pointer before reading through it, so a handle with no system gives a different code
// from a system that has not been initialised.
AudioResult system_ready(AudioSystemState* state) {
  if (!state) return AUDIO_ERR_INVALID_HANDLE;
  return state->initialized ? AUDIO_OK : AUDIO_ERR_NOT_INITIALIZED;
}

// Also checks the event's index against the list. A parameter index is not checked here; it must
// come from Event::getParameter.
AudioResult system_event_ready(AudioSystemState* state, int event) {
  AudioResult ready = system_ready(state);
  if (ready != AUDIO_OK) return ready;
  return event >= 0 && size_t(event) < state->events.size() ? AUDIO_OK : AUDIO_ERR_INVALID_HANDLE;
}

}  // namespace

// Allocates the state, which EventSystem::release must free. Until init has run, calls that go
// through system_ready return AUDIO_ERR_NOT_INITIALIZED.
AudioResult EventSystem_Create(EventSystem* system) {
  if (!system) return AUDIO_ERR_INVALID_PARAM;
  system->state_ = new AudioSystemState();
  return AUDIO_OK;
}

AudioResult EventSystem::init(int max_channels, unsigned, void*, unsigned) const {
  if (!state_) return AUDIO_ERR_INVALID_HANDLE;
  if (state_->initialized) return AUDIO_ERR_ALREADY_INITIALIZED;
  if (max_channels < 1 || max_channels > kMaxChannels) return AUDIO_ERR_INVALID_PARAM;
  // The order matters: opening the output settles the rate that the mixer needs, and the output is
  // started last, when the mixer it renders from is ready.
  audio_output_open(&state_->output, system_render, state_);
  audio_mixer_init(&state_->mixer, max_channels, state_->output.rate);
  state_->initialized = true;
  audio_output_start(&state_->output);
  return AUDIO_OK;
}

AudioResult EventSystem::load(const char* path, const void* load_info, void* project) const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  // Only loading by path is supported, so the other two arguments must be null.
  if (!path || load_info || project) return AUDIO_ERR_INVALID_PARAM;
  auto loaded = std::make_unique<AudioProject>();
  std::string error;
  // Reading the file and its samples happens before the lock is taken, so slow disk access does
  // not hold up rendering.
  AudioResult result = audio_project_load(path, loaded.get(), &error);
  if (result != AUDIO_OK) {
    LOG("sound project not loaded: %s", error.c_str());
    return result;
  }
  // Check and merge share one lock, so the lists cannot change between them through another load.
  Lock lock(state_->mutex);
  error = system_check_project(*state_, *loaded);
  if (!error.empty()) {
    LOG("sound project not loaded: %s: %s", path, error.c_str());
    return AUDIO_ERR_BAD_PROJECT;
  }
  system_merge_project(state_, std::move(loaded));
  return AUDIO_OK;
}

// Fills the handle with the event's index. Mode must be 0. The handle is left untouched on
// failure.
AudioResult EventSystem::getEvent(const char* path, int mode, Event* event) const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  if (!path || !event || mode != 0) return AUDIO_ERR_INVALID_PARAM;
  auto found = state_->events_by_path.find(path);
  if (found == state_->events_by_path.end()) return AUDIO_ERR_EVENT_NOT_FOUND;
  event->state_ = state_;
  event->event_ = found->second;
  return AUDIO_OK;
}

AudioResult EventSystem::getEventByGUIDString(const char* guid, int mode, Event* event) const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  if (!guid || !event || mode != 0) return AUDIO_ERR_INVALID_PARAM;
  // GUIDs are stored in lower case, so the text is lowered here too and matches in any case.
  // Paths, by contrast, must match exactly.
  auto found = state_->events_by_guid.find(audio_lower(guid));
  if (found == state_->events_by_guid.end()) return AUDIO_ERR_EVENT_NOT_FOUND;
  event->state_ = state_;
  event->event_ = found->second;
  return AUDIO_OK;
}

AudioResult EventSystem::getCategory(const char* name, EventCategory* category) const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  if (!name || !category) return AUDIO_ERR_INVALID_PARAM;
  int index = system_find_category(*state_, name);
  if (index < 0) return AUDIO_ERR_CATEGORY_NOT_FOUND;
  category->state_ = state_;
  category->category_ = index;
  return AUDIO_OK;
}

AudioResult EventSystem::getMusicSystem(MusicSystem* music) const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  if (!music) return AUDIO_ERR_INVALID_PARAM;
  music->state_ = state_;
  return AUDIO_OK;
}

AudioResult EventSystem::update() const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  // Called without the mutex, because system_render locks it itself.
  audio_output_advance(&state_->output);
  return AUDIO_OK;
}

AudioResult EventSystem::render(float* mono_out, int frames) const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  if (!mono_out || frames < 0) return AUDIO_ERR_INVALID_PARAM;
  // Draws from the same mixer as the output, so frames taken here move the playing sounds on. The
  // buffer must have room for the given number of floats.
  system_render(state_, mono_out, frames);
  return AUDIO_OK;
}

AudioResult EventSystem::getOutputRate(int* rate) const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  if (!rate) return AUDIO_ERR_INVALID_PARAM;
  *rate = state_->mixer.rate;
  return AUDIO_OK;
}

AudioResult EventSystem::isSilent(bool* silent) const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  if (!silent) return AUDIO_ERR_INVALID_PARAM;
  *silent = audio_output_is_silent(state_->output);
  return AUDIO_OK;
}

// Closes the output before deleting the state, because the output was given the state's address
// for its callback. Only this handle is cleared: other handles keep their copy of the pointer and
// must not be used afterwards.
AudioResult EventSystem::release() {
  if (!state_) return AUDIO_ERR_INVALID_HANDLE;
  audio_output_close(&state_->output);
  delete state_;
  state_ = nullptr;
  return AUDIO_OK;
}

// Starts the event from the beginning. An event plays once at a time, so a second start replaces
// the first instead of layering over it.
AudioResult Event::start() const {
  AudioResult ready = system_event_ready(state_, event_);
  if (ready != AUDIO_OK) return ready;
  Lock lock(state_->mutex);
  EventRuntime& event = state_->events[size_t(event_)];
  // Releases the old voices before the free ones are counted, so a restart can reuse them. When
  // the count then falls short, the earlier sound has already been stopped.
  audio_mixer_release(&state_->mixer, AudioOwnerKind::event, event_, 0);
  std::fill(event.voices.begin(), event.voices.end(), -1);
  // All layers or none: an event with 3 layers does not start when only 2 voices are free.
  if (audio_mixer_free_voices(state_->mixer) < int(event.desc->layers.size()))
    return AUDIO_ERR_NO_FREE_CHANNEL;
  for (size_t l = 0; l < event.desc->layers.size(); ++l) {
    event.voices[l] = audio_mixer_claim(&state_->mixer, event.desc->layers[l].sample, event.desc->loop,
                                        AudioOwnerKind::event, event_);
  }
  // Sets the targets before the lock is dropped, so the first rendered block already has the right
  // gain, pitch and pause.
  system_apply_event(state_, event_);
  return AUDIO_OK;
}

AudioResult Event::stop(bool immediate) const {
  AudioResult ready = system_event_ready(state_, event_);
  if (ready != AUDIO_OK) return ready;
  Lock lock(state_->mutex);
  EventRuntime& event = state_->events[size_t(event_)];
  // The mixer is told the owner rather than voice numbers. This way an immediate stop can still
  // name voices that an earlier fading stop has dropped from the list.
  audio_mixer_release(&state_->mixer, AudioOwnerKind::event, event_, immediate ? 0 : event.desc->fadeout);
  // Forgetting the voices keeps later volume and parameter changes from setting new targets on a
  // sound that is fading out.
  std::fill(event.voices.begin(), event.voices.end(), -1);
  return AUDIO_OK;
}

AudioResult Event::getParameter(const char* name, EventParameter* parameter) const {
  AudioResult ready = system_event_ready(state_, event_);
  if (ready != AUDIO_OK) return ready;
  if (!name || !parameter) return AUDIO_ERR_INVALID_PARAM;
  const auto& parameters = state_->events[size_t(event_)].desc->parameters;
  for (size_t p = 0; p < parameters.size(); ++p) {
    if (parameters[p].name != name) continue;
    parameter->state_ = state_;
    parameter->event_ = event_;
    // The same index serves desc->parameters and the runtime values, which are built in the same
    // order.
    parameter->parameter_ = int(p);
    return AUDIO_OK;
  }
  return AUDIO_ERR_PARAMETER_NOT_FOUND;
}

AudioResult Event::setVolume(float volume) const {
  AudioResult ready = system_event_ready(state_, event_);
  if (ready != AUDIO_OK) return ready;
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // too.
  if (!(volume >= 0 && volume <= 1)) return AUDIO_ERR_INVALID_PARAM;
  Lock lock(state_->mutex);
  state_->events[size_t(event_)].volume = volume;
  system_apply_event(state_, event_);
  return AUDIO_OK;
}

AudioResult Event::getVolume(float* volume) const {
  AudioResult ready = system_event_ready(state_, event_);
  if (ready != AUDIO_OK) return ready;
  if (!volume) return AUDIO_ERR_INVALID_PARAM;
  *volume = state_->events[size_t(event_)].volume;
  return AUDIO_OK;
}

AudioResult Event::isPlaying(bool* playing) const {
  AudioResult ready = system_event_ready(state_, event_);
  if (ready != AUDIO_OK) return ready;
  if (!playing) return AUDIO_ERR_INVALID_PARAM;
  Lock lock(state_->mutex);
  *playing = audio_mixer_owner_active(state_->mixer, AudioOwnerKind::event, event_);
  return AUDIO_OK;
}

AudioResult EventParameter::getRange(float* minimum, float* maximum) const {
  AudioResult ready = system_event_ready(state_, event_);
  if (ready != AUDIO_OK) return ready;
  if (!minimum || !maximum) return AUDIO_ERR_INVALID_PARAM;
  const AudioParameterDesc& desc = state_->events[size_t(event_)].desc->parameters[size_t(parameter_)];
  *minimum = desc.min;
  *maximum = desc.max;
  return AUDIO_OK;
}

AudioResult EventParameter::setValue(float value) const {
  AudioResult ready = system_event_ready(state_, event_);
  if (ready != AUDIO_OK) return ready;
  // NaN has to be refused here, as clamp would let it through. Infinities are fine and end up at
  // the range's ends.
  if (std::isnan(value)) return AUDIO_ERR_INVALID_PARAM;
  Lock lock(state_->mutex);
  EventRuntime& event = state_->events[size_t(event_)];
  const AudioParameterDesc& desc = event.desc->parameters[size_t(parameter_)];
  // With a range of 0 to 9000, 9500 is stored as 9000 and the call still succeeds.
  event.values[size_t(parameter_)] = std::clamp(value, desc.min, desc.max);
  system_apply_event(state_, event_);
  return AUDIO_OK;
}

AudioResult EventParameter::getValue(float* value) const {
  AudioResult ready = system_event_ready(state_, event_);
  if (ready != AUDIO_OK) return ready;
  if (!value) return AUDIO_ERR_INVALID_PARAM;
  *value = state_->events[size_t(event_)].values[size_t(parameter_)];
  return AUDIO_OK;
}

AudioResult EventCategory::setVolume(float volume) const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  if (!(volume >= 0 && volume <= 1)) return AUDIO_ERR_INVALID_PARAM;
  Lock lock(state_->mutex);
  state_->categories[size_t(category_)].volume = volume;
  // Children inherit the volume through the walk up the tree, so their events need new targets
  // too.
  system_apply_all(state_);
  return AUDIO_OK;
}

AudioResult EventCategory::getVolume(float* volume) const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  if (!volume) return AUDIO_ERR_INVALID_PARAM;
  *volume = state_->categories[size_t(category_)].volume;
  return AUDIO_OK;
}

AudioResult EventCategory::setPaused(bool paused) const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  Lock lock(state_->mutex);
  // Only this category's flag changes. A child that was paused by itself therefore stays paused
  // when its parent resumes.
  state_->categories[size_t(category_)].paused = paused;
  system_apply_all(state_);
  return AUDIO_OK;
}

AudioResult EventCategory::getPaused(bool* paused) const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  if (!paused) return AUDIO_ERR_INVALID_PARAM;
  *paused = state_->categories[size_t(category_)].paused;
  return AUDIO_OK;
}

AudioResult MusicSystem::setVolume(float volume) const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  if (!(volume >= 0 && volume <= 1)) return AUDIO_ERR_INVALID_PARAM;
  Lock lock(state_->mutex);
  state_->music_volume = volume;
  // Music volume enters only the cues' gain, so events need no update.
  for (size_t i = 0; i < state_->cues.size(); ++i) system_apply_cue(state_, int(i));
  return AUDIO_OK;
}

AudioResult MusicSystem::getVolume(float* volume) const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  if (!volume) return AUDIO_ERR_INVALID_PARAM;
  *volume = state_->music_volume;
  return AUDIO_OK;
}

// Only looks the cue up; no voice is claimed until MusicPrompt::begin.
AudioResult MusicSystem::prepareCue(int cue_id, MusicPrompt* prompt) const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  if (!prompt) return AUDIO_ERR_INVALID_PARAM;
  for (size_t i = 0; i < state_->cues.size(); ++i) {
    if (state_->cues[i].desc->id != cue_id) continue;
    prompt->state_ = state_;
    prompt->cue_ = int(i);
    return AUDIO_OK;
  }
  return AUDIO_ERR_CUE_NOT_FOUND;
}

AudioResult MusicSystem::setParameterValue(int parameter_id, float value) const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  if (std::isnan(value)) return AUDIO_ERR_INVALID_PARAM;
  Lock lock(state_->mutex);
  for (auto& p : state_->music_parameters) {
    if (p.desc.id != parameter_id) continue;
    // Tracks already playing are not touched: conditions are read when a cue begins, so a new
    // value counts from the next begin.
    p.value = std::clamp(value, p.desc.min, p.desc.max);
    return AUDIO_OK;
  }
  return AUDIO_ERR_PARAMETER_NOT_FOUND;
}

AudioResult MusicSystem::getParameterValue(int parameter_id, float* value) const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  if (!value) return AUDIO_ERR_INVALID_PARAM;
  Lock lock(state_->mutex);
  for (const auto& p : state_->music_parameters) {
    if (p.desc.id != parameter_id) continue;
    *value = p.value;
    return AUDIO_OK;
  }
  return AUDIO_ERR_PARAMETER_NOT_FOUND;
}

// Restarts the cue with the tracks whose conditions hold now. As with Event::start, its old voices
// go first and are lost even if too few are free.
AudioResult MusicPrompt::begin() const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  Lock lock(state_->mutex);
  CueRuntime& cue = state_->cues[size_t(cue_)];
  audio_mixer_release(&state_->mixer, AudioOwnerKind::prompt, cue_, 0);
  cue.voices.clear();
  // Tracks are collected before any voice is claimed, so the number needed is known and the cue
  // starts whole or not at all.
  std::vector<const AudioTrackDesc*> tracks;
  for (const auto& track : cue.desc->tracks) {
    float value = system_music_parameter(*state_, track.when_parameter);
    // Both ends belong to the range: with 0.5 to 1, a value of 0.5 plays the track and 0.49 does
    // not.
    if (track.when_parameter == 0 || (value >= track.when_min && value <= track.when_max))
      tracks.push_back(&track);
  }
  if (audio_mixer_free_voices(state_->mixer) < int(tracks.size())) return AUDIO_ERR_NO_FREE_CHANNEL;
  for (const AudioTrackDesc* track : tracks) {
    int voice = audio_mixer_claim(&state_->mixer, track->sample, track->loop, AudioOwnerKind::prompt, cue_);
    cue.voices.emplace_back(track, voice);
  }
  system_apply_cue(state_, cue_);
  return AUDIO_OK;
}

AudioResult MusicPrompt::end() const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  Lock lock(state_->mutex);
  audio_mixer_release(&state_->mixer, AudioOwnerKind::prompt, cue_, kMusicFadeSeconds);
  // The fading voices are dropped from the list, so later changes of music or master volume do not
  // set new targets on them.
  state_->cues[size_t(cue_)].voices.clear();
  return AUDIO_OK;
}

AudioResult MusicPrompt::isActive(bool* active) const {
  AudioResult ready = system_ready(state_);
  if (ready != AUDIO_OK) return ready;
  if (!active) return AUDIO_ERR_INVALID_PARAM;
  Lock lock(state_->mutex);
  *active = audio_mixer_owner_active(state_->mixer, AudioOwnerKind::prompt, cue_);
  return AUDIO_OK;
}
