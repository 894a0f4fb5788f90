#pragma once

#include <functional>

// Runs `body` in a forked child process that ends with std::exit (so the stores write what is
// pending, as at a normal end of the game), failing when a test expectation failed in it; true when
// the child ended with status 0.
bool run_in_child(const std::function<void()>& body);
