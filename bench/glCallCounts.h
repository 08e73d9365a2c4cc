// GLCallCounts: while one lives, every GL entry of the binding table is counted on its way to
// the library, so a drawing benchmark can report the calls of a frame (state changes, matrix
// pushes, binds, draws) beside its time. Include it before any header that brings the GL call
// macros in: it expands the entry list by name.
#pragma once

#include "platform/glBinding.h"

namespace GLCallCountsDetail
{
inline U64 gCalls[GLEntryCount];

/// The stand-in for entry Index of type F: counts the call and makes it through the loaded pointer.
template <U32 Index, class F> struct Counting;
template <U32 Index, class R, class... A> struct Counting<Index, R (*)(A...)>
{
   static R call(A... args)
   {
      gCalls[Index]++;
      return reinterpret_cast<R (*)(A...)>(gGLEntries[Index].loaded)(args...);
   }
};

inline void install()
{
#define GL_ENTRY(name, group, bit, type)                                                                \
   gGLEntries[GLIndex_##name].active = reinterpret_cast<GLProc>(&Counting<GLIndex_##name, type>::call);
#include "platform/glFunctions.h"
#undef GL_ENTRY
}
} // namespace GLCallCountsDetail

class GLCallCounts
{
public:
   GLCallCounts()
   {
      for (U32 i = 0; i < GLEntryCount; i++)
      {
         mActive[i] = gGLEntries[i].active;
         GLCallCountsDetail::gCalls[i] = 0;
      }
      GLCallCountsDetail::install();
   }
   ~GLCallCounts()
   {
      for (U32 i = 0; i < GLEntryCount; i++)
         gGLEntries[i].active = mActive[i];
   }
   GLCallCounts(const GLCallCounts&) = delete;
   GLCallCounts& operator=(const GLCallCounts&) = delete;

   /// The calls of one entry since the last GLCallCounts began.
   static U64 of(U32 index) { return GLCallCountsDetail::gCalls[index]; }
   static U64 total()
   {
      U64 sum = 0;
      for (U64 calls : GLCallCountsDetail::gCalls)
         sum += calls;
      return sum;
   }

private:
   GLProc mActive[GLEntryCount];
};
