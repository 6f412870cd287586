/* How the test libraries export their functions on each system. */
#pragma once

#ifdef _WIN32
#define NUBREL_EXPORTED __declspec(dllexport)
#else
#define NUBREL_EXPORTED __attribute__((visibility("default")))
#endif
