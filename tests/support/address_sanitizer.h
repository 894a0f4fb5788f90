#pragma once

// Whether this unit is built with the address sanitizer: GCC says so with a macro, clang through
// __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define DUSTREK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DUSTREK_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef DUSTREK_ADDRESS_SANITIZER
#define DUSTREK_ADDRESS_SANITIZER 0
#endif
