// Marks the MEX entry point as the one symbol a MEX file exports; everything
// else is built with hidden visibility.
#pragma once

#if defined(_WIN32)
#define MEX_ENTRY_POINT __declspec(dllexport)
#elif defined(__GNUC__)
#define MEX_ENTRY_POINT __attribute__((visibility("default")))
#else
#define MEX_ENTRY_POINT
#endif
