// Zodiac and zodiac-plane datablocks between two copies of the program on loopback: what a client
// reads back after the server's datablocks arrived (the colour in bytes, the flags word spread
// into its fields, the gradient range's degrees left on the server), and crafted datablocks (a
// zodiac blend of 3, a plane facing of 7, a box alignment of 9) that fail the client's transfer
// with the class's text.
#include "datablockReport.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
using namespace netPrograms;

const std::string Server = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock zphZodiacData(NetRune) { color = "0.5 0.25 1 0.3"; blend = subtractive; gradientRange = "10 30";
   useGradientRange = true; interiorIgnoreBackfaces = true; showOnTerrain = false; };
datablock zphZodiacPlaneData(NetGlyph) { faceDir = left; doubleSided = false; blend = additive; color = "1 0.5 0 1"; };
)" + std::string(datablockReport::serverTail());

/// What the client prints for each datablock of the test's classes.
const char* const ClientLines =
   "      if (%c $= \"zphZodiacData\")\n"
   "         echo(\"CLIENT rune \" @ %b.color @ \" / \" @ %b.blend @ \" \" @ %b.useGradientRange\n"
   "              @ %b.interiorIgnoreBackfaces\n"
   "              @ %b.showOnTerrain @ %b.showOnInteriors @ \" / \" @ %b.gradientRange);\n"
   "      else if (%c $= \"zphZodiacPlaneData\")\n"
   "         echo(\"CLIENT glyph \" @ %b.color @ \" / \" @ %b.faceDir @ \" \" @ %b.doubleSided\n"
   "              @ \" \" @ %b.blend);\n";

std::string client(int port)
{
   return datablockReport::client(port, ClientLines);
}

TEST(ZodiacNetTest, AClientReadsWhatTheDatablocksCarry)
{
   const std::string log = datablockReport::reportOf(Server, ClientLines);
   ASSERT_FALSE(log.empty());
   for (const char* line : {
           // Colour bytes; the flags word's fields; the degrees stay the declared defaults.
           "CLIENT rune 0.501961 0.25098 1 0.301961 / subtractive 1101 / 0 45",
           "CLIENT glyph 1 0.501961 0 1 / left 0 additive",
        })
      EXPECT_TRUE(contains(log, std::string(line) + "\n")) << line << "\n" << log;
   EXPECT_FALSE(contains(log, "CLIENT error")) << log;
}

struct CraftedCase
{
   const char* name;
   const char* declaration; ///< the datablock CraftedBlock
   const char* field;
   int value;
   const char* refusal;
};

void PrintTo(const CraftedCase& c, std::ostream* os)
{
   *os << c.name;
}

class ZodiacCraftedNetTest : public ::testing::TestWithParam<CraftedCase>
{
};

TEST_P(ZodiacCraftedNetTest, AValueBeyondItsTableFailsTheTransfer)
{
   const CraftedCase& c = GetParam();
   Program server;
   server.run(std::string("setNetPort(0);\necho(\"PORT\" SPC getNetPort());\n") + c.declaration + "\n" +
                 "craftEnumField(CraftedBlock, " + c.field + ", " + std::to_string(c.value) + ");\n"
                 "function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }\n"
                 "function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }\n"
                 "schedule(90000, 0, quit);\n",
              {}, VELMAR_CRAFTED_WAVE_PROGRAM);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program reader;
   reader.run(client(port), {}, VELMAR_CRAFTED_WAVE_PROGRAM);
   ASSERT_TRUE(reader.waitForLine("CLIENT error", nullptr, 60)) << reader.log() << server.log();
   const std::string log = reader.log();
   reader.stop();
   EXPECT_TRUE(contains(log, c.refusal)) << log;
   EXPECT_FALSE(contains(log, "CLIENT reported")) << log;
}

const CraftedCase CraftedCases[] = {
   {"ZodiacBlend3", "datablock zphZodiacData(CraftedBlock) { blend = additive; };", "blend", 3,
    "Invalid packet zphZodiacData::unpackData()"},
   {"PlaneFacing7", "datablock zphZodiacPlaneData(CraftedBlock) { faceDir = up; };", "faceDir", 7,
    "Invalid packet zphZodiacPlaneData::unpackData()"},
   {"BoxAlignment9", "datablock zphXM_BoxConformData(CraftedBlock) { boxAlignment = \"+z\"; };", "boxAlignment", 9,
    "Invalid packet zphXM_BoxConformData::unpackData()"},
};

INSTANTIATE_TEST_SUITE_P(Crafted, ZodiacCraftedNetTest, ::testing::ValuesIn(CraftedCases),
                         [](const ::testing::TestParamInfo<CraftedCase>& info) {
                            return std::string(info.param.name);
                         });
} // namespace
