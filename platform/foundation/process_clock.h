#pragma once

// The CPU time this process has used so far, every thread's (a software rasteriser's among them),
// in seconds.
double process_cpu_seconds();
