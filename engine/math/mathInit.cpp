/*
 * Turns a choice of processor extensions into an installed kernel table and logs each step to the
 * console. Names are gathered into a bit mask, which init narrows to the detected properties
 * before installing the sets in a fixed order. The table is global, so a repeated call changes the
 * kernels for the whole program.
 */
#include "math/mathInit.h"
#include "math/mathKernels.h"
#include "console/console.h"
#include "platform/platform.h"
#include "platform/platformProcessor.h"

namespace Math
{
void init(U32 requested)
{
   U32 properties = Platform::gProcessorInfo.properties;
   if (requested != 0)
      properties &= requested;

   Con::printf("Math Init:");
   Con::printf("   Installing Standard C extensions");
   // Resets every slot first, so a later call without the SSE bit does not keep SSE kernels from
   // an earlier one.
   MathKernels::installC();
   Con::printf("   Installing Assembly extensions");
   MathKernels::installAsm();
   if (properties & CPU_PROP_FPU)
      Con::printf("   Installing FPU extensions");
   if (properties & CPU_PROP_MMX)
   {
      Con::printf("   Installing MMX extensions");
      // No 3DNow! kernel exists on this platform: the SSE multiply covers every processor
      // that runs it, and 3DNow! is never reported on it.
      if (properties & CPU_PROP_3DNOW)
         Con::printf("   Installing 3DNow extensions");
   }
   if (properties & CPU_PROP_SSE)
   {
      Con::printf("   Installing SSE extensions");
      MathKernels::installSSE();
   }
   Con::printf(" ");
}

void initFromNames(S32 count, const char* const* names)
{
   if (count <= 0)
   {
      init(0);
      return;
   }
   static const struct
   {
      const char* name;
      U32 bit;
   } extensions[] = {{"C", CPU_PROP_C},     {"FPU", CPU_PROP_FPU}, {"MMX", CPU_PROP_MMX},
                     {"3DNOW", CPU_PROP_3DNOW}, {"SSE", CPU_PROP_SSE}};

   // Starting from the C bit keeps the request non-zero: if all names were unknown, a mask of 0
   // would select everything detected.
   U32 requested = CPU_PROP_C;
   for (S32 i = 0; i < count; i++)
   {
      if (Platform::stricmp(names[i], "DETECT") == 0)
      {
         init(0);
         return;
      }
      bool known = false;
      for (const auto& e : extensions)
      {
         if (Platform::stricmp(names[i], e.name) == 0)
         {
            requested |= e.bit;
            known = true;
         }
      }
      if (!known)
         Con::printf("Error: MathInit(): ignoring unknown math extension '%s'", names[i]);
   }
   init(requested);
}
} // namespace Math
