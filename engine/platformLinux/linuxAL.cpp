// The OpenAL binding on Linux: the library by soname through dlopen, every entry by dlsym.
#include "platform/platformAL.h"
#include "console/console.h"
#include "platform/platform.h"
#include <cstdlib>
#include <dlfcn.h>
#include <type_traits>

namespace
{
/// A silent stub of the entry's own signature, returning the entry's neutral result.
template <typename F, long long Result>
struct ALStub;

template <typename R, typename... Args, long long Result>
struct ALStub<R (*)(Args...), Result>
{
   static R call(Args...)
   {
      if constexpr (std::is_pointer_v<R>)
         return nullptr;
      else if constexpr (!std::is_void_v<R>)
         return static_cast<R>(Result);
   }
};

const ALProc sStubs[ALEntryCount] = {
#define AL_FUNCTION(name, type, stubResult) reinterpret_cast<ALProc>(&ALStub<ALFn_##name, stubResult>::call),
#include "platform/alFunctions.h"
#undef AL_FUNCTION
};

const char* const sNames[ALEntryCount] = {
#define AL_FUNCTION(name, type, stubResult) #name,
#include "platform/alFunctions.h"
#undef AL_FUNCTION
};

void* sLibrary = nullptr;

/// The sound system library's error handler type, as its header gives it.
typedef void (*SoundErrorHandler)(const char* file, int line, const char* function, int error, const char* format, ...);

void dropSoundError(const char*, int, const char*, int, const char*, ...) {}

/// On a machine without a sound device the libraries under OpenAL report every back end they
/// try on stderr. OpenAL's own log is turned off (unless the user chose a level), and the sound
/// system library's error lines are dropped: the engine's own line says that audio is off.
void quietSoundLibraries()
{
   setenv("ALSOFT_LOGLEVEL", "0", 0);
   static void* soundLibrary = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
   if (!soundLibrary)
      return;
   typedef int (*SetHandler)(SoundErrorHandler);
   if (const auto setHandler = reinterpret_cast<SetHandler>(dlsym(soundLibrary, "snd_lib_error_set_handler")))
      setHandler(&dropSoundError);
}

void unbind()
{
   for (U32 i = 0; i < ALEntryCount; i++)
      gALEntries[i] = sStubs[i];
}

/// Looks every name up in table order; the result is stored also when null (load unbinds
/// again then). True only when all were found.
bool bindAll()
{
   bool complete = true;
   for (U32 i = 0; i < ALEntryCount; i++)
   {
      gALEntries[i] = reinterpret_cast<ALProc>(dlsym(sLibrary, sNames[i]));
      if (!gALEntries[i])
      {
         Con::errorf(" Missing OpenAL function '%s'", sNames[i]);
         complete = false;
      }
   }
   return complete;
}

struct ALTableInit
{
   ALTableInit() { unbind(); }
};
} // namespace

ALProc gALEntries[ALEntryCount];
static ALTableInit sTableInit;

namespace OpenALBinding
{
const char* const LibraryName = "libopenal.so.1";

bool load(const char* library)
{
   unload();
   // Only sonames: a name with a directory could load a library from the working directory.
   if (!library || Platform::strchr(library, '/'))
      return false;
   quietSoundLibraries();
   sLibrary = dlopen(library, RTLD_NOW | RTLD_LOCAL);
   if (!sLibrary)
      return false;
   if (!bindAll())
   {
      unload();
      return false;
   }
   return true;
}

void unload()
{
   if (sLibrary)
      dlclose(sLibrary);
   sLibrary = nullptr;
   unbind();
}

bool isLoaded()
{
   return sLibrary != nullptr;
}

ALProc getStub(U32 index)
{
   return sStubs[index];
}

const char* getName(U32 index)
{
   return sNames[index];
}
} // namespace OpenALBinding
