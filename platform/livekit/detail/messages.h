// LiveKit's FFI messages. On Windows the system headers define DELETE and GetMessage as macros,
// which would rename an enumerator of the messages and protobuf's reflection call: they are read
// first here, so no later include brings the macros back, and the two are dropped.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <windows.h>
#undef DELETE
#undef GetMessage
#endif

#include "ffi.pb.h"
#include "room.pb.h"
#include "stats.pb.h"
