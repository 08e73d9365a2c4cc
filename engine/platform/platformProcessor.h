// What the engine knows of the processor: its type and name, its clock and the instruction-set
// extensions that the math and bitmap kernels choose their variants from. Platform::
// initProcessor fills the record at start-up and logs it ("Processor Init:"); the neutral rules
// that turn an identification into a type, a name and properties, and a timed clock into the
// reported one, live here so every platform shares them. The hardware report logged when the
// video layer starts publishes the machine under $pref::Hardware::.
#pragma once

#include "platform/types.h"
#include "core/stringTable.h"

enum ProcessorType
{
   CPU_X86Compatible = 0,
   CPU_Intel_Unknown = 1,
   CPU_Intel_486 = 2,
   CPU_Intel_Pentium = 3,
   CPU_Intel_PentiumMMX = 4,
   CPU_Intel_PentiumPro = 5,
   CPU_Intel_PentiumII = 6,
   CPU_Intel_PentiumCeleron = 7,
   CPU_Intel_PentiumIII = 8,
   CPU_Intel_Pentium4 = 9,
   CPU_AMD_K6 = 10,
   CPU_AMD_K6_2 = 11,
   CPU_AMD_K6_3 = 12, // also the K5
   CPU_AMD_Athlon = 13,
   CPU_AMD_Unknown = 14,
   CPU_Cyrix_6x86 = 15,
   CPU_Cyrix_MediaGX = 16,
   CPU_Cyrix_6x86MX = 17,
   CPU_Cyrix_GXm = 18,
   CPU_Cyrix_Unknown = 19,
};

enum ProcessorProperty
{
   CPU_PROP_C = BIT(0), // always set: the plain kernels
   CPU_PROP_FPU = BIT(1),
   CPU_PROP_MMX = BIT(2),
   CPU_PROP_3DNOW = BIT(3),
   CPU_PROP_SSE = BIT(4),
   CPU_PROP_RDTSC = BIT(5), // time-stamp counter
};

struct ProcessorInfo
{
   U32 type;              // ProcessorType
   StringTableEntry name; // interned
   U32 mhz;               // the reported (standard) clock
   U32 properties;        // ProcessorProperty bits
};

namespace Platform
{
/// The one processor record, filled by initProcessor.
extern ProcessorInfo gProcessorInfo;

/// Detects the processor, fills gProcessorInfo and prints the "Processor Init:" block.
void initProcessor();
/// Processor identification: the 12-character vendor text (vendor must hold 13), the
/// signature (family << 8 | model << 4) and the feature bits, bit 31 standing for 3DNow!
/// (never set on 64-bit builds). Leaves the outputs untouched when the processor cannot
/// identify itself.
void readCPUID(char* vendor, U32& signature, U32& features);
/// Type, name and extension properties from an identification.
void setProcessorProperties(ProcessorInfo& info, const char* vendor, U32 signature, U32 features);
/// The nearest standard speed to a measured clock: the closer of the nearest multiple of 50
/// and the nearest multiple of 200/3 (the latter on a tie); 666 reports as 667.
U32 standardProcessorClock(U32 measuredMhz);
/// Steps after identification: takes the clock from the measured value (0 when none could be
/// measured), prints the clock and extension lines and sets $pref::Hardware::tested.
void reportProcessor(ProcessorInfo& info, U32 measuredMhz);

/// The first of 4:3, 5:3, 5:4, 16:9, 16:10 for which width / w == height / h in integer
/// division; false when none matches.
bool findAspectRatio(S32 width, S32 height, S32& w, S32& h);
/// Total physical memory in GB rounded down to a quarter: floor(4 x GB + 0.25) / 4.
F32 roundMemoryGB(U64 bytes);
/// The version numbers of a system release text ("6.1.0-18-amd64" is 6, 1, 0): the leading
/// digits of its first three dot-separated parts, 0 for a part that is missing or starts
/// otherwise.
void parseSystemRelease(const char* release, S32& major, S32& minor, S32& build);
/// Logs the hardware report and sets the $pref::Hardware:: variables; the desktop mode comes
/// from the display device.
void reportHardware(S32 desktopWidth, S32 desktopHeight, S32 desktopBitDepth);
} // namespace Platform
