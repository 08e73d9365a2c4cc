// Validation of the particle, emitter and emitter node datablocks as one table: each row
// declares datablocks in script and names the console lines the declaration must print, whether
// the datablock survives, and the values its fields then read back.
#include "../../console/simTestFixture.h"
#include "../../printedLines.h"
#include "game/fx/particleEmitter.h"
#include "game/fx/particleEmitterNode.h"
#include <string>
#include <vector>

namespace
{
// Both sides are text: the expression is evaluated in script and its result compared as a string,
// so the expected value must be spelt as the console prints it, "49" and not "49.0".
struct FieldValue
{
   const char* expression;
   const char* value;
};

// One row of the table. It may declare several datablocks, but only the one named in object is
// looked up for survival; the field expressions may name others, as the N4 and N5 row does.
struct ValidationCase
{
   const char* name;
   // A std::string, unlike the name, because several rows build their script by joining Kinds or a
   // long run of one character.
   std::string declaration;
   std::vector<std::string> lines; ///< printed by the declaration
   const char* object;             ///< the datablock the row checks
   // Rows that expect false leave fields empty, since there is no datablock left to read from.
   bool registered;                ///< it survives its validation
   std::vector<FieldValue> fields;
};

// GoogleTest finds this overload by the argument's type and prints the row's name in its reports.
// Without it the row would appear as a dump of its bytes.
void PrintTo(const ValidationCase& c, std::ostream* out)
{
   *out << c.name;
}

// Particle kinds the emitter rows name: PD5 blends additively, PDInv with the inverse alpha.
const char* const Kinds = "datablock ParticleData(PD5) { lifetimeMS = 500; };"
                          "datablock ParticleData(PDInv) { useInvAlpha = true; };";

// Most rows sit just past a limit, and the read-back shows the repair. A variance of 60 on a
// period of 50 becomes 49, one below the period. In the theta row thetaMax falls from 200 to 180
// first, which leaves thetaMin 190 above it, so both lines are due and both fields read 180. The
// 65536 by 65536 tiling matters because that product is 2 to the power 32, which wraps to 0 in 32
// bits and would then pass a plain "> 256" test.
const ValidationCase Cases[] = {
   {"keyTimes",
    "datablock ParticleData(PD1) { times[0] = 0; times[1] = 0.5; times[2] = 0.4; times[3] = -1; };",
    {"ParticleData(PD1) times[2] < times[1]"},
    "PD1",
    true,
    {{"PD1.times[2]", "0.5"}, {"PD1.times[7]", "0.5"}, {"PD1.sizes[7]", "1"}}},
   {"lifetime",
    "datablock ParticleData(PD2) { lifetimeMS = 0; lifetimeVarianceMS = 5; };",
    {"ParticleData(PD2) lifetime < 1 ms", "ParticleData(PD2) lifetimeVariance >= lifetime"},
    "PD2",
    true,
    {{"PD2.lifetimeMS", "1"}, {"PD2.lifetimeVarianceMS", "0"}}},
   {"negativeLifetimeVariance",
    "datablock ParticleData(PD9) { lifetimeVarianceMS = -5; };",
    {"ParticleData(PD9) lifetimeVariance < 0"},
    "PD9",
    true,
    {{"PD9.lifetimeVarianceMS", "0"}}},
   {"spinBounds",
    "datablock ParticleData(PD3) { spinRandomMin = 10; spinRandomMax = 5; };",
    {"ParticleData(PD3) spinRandomMin greater than spinRandomMax"},
    "PD3",
    false,
    {}},
   {"tilingProduct",
    "datablock ParticleData(PD4) { animateTexture = true; animTexTiling = \"16 17\"; animTexFrames = \"0\"; };",
    {"ParticleData(PD4) bad values for animTexTiling [16*17 > 256], invalid datablock"},
    "PD4",
    false,
    {}},
   {"tilingSides",
    "datablock ParticleData(PD4b) { animateTexture = true; animTexTiling = \"65536 65536\"; animTexFrames = \"0\"; };",
    {"ParticleData(PD4b) bad values for animTexTiling [65536*65536 > 256], invalid datablock"},
    "PD4b",
    false,
    {}},
   {"fullSheet",
    "datablock ParticleData(PD4c) { animateTexture = true; animTexTiling = \"16 16\"; animTexFrames = \"0-255\"; };",
    {},
    "PD4c",
    true,
    {}},
   {"angle",
    "datablock ParticleData(PD6) { angle = -90; angleVariance = 500; };",
    {},
    "PD6",
    true,
    {{"PD6.angle", "270"}, {"PD6.angleVariance", "180"}}},
   {"cyclingKeepsItsAngle",
    "datablock ParticleData(PD6b) { animateTexture = true; angle = -90; };",
    {},
    "PD6b",
    true,
    {{"PD6b.angle", "-90"}}},
   {"framesPerSec",
    "datablock ParticleData(PD7) { framesPerSec = -1; };",
    {"ParticleData(PD7) framesPerSec > 255, too high"},
    "PD7",
    false,
    {}},
   {"frameText",
    "datablock ParticleData(PD8) { animateTexture = true; animTexTiling = \"4 4\"; animTexFrames = \"" +
       std::string(300, '1') + "\"; };",
    {"ParticleData(PD8) animTexFrames string too long [> 255 chars]"},
    "PD8",
    false,
    {}},
   {"frameExpansion",
    "datablock ParticleData(PD10) { animateTexture = true; animTexTiling = \"4 4\"; animTexFrames = \"0-2000000000\"; };",
    {"ParticleData(PD10) animTexFrames expands to more than 4096 frames, invalid datablock"},
    "PD10",
    false,
    {}},
   {"emitterPeriodAndNames",
    std::string(Kinds) +
       "datablock ParticleEmitterData(E1) { particles = \"PD5 NoSuch\"; ejectionPeriodMS = 50; periodVarianceMS = 60; };",
    {"ParticleEmitterData(E1) unable to find particle datablock: NoSuch", "ParticleEmitterData(E1) periodVariance >= period"},
    "E1",
    true,
    {{"E1.periodVarianceMS", "49"},
     {"E1.blendStyle", "ADDITIVE"},
     {"E1.srcBlendFactor", "SRC_ALPHA"},
     {"E1.dstBlendFactor", "ONE"}}},
   {"incompleteUserBlend",
    std::string(Kinds) +
       "datablock ParticleEmitterData(E2) { particles = \"PDInv\"; blendStyle = \"USER\"; srcBlendFactor = SRC_ALPHA; };",
    {"ParticleEmitterData(E2) incomplete blend factor specification."},
    "E2",
    true,
    {{"E2.blendStyle", "NORMAL"}, {"E2.srcBlendFactor", "SRC_ALPHA"}, {"E2.dstBlendFactor", "ONE_MINUS_SRC_ALPHA"}}},
   {"factorsMakeUserBlend",
    std::string(Kinds) +
       "datablock ParticleEmitterData(E7) { particles = \"PD5\"; srcBlendFactor = ONE; dstBlendFactor = ZERO; };",
    {},
    "E7",
    true,
    {{"E7.blendStyle", "USER"}, {"E7.srcBlendFactor", "ONE"}, {"E7.dstBlendFactor", "ZERO"}}},
   {"theta",
    std::string(Kinds) + "datablock ParticleEmitterData(E3) { particles = \"PD5\"; thetaMin = 190; thetaMax = 200; };",
    {"ParticleEmitterData(E3) thetaMax > 180.0", "ParticleEmitterData(E3) thetaMin > thetaMax"},
    "E3",
    true,
    {{"E3.thetaMax", "180"}, {"E3.thetaMin", "180"}}},
   {"noParticles",
    "datablock ParticleEmitterData(E4) { ejectionPeriodMS = 10; };",
    {"ParticleEmitterData(E4) no particleString, invalid datablock"},
    "E4",
    false,
    {}},
   {"blankParticles",
    "datablock ParticleEmitterData(E5) { particles = \"   \"; };",
    {"ParticleEmitterData(E5) invalid particles string.  No datablocks found"},
    "E5",
    false,
    {}},
   {"longParticles",
    "datablock ParticleEmitterData(E6) { particles = \"" + std::string(256, 'P') + "\"; };",
    {"ParticleEmitterData(E6) particle string too long [> 255 chars]"},
    "E6",
    false,
    {}},
   {"nodeTimeBelow",
    "datablock ParticleEmitterNodeData(N1) { timeMultiple = 0.001; };",
    {"ParticleEmitterNodeData::onAdd(N1): timeMultiple must be between 0.01 and 100"},
    "N1",
    true,
    {{"N1.timeMultiple", "0.01"}}},
   {"nodeTimeAbove",
    "datablock ParticleEmitterNodeData(N2) { timeMultiple = 500; };",
    {"ParticleEmitterNodeData::onAdd(N2): timeMultiple must be between 0.01 and 100"},
    "N2",
    true,
    {{"N2.timeMultiple", "100"}}},
   {"nodeTimeNotANumber",
    "datablock ParticleEmitterNodeData(N3) { timeMultiple = \"nan\"; };",
    {"ParticleEmitterNodeData::onAdd(N3): timeMultiple must be between 0.01 and 100"},
    "N3",
    true,
    {{"N3.timeMultiple", "0.01"}}},
   {"nodeTimeAtItsEnds",
    "datablock ParticleEmitterNodeData(N4) { timeMultiple = 0.01; };"
    "datablock ParticleEmitterNodeData(N5) { timeMultiple = 100; };",
    {},
    "N5",
    true,
    {{"N4.timeMultiple", "0.01"}, {"N5.timeMultiple", "100"}}},
};

// PrintedLines supplies printed() and texts(), and each row runs as a test of its own with a fresh
// set-up, so lines from one declaration cannot satisfy or spoil another row.
class ParticleValidationTest : public SimTest,
                               protected PrintedLines,
                               public ::testing::WithParamInterface<ValidationCase>
{
protected:
   void SetUp() override
   {
      // The base goes first and the listening starts inside it; TearDown undoes the two in the
      // opposite order.
      SimTest::SetUp();
      start();
   }
   void TearDown() override
   {
      stop();
      SimTest::TearDown();
   }
};

// GoogleTest builds the test's name from this, so row names must be unique and made of letters,
// digits and underscores only. A space or a repeated name stops the program when the tests are
// registered.
std::string caseName(const ::testing::TestParamInfo<ValidationCase>& info)
{
   return info.param.name;
}
} // namespace

TEST_P(ParticleValidationTest, EachDeclarationPrintsItsLinesAndKeepsItsRepairs)
{
   const ValidationCase& c = GetParam();
   // Declaring a datablock is what triggers its validation, so all the expected lines are already
   // printed when this returns.
   run(c.declaration);
   // This asks only that each line is there. Neither loop checks the order of the lines or how
   // often one is repeated.
   for (const std::string& line : c.lines)
      EXPECT_TRUE(printed(line)) << line;
   // Only the lines named: the datablocks say nothing else about themselves.
   for (const std::string& line : texts())
   {
      // The whole text has to match, so a reworded message fails here as an unnamed line.
      const bool named = std::find(c.lines.begin(), c.lines.end(), line) != c.lines.end();
      // Eight characters cover ParticleData, ParticleEmitterData and ParticleEmitterNodeData
      // alike, so the helper kinds PD5 and PDInv must stay silent too. Console lines with another
      // beginning are ignored, and a line shorter than eight characters just compares as
      // different.
      EXPECT_TRUE(named || line.compare(0, 8, "Particle") != 0) << line;
   }
   // A refused datablock must not be findable by its name, while a repaired one must be.
   EXPECT_EQ(Sim::findObject(c.object) != nullptr, c.registered);
   for (const FieldValue& field : c.fields)
      EXPECT_EQ(eval(field.expression), field.value) << field.expression;
}

// The row's name ends the test's full name, so a single row can be picked with a filter ending in
// "/theta", for example.
INSTANTIATE_TEST_SUITE_P(Declarations, ParticleValidationTest, ::testing::ValuesIn(Cases), caseName);
