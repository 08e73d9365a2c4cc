// The OpenAL binding: the program never links against OpenAL. One pointer per entry point that
// the audio layer uses (the list in alFunctions.h), bound by name when the library is loaded.
// Until then, and again after unload, every pointer refers to a silent stub that returns a
// neutral value (false, 0, null; alGetError AL_INVALID_VALUE, alGetEnumValue AL_INVALID_ENUM,
// alcGetError ALC_INVALID_DEVICE), so the audio layer calls OpenAL at any time without a null
// check and runs silent when no library or device is there. Callers include this header and
// call the OpenAL names as usual; each is a call through its pointer.
#pragma once

#include "platform/types.h"
#include <AL/al.h>
#include <AL/alc.h>

typedef void (*ALProc)();

enum ALIndex : U32
{
#define AL_FUNCTION(name, type, stubResult) ALIndex_##name,
#include "platform/alFunctions.h"
#undef AL_FUNCTION
   ALEntryCount
};

#define AL_FUNCTION(name, type, stubResult) typedef type ALFn_##name;
#include "platform/alFunctions.h"
#undef AL_FUNCTION

/// The pointers, in list order.
extern ALProc gALEntries[ALEntryCount];

#define AL_CALL(name) (reinterpret_cast<ALFn_##name>(gALEntries[ALIndex_##name]))

namespace OpenALBinding
{
/// The OpenAL library, by soname.
extern const char* const LibraryName;

/// Unloads, loads the library (a soname; never a path) and binds every entry point. False, with
/// every pointer at its stub and no library loaded, when the library is missing or lacks any
/// entry point (each missing name is reported as an error).
bool load(const char* library = LibraryName);
/// Frees the library when one is loaded and returns every pointer to its stub.
void unload();
bool isLoaded();
/// The stub of an entry.
ALProc getStub(U32 index);
const char* getName(U32 index);
} // namespace OpenALBinding

#include "platform/alCallMacros.h"
