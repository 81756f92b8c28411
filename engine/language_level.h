// Stops a compiler that cannot build this code with one message that says
// why, before anything else fails: the code is C++17 (it uses <optional>,
// which GCC has from version 7 on). GCC 6, such as the GCC 6.3 of MATLAB's
// older MinGW-w64 add-on, has no <optional>, and with -std=c++1z it reports
// a __cplusplus below C++17's 201703.
#pragma once

#if defined(_MSVC_LANG)
#define VORAL_LANGUAGE_LEVEL _MSVC_LANG
#else
#define VORAL_LANGUAGE_LEVEL __cplusplus
#endif

#if VORAL_LANGUAGE_LEVEL < 201703L || (defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 7)
#error "VORAL_classifier and liftfloor need C++17 and <optional>: GCC 7 on (MinGW-w64: GCC 8.1)"
#endif
