/*
 * Lets a loop owned by the caller replace the main one.
 */
#include "ui/ui_run_loop.h"

#include "platform/foundation/run_loop.h"

namespace {
RunLoop* g_loop = nullptr;
}

RunLoop& ui_run_loop() { return g_loop ? *g_loop : RunLoop::main(); }

void ui_set_run_loop(RunLoop* loop) { g_loop = loop; }
