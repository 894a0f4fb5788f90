#pragma once

// The idle driver: every entry of the `gl` table pointed at a stand-in that draws nothing, for runs
// that only want what the game computes (a scripted race's report) and should not pay for starting
// a GL driver. New objects get names, shaders compile and programs link, framebuffers are complete
// and a mapped buffer is writable memory; everything drawn or uploaded is dropped.
void gl_idle_install();

// Points the table back at the driver.
void gl_idle_remove();
