// The window system library, loaded by its soname on first need and bound entry by entry.
#include "platformLinux/linuxSDL.h"
#include "console/console.h"
#include <dlfcn.h>
#include <type_traits>

namespace
{
const char* const LibraryName = "libSDL2-2.0.so.0";

/// A silent stub of an entry's own signature: its result null, false or zero, and an int one
/// -1, SDL's failure (a subsystem does not start); a text for SDL_GetError. No stub reads or
/// writes through its arguments.
template <typename F>
struct Stub;

template <typename R, typename... Args>
struct Stub<R (*)(Args...)>
{
   static R call(Args...)
   {
      if constexpr (std::is_same_v<R, const char*>)
         return "the window system library could not be loaded";
      else if constexpr (std::is_same_v<R, int>)
         return -1;
      else if constexpr (!std::is_void_v<R>)
         return R();
   }
};

LinuxSDL::Api makeStubs()
{
   LinuxSDL::Api api;
#define X(name) api.name = &Stub<decltype(api.name)>::call;
#include "platformLinux/sdlFunctions.h"
#undef X
   api.GetWindowWMInfo = &Stub<decltype(api.GetWindowWMInfo)>::call;
   // Their int is a count of events, and none waits.
   api.PollEvent = [](SDL_Event*) { return 0; };
   api.WaitEventTimeout = [](SDL_Event*, int) { return 0; };
   return api;
}

LinuxSDL::Api sApi = makeStubs();
enum class State
{
   NotTried,
   Loaded,
   Failed,
};
State sState = State::NotTried;

template <typename F>
bool bind(void* library, const char* name, F& entry)
{
   void* const address = dlsym(library, name);
   if (!address)
   {
      Con::errorf("LinuxSDL::load - the window system library has no %s", name);
      return false;
   }
   entry = reinterpret_cast<F>(address);
   return true;
}
} // namespace

namespace LinuxSDL
{
bool load()
{
   if (sState != State::NotTried)
      return sState == State::Loaded;
   sState = State::Failed;
   // Kept for the process: SDL's own threads and hooks outlive any subsystem.
   void* const library = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
   if (!library)
   {
      Con::errorf("LinuxSDL::load - %s could not be loaded: %s", LibraryName, dlerror());
      return false;
   }
   Api bound = sApi;
   bool complete = true;
#define X(name) complete = bind(library, "SDL_" #name, bound.name) && complete;
#include "platformLinux/sdlFunctions.h"
#undef X
   complete = bind(library, "SDL_GetWindowWMInfo", bound.GetWindowWMInfo) && complete;
   if (!complete)
      return false;
   sApi = bound;
   sState = State::Loaded;
   return true;
}

bool loaded()
{
   return sState == State::Loaded;
}

const Api& api()
{
   if (sState == State::NotTried)
      load();
   return sApi;
}
} // namespace LinuxSDL
