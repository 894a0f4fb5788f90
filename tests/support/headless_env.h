#pragma once

// Sets the variables that keep SDL, EGL and the sound kit off any real display or sound card,
// unless the caller set them already, and the malloc setting the software rasteriser needs.
void test_setup_headless_environment();
