// The platform-neutral rules of processor detection and the hardware report.
#include "platform/platformProcessor.h"
#include "console/console.h"
#include "platform/platform.h"
#include <cmath>

namespace Platform
{
// The name is null until setProcessorProperties fills it. CPU_PROP_C is set from the start, and
// later steps only add bits, so the plain kernels stay available whatever is detected.
ProcessorInfo gProcessorInfo = {CPU_X86Compatible, nullptr, 0, CPU_PROP_C};

namespace
{
// Standard feature bits of the identification.
const U32 FeatureFPU = BIT(0);
const U32 FeatureRDTSC = BIT(4);
const U32 FeatureMMX = BIT(23);
const U32 FeatureSSE = BIT(25);
const U32 Feature3DNow = BIT(31); // copied from the extended feature bits

struct TypeAndName
{
   U32 type;
   const char* name;
};

// Matches run from the specific to the general: a family that is known with a model that is not
// still gets a usable type, and only its name says "unknown". Family 6, model 8 gives Pentium III,
// while family 6, model 15 falls to the default and is typed as Pentium Pro.
TypeAndName intelType(U32 family, U32 model)
{
   switch (family)
   {
   case 4:
      return {CPU_Intel_486, "Intel 486 class"};
   case 5:
      if (model >= 1 && model <= 3)
         return {CPU_Intel_Pentium, "Intel Pentium"};
      if (model == 4)
         return {CPU_Intel_PentiumMMX, "Intel Pentium MMX"};
      return {CPU_Intel_Pentium, "Intel (unknown, Pentium family)"};
   case 6:
      switch (model)
      {
      case 1:
         return {CPU_Intel_PentiumPro, "Intel Pentium Pro"};
      case 3:
      case 5:
         return {CPU_Intel_PentiumII, "Intel Pentium II"};
      case 6:
         return {CPU_Intel_PentiumCeleron, "Intel Pentium Celeron"};
      case 7:
      case 8:
      case 10:
      case 11:
         return {CPU_Intel_PentiumIII, "Intel Pentium III"};
      default:
         return {CPU_Intel_PentiumPro, "Intel (unknown, Pentium Pro/II/III family)"};
      }
   case 15:
      return {CPU_Intel_Pentium4, "Intel Pentium 4"};
   default:
      return {CPU_Intel_Unknown, "Intel (unknown)"};
   }
}

TypeAndName amdType(U32 family, U32 model)
{
   // The model tests run upward, so each needs only its upper bound: 6 stops at K6, 8 at K6-2, and
   // 9 to 15 reach K6-3.
   if (family == 5)
   {
      if (model <= 3)
         return {CPU_AMD_K6_3, "AMD K5"};
      if (model <= 7)
         return {CPU_AMD_K6, "AMD K6"};
      if (model == 8)
         return {CPU_AMD_K6_2, "AMD K6-2"};
      return {CPU_AMD_K6_3, "AMD K6-3"};
   }
   if (family == 6)
      return {CPU_AMD_Athlon, "AMD Athlon"};
   return {CPU_AMD_Unknown, "AMD (unknown)"};
}

TypeAndName cyrixType(U32 family, U32 model)
{
   if (family == 4 && model == 4)
      return {CPU_Cyrix_MediaGX, "Cyrix Media GX"};
   if (family == 5 && model == 2)
      return {CPU_Cyrix_6x86, "Cyrix 6x86"};
   if (family == 5 && model == 4)
      return {CPU_Cyrix_GXm, "Cyrix GXm"};
   if (family == 6 && model == 0)
      return {CPU_Cyrix_6x86MX, "Cyrix 6x86mx/MII"};
   return {CPU_Cyrix_Unknown, "Cyrix (unknown)"};
}

/// A clock as printed: "%.2f Ghz" from 1000 MHz up, else "%d Mhz".
void formatClock(char* text, size_t size, U32 mhz)
{
   if (mhz >= 1000)
      Platform::sprintf(text, size, "%.2f Ghz", F32(mhz) / 1000.0f);
   else
      Platform::sprintf(text, size, "%d Mhz", S32(mhz));
}
} // namespace

// Adds property bits to those already in info and clears none, so the caller must pass a record
// whose properties start clean. SSE is taken over only for the Intel and AMD vendor texts and
// 3DNow only for AMD; a Cyrix or unknown processor gets at most FPU, RDTSC and MMX.
void setProcessorProperties(ProcessorInfo& info, const char* vendor, U32 signature, U32 features)
{
   // Each field is four bits wide: signature 0x686 gives family 6 and model 8.
   const U32 family = (signature >> 8) & 0xF;
   const U32 model = (signature >> 4) & 0xF;

   if (features & FeatureFPU)
      info.properties |= CPU_PROP_FPU;
   if (features & FeatureRDTSC)
      info.properties |= CPU_PROP_RDTSC;
   if (features & FeatureMMX)
      info.properties |= CPU_PROP_MMX;

   // This choice stands when the vendor text equals none of the three below; the comparison is
   // exact, including case.
   TypeAndName chosen = {CPU_X86Compatible, "Unknown x86 Compatible"};
   if (Platform::strcmp(vendor, "GenuineIntel") == 0)
   {
      if (features & FeatureSSE)
         info.properties |= CPU_PROP_SSE;
      chosen = intelType(family, model);
   }
   else if (Platform::strcmp(vendor, "AuthenticAMD") == 0)
   {
      if (features & FeatureSSE)
         info.properties |= CPU_PROP_SSE;
      if (features & Feature3DNow)
         info.properties |= CPU_PROP_3DNOW;
      chosen = amdType(family, model);
   }
   else if (Platform::strcmp(vendor, "CyrixInstead") == 0)
      chosen = cyrixType(family, model);

   info.type = chosen.type;
   info.name = StringTable->insert(chosen.name);
}

U32 standardProcessorClock(U32 measured)
{
   const S32 m = S32(measured);
   const S32 by50 = ((m + 25) / 50) * 50;
   // Works in thirds of a MHz and divides by 3 last, since 200 / 3 taken first would truncate to
   // 66. For 1480 the sum 4540 / 200 gives 22, and 22 * 200 / 3 is 1466. That is 14 away while the
   // nearest multiple of 50, 1500, is 20 away, so 1466 is chosen.
   const S32 by66 = ((3 * m + 100) / 200) * 200 / 3;
   const S32 d50 = by50 > m ? by50 - m : m - by50;
   const S32 d66 = by66 > m ? by66 - m : m - by66;
   const S32 chosen = (d50 < d66) ? by50 : by66;
   return chosen == 666 ? 667 : U32(chosen);
}

void reportProcessor(ProcessorInfo& info, U32 measuredMhz)
{
   const bool canTime = (info.properties & CPU_PROP_RDTSC) && (info.properties & CPU_PROP_FPU);
   if (!canTime || measuredMhz == 0)
   {
      // The record gets a nonzero clock even though the log says unknown, and
      // $pref::Hardware::tested keeps whatever it held.
      info.mhz = 200;
      Con::printf("   %s, (Unknown) Mhz", info.name);
   }
   else
   {
      info.mhz = standardProcessorClock(measuredMhz);
      char clock[32];
      formatClock(clock, sizeof(clock), info.mhz);
      Con::printf("   %s, ~%s", info.name, clock);
      // The second line appears only if rounding moved the clock: 1480 prints "~1.47 Ghz" and then
      // "1.48 Ghz". The buffer can be reused because the first text has already been printed.
      if (info.mhz != measuredMhz)
      {
         formatClock(clock, sizeof(clock), measuredMhz);
         Con::printf("     (timed at roughly %s)", clock);
      }
      // Stores the measured clock in GHz, not the standard one: 1480 is stored as 1.48.
      Con::setFloatVariable("$pref::Hardware::tested", F32(measuredMhz) / 1000.0f);
   }

   if (info.properties & CPU_PROP_FPU)
      Con::printf("   FPU detected");
   if (info.properties & CPU_PROP_MMX)
      Con::printf("   MMX detected");
   if (info.properties & CPU_PROP_3DNOW)
      Con::printf("   3DNow detected");
   if (info.properties & CPU_PROP_SSE)
      Con::printf("   SSE detected");
   Con::printf(" ");
}

bool findAspectRatio(S32 width, S32 height, S32& w, S32& h)
{
   static const S32 ratios[][2] = {{4, 3}, {5, 3}, {5, 4}, {16, 9}, {16, 10}};
   for (const auto& r : ratios)
   {
      // Integer division lets near misses match: 1366 x 768 fails the first three ratios and then
      // gives 85 on both sides for 16:9. The order of the table decides when several would match.
      // On failure w and h are left as they were.
      if (width / r[0] == height / r[1])
      {
         w = r[0];
         h = r[1];
         return true;
      }
   }
   return false;
}

F32 roundMemoryGB(U64 bytes)
{
   const F64 gb = F64(bytes) / F64(1ull << 30);
   // The added 0.25 lifts a size at most 1/16 GB short of a quarter up to that quarter: 7.95 GB
   // gives floor(32.05) / 4 = 8, while 7.8 GB gives floor(31.45) / 4 = 7.75.
   return F32(std::floor(4.0 * gb + 0.25) / 4.0);
}

void parseSystemRelease(const char* release, S32& major, S32& minor, S32& build)
{
   S32* parts[3] = {&major, &minor, &build};
   // A null release reads as empty text, so all three outputs become 0.
   const char* at = release ? release : "";
   for (S32* part : parts)
   {
      S32 value = 0;
      // Digits after the ninth are skipped but still consumed, so the dot behind an overlong
      // number is found.
      for (U32 digits = 0; *at >= '0' && *at <= '9'; at++, digits++)
         if (digits < 9) // the number stays within an S32
            value = value * 10 + (*at - '0');
      *part = value;
      // The next part follows a dot; anything else ends the numbers.
      at = *at == '.' ? at + 1 : "";
   }
}
} // namespace Platform
