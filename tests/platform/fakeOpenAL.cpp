// A stand-in OpenAL library for the binding test: exports every entry point of the list except
// alcGetError (the build renames that one away), as empty functions that are never called.
#define AL_FUNCTION(name, type, stubResult) \
   extern "C" void name() {}
#include "platform/alFunctions.h"
#undef AL_FUNCTION
