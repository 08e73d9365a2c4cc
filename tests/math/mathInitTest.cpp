/*
 * Checks processor identification, the processor and hardware reports on the console, and the
 * choice of math kernels from the detected extension bits. Tests pass made-up vendor, family,
 * model and feature values through identify(), or write the global processor record by hand, then
 * compare the record, the captured console lines and the installed mMatrixMultiply pointer. The
 * record and the kernel pointers belong to the whole process, so the fixture puts back the saved
 * record and the C kernels after a test. Console lines are compared whole, with their leading
 * spaces and the single-space line that closes a report.
 */
#include "math/mathInit.h"
#include "math/mathKernels.h"
#include "../printedLines.h"
#include "platform/platformProcessor.h"
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <string>
#include <vector>

namespace
{
/// Collects the console lines printed while it lives.
struct CaptureConsole
{
   CaptureConsole() { PrintedLines::start(); }
   // Stopping in the destructor also covers a failed ASSERT, which returns from the test early.
   ~CaptureConsole() { PrintedLines::stop(); }
};

/// The texts collected so far.
std::vector<std::string> lines() { return PrintedLines::texts(); }

/// Runs a test with a chosen processor record and puts the real one back afterwards.
struct ProcessorFixture : ::testing::Test
{
   // Copied while the fixture object is built, which gtest does afresh for each test before SetUp,
   // so it holds the record as it was before the test body changed it.
   ProcessorInfo saved = Platform::gProcessorInfo;
   void SetUp() override
   {
      // Created only when absent and not destroyed here, so later tests in the process share the
      // same table.
      if (!StringTable)
         StringTableImpl::create();
   }
   void TearDown() override
   {
      Platform::gProcessorInfo = saved;
      // Math::init leaves the kernel pointers on the set a test chose. The C set is a fixed
      // baseline for the tests that follow, whatever was installed before.
      MathKernels::installC();
   }
};

// Starts from a record with the C bit alone and lets setProcessorProperties fill in the rest. The
// family goes in from bit 8 and the model in bits 4 to 7, so family 6, model 11 is passed as
// 0x6B0. A model above 15 would spill into the family bits.
ProcessorInfo identify(const char* vendor, U32 family, U32 model, U32 features)
{
   ProcessorInfo info = {CPU_X86Compatible, nullptr, 0, CPU_PROP_C};
   Platform::setProcessorProperties(info, vendor, (family << 8) | (model << 4), features);
   return info;
}
} // namespace

using ProcessorProperties = ProcessorFixture;
using MathInit = ProcessorFixture;

// Each row gives the type number and name expected for one vendor, family and model. Some rows
// hold a model without a name of its own: Intel family 6, model 15 gets the family's "unknown"
// text and type 5, the same type as the Pentium Pro. A vendor that matches none of the three gives
// type 0.
TEST_F(ProcessorProperties, TypeAndNameByVendorFamilyAndModel)
{
   const struct
   {
      const char* vendor;
      U32 family, model, type;
      const char* name;
   } cases[] = {
      {"GenuineIntel", 4, 0, 2, "Intel 486 class"},
      {"GenuineIntel", 5, 2, 3, "Intel Pentium"},
      {"GenuineIntel", 5, 4, 4, "Intel Pentium MMX"},
      {"GenuineIntel", 5, 7, 3, "Intel (unknown, Pentium family)"},
      {"GenuineIntel", 6, 1, 5, "Intel Pentium Pro"},
      {"GenuineIntel", 6, 5, 6, "Intel Pentium II"},
      {"GenuineIntel", 6, 6, 7, "Intel Pentium Celeron"},
      {"GenuineIntel", 6, 11, 8, "Intel Pentium III"},
      {"GenuineIntel", 6, 15, 5, "Intel (unknown, Pentium Pro/II/III family)"},
      {"GenuineIntel", 15, 2, 9, "Intel Pentium 4"},
      {"GenuineIntel", 7, 0, 1, "Intel (unknown)"},
      {"AuthenticAMD", 5, 3, 12, "AMD K5"},
      {"AuthenticAMD", 5, 6, 10, "AMD K6"},
      {"AuthenticAMD", 5, 8, 11, "AMD K6-2"},
      {"AuthenticAMD", 5, 9, 12, "AMD K6-3"},
      {"AuthenticAMD", 6, 4, 13, "AMD Athlon"},
      {"AuthenticAMD", 15, 1, 14, "AMD (unknown)"},
      {"CyrixInstead", 4, 4, 16, "Cyrix Media GX"},
      {"CyrixInstead", 5, 2, 15, "Cyrix 6x86"},
      {"CyrixInstead", 5, 4, 18, "Cyrix GXm"},
      {"CyrixInstead", 6, 0, 17, "Cyrix 6x86mx/MII"},
      {"CyrixInstead", 6, 1, 19, "Cyrix (unknown)"},
      {"HygonGenuine", 6, 1, 0, "Unknown x86 Compatible"},
   };
   for (const auto& c : cases)
   {
      // No feature bits are passed, so type and name must come from the vendor, family and model
      // alone.
      const ProcessorInfo info = identify(c.vendor, c.family, c.model, 0);
      EXPECT_EQ(info.type, c.type) << c.name;
      EXPECT_STREQ(info.name, c.name);
   }
}

TEST_F(ProcessorProperties, ExtensionBitsByVendor)
{
   // The same feature word goes to each vendor, so differences in the result come from the vendor
   // string: bit 31 counts as 3DNow! for AMD only, and bit 25 counts as SSE for Intel and AMD but
   // not for Cyrix.
   const U32 all = BIT(0) | BIT(4) | BIT(23) | BIT(25) | BIT(31);
   EXPECT_EQ(identify("GenuineIntel", 6, 8, all).properties,
             U32(CPU_PROP_C | CPU_PROP_FPU | CPU_PROP_RDTSC | CPU_PROP_MMX | CPU_PROP_SSE));
   EXPECT_EQ(identify("AuthenticAMD", 6, 8, all).properties,
             U32(CPU_PROP_C | CPU_PROP_FPU | CPU_PROP_RDTSC | CPU_PROP_MMX | CPU_PROP_SSE | CPU_PROP_3DNOW));
   EXPECT_EQ(identify("CyrixInstead", 6, 0, all).properties,
             U32(CPU_PROP_C | CPU_PROP_FPU | CPU_PROP_RDTSC | CPU_PROP_MMX));
}

TEST(ProcessorClock, NearestStandardSpeed)
{
   // Pairs of a measured speed and the standard speed it snaps to: 1997 goes up by 3 to 2000 and
   // 448 up by 2 to 450, while a speed that is already standard, such as 733 or 3333, comes back
   // unchanged.
   const U32 cases[][2] = {{1997, 2000}, {666, 667}, {1000, 1000}, {733, 733}, {850, 850},
                           {2994, 3000}, {3333, 3333}, {448, 450}};
   for (const auto& c : cases)
      EXPECT_EQ(Platform::standardProcessorClock(c[0]), c[1]) << c[0];
}

TEST_F(ProcessorProperties, ClockLines)
{
   ProcessorInfo info = identify("GenuineIntel", 15, 2, BIT(0) | BIT(4));
   {
      CaptureConsole capture;
      Platform::reportProcessor(info, 1997);
      ASSERT_GE(lines().size(), 3u);
      EXPECT_EQ(lines()[0], "   Intel Pentium 4, ~2.00 Ghz");
      EXPECT_EQ(lines()[1], "     (timed at roughly 2.00 Ghz)");
      EXPECT_EQ(lines()[2], "   FPU detected");
      EXPECT_EQ(lines().back(), " ");
      EXPECT_EQ(info.mhz, 2000u);
      // The preference keeps the measured 1997 as 1.997 Ghz, while info.mhz holds the snapped
      // 2000.
      EXPECT_FLOAT_EQ(Con::getFloatVariable("$pref::Hardware::tested"), 1.997f);
   }
   {
      CaptureConsole capture;
      Platform::reportProcessor(info, 733);
      EXPECT_EQ(lines()[0], "   Intel Pentium 4, ~733 Mhz");
      // A speed printed in Mhz has no "timed at" line, so the FPU line moves up to index 1.
      EXPECT_EQ(lines()[1], "   FPU detected");
   }
   {
      CaptureConsole capture;
      Platform::reportProcessor(info, 0);
      EXPECT_EQ(lines()[0], "   Intel Pentium 4, (Unknown) Mhz");
      // A reading of 0 is printed as unknown, but the record gets 200 and not 0. The same info is
      // reused in all three blocks, so this also shows that the 733 from before is overwritten.
      EXPECT_EQ(info.mhz, 200u);
   }
}

TEST_F(ProcessorProperties, ThisMachine)
{
   CaptureConsole capture;
   Platform::initProcessor();
   ASSERT_FALSE(lines().empty());
   EXPECT_EQ(lines()[0], "Processor Init:");
   const U32 props = Platform::gProcessorInfo.properties;
   // Every x86-64 processor has the FPU, the counter, MMX and SSE; 3DNow! is never reported.
   EXPECT_TRUE(props & CPU_PROP_SSE);
   EXPECT_TRUE(props & CPU_PROP_FPU);
   EXPECT_FALSE(props & CPU_PROP_3DNOW);
   EXPECT_NE(Platform::gProcessorInfo.mhz, 0u);
   EXPECT_EQ(lines().back(), " ");
}

TEST(HardwareReport, AspectRatios)
{
   // Width, height and the expected ratio, where 0, 0 means that no known ratio fits. 1366/768 is
   // 1.7786 against 1.7778 for 16:9, so the match needs a tolerance. 1600x1000 is reported as
   // 16:10, not reduced to 8:5.
   const S32 cases[][4] = {{1920, 1080, 16, 9}, {1280, 1024, 5, 4}, {1366, 768, 16, 9},
                           {1600, 1000, 16, 10}, {1024, 768, 4, 3}, {1000, 100, 0, 0}};
   for (const auto& c : cases)
   {
      S32 w = 0, h = 0;
      EXPECT_EQ(Platform::findAspectRatio(c[0], c[1], w, h), c[2] != 0);
      EXPECT_EQ(w, c[2]) << c[0] << "x" << c[1];
      EXPECT_EQ(h, c[3]);
   }
   EXPECT_EQ(Platform::roundMemoryGB(8ull << 30), 8.0f);
   EXPECT_EQ(Platform::roundMemoryGB((8ull << 30) - (30ull << 20)), 8.0f);
   // Results fall on quarters of a GB, but not by rounding to the nearest: 100 MB short of 8 GB is
   // 7.90, nearer to 8, yet gives 7.75. Only a small shortfall, such as the 30 MB above, is
   // forgiven.
   EXPECT_EQ(Platform::roundMemoryGB((8ull << 30) - (100ull << 20)), 7.75f);
   EXPECT_EQ(Platform::roundMemoryGB((3ull << 30) + (300ull << 20)), 3.25f);
   const struct
   {
      // Up to three numbers separated by dots are read, and reading ends at the first other
      // character. Parts not found are 0, a fourth number is ignored, and a number too long for
      // S32 is held at 999999999.
      const char* release;
      S32 major, minor, build;
   } releases[] = {{"6.1.0-18-amd64", 6, 1, 0}, {"5.15.153.1-microsoft-standard", 5, 15, 153}, {"6", 6, 0, 0},
                   {"6.8-rc1", 6, 8, 0}, {"generic", 0, 0, 0}, {"", 0, 0, 0}, {"99999999999.2", 999999999, 2, 0}};
   for (const auto& r : releases)
   {
      // Starting from -1 shows that the parser itself writes the zeros for missing parts.
      S32 major = -1, minor = -1, build = -1;
      Platform::parseSystemRelease(r.release, major, minor, build);
      EXPECT_EQ(major, r.major) << r.release;
      EXPECT_EQ(minor, r.minor) << r.release;
      EXPECT_EQ(build, r.build) << r.release;
   }
}

TEST_F(ProcessorProperties, HardwareReport)
{
   CaptureConsole capture;
   Platform::reportHardware(1920, 1080, 32);
   // Looks for a whole line, fetching the collected lines anew on each call, so it also sees those
   // of the second report below.
   auto has = [](const std::string& line) {
      for (const std::string& l : lines())
         if (l == line)
            return true;
      return false;
   };
   EXPECT_TRUE(has("Display Information:"));
   EXPECT_TRUE(has("Resolution (WxH): 1920x1080"));
   EXPECT_TRUE(has("Bit Depth: 32"));
   EXPECT_TRUE(has("Aspect Ratio: 16:9"));
   EXPECT_TRUE(has("OS Bits: 64"));
   // Every line is one line: the blank lines between the groups are lines of their own.
   for (const std::string& l : lines())
      EXPECT_EQ(l.find('\n'), std::string::npos) << l;
   // The running system, as the kernel reports it.
   utsname system;
   ASSERT_EQ(uname(&system), 0);
   EXPECT_TRUE(has(std::string("OS Version Name: ") + system.sysname + " " + system.release));
   S32 major = 0, minor = 0, build = 0;
   // The expected numbers come from the same parser, so this checks that the report uses them; the
   // parser has its own cases above.
   Platform::parseSystemRelease(system.release, major, minor, build);
   EXPECT_TRUE(has("OS Version Number: " + std::to_string(major) + "." + std::to_string(minor)));
   EXPECT_STREQ(Con::getVariable("$pref::Hardware::os"),
                (std::to_string(major) + " " + std::to_string(minor) + " " + std::to_string(build)).c_str());
   EXPECT_STREQ(Con::getVariable("$pref::Hardware::res"), "1920 1080 32");
   EXPECT_STREQ(Con::getVariable("$pref::Hardware::aspect"), "16 9");
   EXPECT_EQ(Con::getIntVariable("$pref::Hardware::osBits"), 64);
   EXPECT_GE(Con::getIntVariable("$pref::Hardware::processors"), 1);
   EXPECT_GT(Con::getFloatVariable("$pref::Hardware::ram"), 0.0f);
   EXPECT_STRNE(Con::getVariable("$pref::Hardware::cpu"), "");

   // The capture is still running, so lines of the first report remain. That one printed 16:9, so
   // "Unknown" can only come from this call.
   Platform::reportHardware(1000, 100, 16);
   EXPECT_TRUE(has("Aspect Ratio: Unknown"));
   EXPECT_STREQ(Con::getVariable("$pref::Hardware::aspect"), "0 0");
}

TEST_F(MathInit, InstallsWhatIsDetectedAndRequested)
{
   // Set by hand, so the expected lines do not depend on the machine that runs the test.
   Platform::gProcessorInfo.properties = CPU_PROP_C | CPU_PROP_FPU | CPU_PROP_MMX | CPU_PROP_SSE;
   {
      CaptureConsole capture;
      // A request of 0 stands for everything detected.
      Math::init(0);
      const std::vector<std::string> expected = {"Math Init:", "   Installing Standard C extensions",
                                                 "   Installing Assembly extensions", "   Installing FPU extensions",
                                                 "   Installing MMX extensions", "   Installing SSE extensions", " "};
      EXPECT_EQ(lines(), expected);
      EXPECT_EQ(mMatrixMultiply, &MathKernelsSSE::mMatrixMultiply);
   }
   // "C", "DETECT", "SSE": DETECT installs everything detected and the rest is ignored.
   {
      const char* names[] = {"c", "DETECT", "SSE"};
      Math::initFromNames(3, names);
      EXPECT_EQ(mMatrixMultiply, &MathKernelsSSE::mMatrixMultiply);
   }
   // Only unknown names: each is reported, then the request is the C bit alone.
   {
      CaptureConsole capture;
      const char* names[] = {"AltiVec", "NEON"};
      Math::initFromNames(2, names);
      EXPECT_EQ(lines()[0], "Error: MathInit(): ignoring unknown math extension 'AltiVec'");
      EXPECT_EQ(lines()[1], "Error: MathInit(): ignoring unknown math extension 'NEON'");
      EXPECT_EQ(lines()[2], "Math Init:");
      // Two errors, then Math Init, Standard C, Assembly and the blank line. The Assembly step
      // runs even when only the C bit is requested, while the detected FPU, MMX and SSE are left
      // out.
      EXPECT_EQ(lines().size(), 6u);
      // The pointer held the SSE kernel until this call, so init must put the C version back and
      // not just add to what is installed.
      EXPECT_EQ(mMatrixMultiply, &MathKernelsC::mMatrixMultiply);
   }
}

TEST_F(MathInit, CannotForceAMissingExtension)
{
   Platform::gProcessorInfo.properties = CPU_PROP_C | CPU_PROP_FPU;
   // Both names are known, the lower-case "3dnow" too, as an error line would raise the count to
   // 5. Neither bit is in the detected set, so the request is cut down to the C kernels.
   const char* names[] = {"SSE", "3dnow"};
   CaptureConsole capture;
   Math::initFromNames(2, names);
   EXPECT_EQ(mMatrixMultiply, &MathKernelsC::mMatrixMultiply);
   EXPECT_EQ(lines().size(), 4u); // Math Init, Standard C, Assembly, blank
}
