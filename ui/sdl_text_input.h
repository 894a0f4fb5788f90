#pragma once

union SDL_Event;

// Gives SDL's text input and editing keys (backspace, return) to the text field being edited;
// false for events it does not take (no field is being edited, or not such an event).
bool sdl_text_input_handle_event(const SDL_Event& event);
