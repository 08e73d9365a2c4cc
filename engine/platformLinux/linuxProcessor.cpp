// Processor identification through cpuid, the clock from the operating system's processor
// table, and the machine facts of the hardware report (processor count, disks, memory).
#include "platform/bitmapKernels.h"
#include "platform/platformProcessor.h"
#include "console/console.h"
#include "platform/platform.h"

#include <cpuid.h>
#include <mntent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
/// The clock in MHz that the kernel reports for the first processor, rounded and kept in 16
/// bits as a timed measurement would be; 0 when it cannot be read.
U32 readProcessorClock()
{
   FILE* file = std::fopen("/proc/cpuinfo", "r");
   if (!file)
      return 0;
   char line[256];
   F64 mhz = 0.0;
   while (std::fgets(line, sizeof(line), file))
   {
      if (std::strncmp(line, "cpu MHz", 7) != 0)
         continue;
      const char* colon = std::strchr(line, ':');
      if (colon)
         mhz = std::atof(colon + 1);
      break;
   }
   std::fclose(file);
   if (!(mhz > 0.0) || mhz > 65535.0)
      return 0;
   return U16(std::lround(mhz));
}

/// The brand text of the extended identification leaves, or "" when they are missing.
void readProcessorBrand(char (&brand)[64])
{
   std::memset(brand, 0, sizeof(brand));
   U32 a, b, c, d;
   if (!__get_cpuid(0x80000000u, &a, &b, &c, &d) || a < 0x80000004u)
      return;
   U32 words[12];
   for (U32 leaf = 0; leaf < 3; leaf++)
      __get_cpuid(0x80000002u + leaf, &words[leaf * 4], &words[leaf * 4 + 1], &words[leaf * 4 + 2],
                  &words[leaf * 4 + 3]);
   std::memcpy(brand, words, sizeof(words));
}

/// Total and free bytes of every mounted block-device file system, each counted once.
void sumDiskSpace(U64& total, U64& free)
{
   total = free = 0;
   FILE* mounts = setmntent("/proc/mounts", "r");
   if (!mounts)
      return;
   dev_t seen[64];
   U32 seenCount = 0;
   while (const mntent* entry = getmntent(mounts))
   {
      if (std::strncmp(entry->mnt_fsname, "/dev/", 5) != 0)
         continue;
      struct stat st;
      struct statvfs vfs;
      if (stat(entry->mnt_dir, &st) != 0 || statvfs(entry->mnt_dir, &vfs) != 0)
         continue;
      bool counted = false;
      for (U32 i = 0; i < seenCount; i++)
         counted = counted || seen[i] == st.st_dev;
      if (counted || seenCount == 64)
         continue;
      seen[seenCount++] = st.st_dev;
      total += U64(vfs.f_blocks) * vfs.f_frsize;
      free += U64(vfs.f_bavail) * vfs.f_frsize;
   }
   endmntent(mounts);
}

S32 roundToGB(U64 bytes) { return S32(std::lround(F64(bytes) / F64(1ull << 30))); }
} // namespace

namespace Platform
{
void readCPUID(char* vendor, U32& signature, U32& features)
{
   U32 a, b, c, d;
   if (!__get_cpuid(0, &a, &b, &c, &d))
      return;
   std::memcpy(vendor, &b, 4);
   std::memcpy(vendor + 4, &d, 4);
   std::memcpy(vendor + 8, &c, 4);
   vendor[12] = '\0';

   __get_cpuid(1, &a, &b, &c, &d);
   signature = a & 0xFF0; // family << 8 | model << 4
   // Bit 31 carries 3DNow! for setProcessorProperties. It stays clear: 3DNow! is reported
   // absent on 64-bit builds, which have no kernels for it (SSE serves every such processor),
   // and the standard leaf's own bit 31 means something else.
   features = d & ~BIT(31);
}

void initProcessor()
{
   Con::printf("Processor Init:");
   ProcessorInfo& info = gProcessorInfo;
   info.type = CPU_X86Compatible;
   info.name = StringTable->insert("Unknown x86 Compatible");
   info.mhz = 0;
   info.properties = CPU_PROP_C;

   char vendor[13] = "";
   U32 signature = 0, features = 0;
   readCPUID(vendor, signature, features);
   setProcessorProperties(info, vendor, signature, features);

   const bool canTime = (info.properties & CPU_PROP_RDTSC) && (info.properties & CPU_PROP_FPU);
   reportProcessor(info, canTime ? readProcessorClock() : 0);
   BitmapKernels::install(info.properties);
}

void reportHardware(S32 width, S32 height, S32 depth)
{
   // The blank lines between the groups are lines of their own: a line break inside a printed
   // line would reach the terminal as an escape.
   char brand[64];
   readProcessorBrand(brand);
   brand[63] = '\0';
   Con::printf("");
   Con::printf("CPU Information: %s", brand);
   Con::setVariable("$pref::Hardware::cpu", brand);

   const S32 processors = S32(sysconf(_SC_NPROCESSORS_ONLN));
   Con::printf("Number of processors: %i", processors);
   Con::printf("");
   Con::setIntVariable("$pref::Hardware::processors", processors);

   Con::printf("Display Information:");
   Con::printf("Resolution (WxH): %dx%d", width, height);
   Con::printf("Bit Depth: %i", depth);
   Con::setVariable("$pref::Hardware::res", formatTemp("%d %d %d", width, height, depth));

   S32 w = 0, h = 0;
   if (findAspectRatio(width, height, w, h))
      Con::printf("Aspect Ratio: %d:%d", w, h);
   else
      Con::printf("Aspect Ratio: Unknown");
   Con::printf("");
   Con::setVariable("$pref::Hardware::aspect", formatTemp("%d %d", w, h));

   U64 diskTotal, diskFree;
   sumDiskSpace(diskTotal, diskFree);
   Con::printf("HDD Information:");
   Con::printf("Total GB for all drives: %d", roundToGB(diskTotal));
   Con::printf("Free GB for all drives: %d", roundToGB(diskFree));
   Con::printf("");
   Con::setVariable("$pref::Hardware::hd", formatTemp("%d %d", roundToGB(diskTotal), roundToGB(diskFree)));

   const U64 ram = U64(sysconf(_SC_PHYS_PAGES)) * U64(sysconf(_SC_PAGESIZE));
   const F32 ramGB = roundMemoryGB(ram);
   Con::printf("Ram Information:");
   Con::printf("Total GB of physical memory: %f", ramGB);
   Con::printf("");
   Con::setFloatVariable("$pref::Hardware::ram", ramGB);

   // The running system as the kernel names it: "Linux", release "6.1.0-18-amd64".
   utsname system;
   const bool named = uname(&system) == 0;
   S32 major = 0, minor = 0, build = 0;
   if (named)
      parseSystemRelease(system.release, major, minor, build);
   Con::printf("OS Version Number: %i.%i", major, minor);
   Con::printf("OS Build Number: %i", build);
   Con::printf("OS Version Name: %s %s", named ? system.sysname : "Unknown", named ? system.release : "");
   Con::setVariable("$pref::Hardware::os", formatTemp("%d %d %d", major, minor, build));

   const bool is64 = named && std::strstr(system.machine, "64") != nullptr;
   Con::printf(is64 ? "OS Bits: 64" : "OS Bits: 32");
   Con::printf("");
   Con::setIntVariable("$pref::Hardware::osBits", is64 ? 64 : 32);
}
} // namespace Platform
