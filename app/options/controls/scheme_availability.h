#pragma once

#include <memory>

class Label;

// Whether this machine has the motion sensor Tilt Steering steers with.
bool machine_has_tilt();

// The red note that the shown control scheme cannot be used on this machine, as wide as its words;
// `ips` is the screen's unit. The caller places it.
std::shared_ptr<Label> unavailable_scheme_note(float ips);
