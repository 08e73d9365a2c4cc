// The magic missile datablock: the millisecond fields kept in ticks, the colours clamped, the
// wiggle axes built from their text (and refused without a token), the shape's preload, and
// the network form: what a client reads (the quantised light, the terrain-following fields and
// the server's launch constraint left at their defaults) and the wiggle counts a hostile server
// could send, refused before anything is reserved.
#include "kitTest.h"

#include "zph/zphMagicMissile.h"
#include <cstdio>
#include <cstring>
#include <ostream>
#include <vector>

namespace
{
// Shared by the suites below: each test declares its datablocks in script through run, fetches
// them by name and checks them either through eval, as script reads them, or through the C++
// fields.
class MagicMissileDataTest : public KitTest
{
protected:
   // Gives null both when no object has the name and when the object is of another class, so
   // callers assert on the result before using it.
   static zphMagicMissileData* missile(const char* name)
   {
      return dynamic_cast<zphMagicMissileData*>(Sim::findObject(name));
   }

   /// The datablock's network form in a buffer with room to edit it; end is its bit length.
   static std::vector<U8> packed(zphMagicMissileData* data, S32* end = nullptr)
   {
      // The vector starts zeroed and is returned at its full 8192 bytes, not trimmed to what was
      // written; a caller that cares where the data stops asks for end.
      std::vector<U8> bytes(8192);
      BitStream out(bytes.data(), S32(bytes.size()));
      data->packData(&out);
      EXPECT_TRUE(out.isValid());
      if (end)
         *end = out.getBitPosition();
      return bytes;
   }
};

struct TickCase
{
   const char* name;
   const char* field;
   // Script text in milliseconds, while readBack is the text script gets afterwards, in ticks.
   const char* value;
   const char* readBack;
};

void PrintTo(const TickCase& c, std::ostream* out)
{
   *out << c.name;
}

class MissileTickFieldTest : public MagicMissileDataTest, public testing::WithParamInterface<TickCase>
{
};

// Reading the same field back yields ticks, not the milliseconds assigned, so script that copies a
// value from one datablock to another would convert it twice.
TEST_P(MissileTickFieldTest, MillisecondsAreKeptAsTicksWithinTwelveBits)
{
   run(std::string("datablock zphMagicMissileData(MD) { ") + GetParam().field + " = " + GetParam().value + "; };");
   EXPECT_EQ(eval(std::string("MD.") + GetParam().field), GetParam().readBack);
}

// A tick is 32 ms and the division drops the remainder: 1000 / 32 is 31.25 and reads 31, 20 / 32
// reads 0. The result is then held to 0..4095: 200000 / 32 is 6250 and reads 4095, while -64 reads
// 0.
const TickCase sTickCases[] = {
   {"LifetimeOneSecond", "lifetime", "1000", "31"},
   {"LifetimeClamped", "lifetime", "200000", "4095"},
   {"LifetimeUnderATick", "lifetime", "20", "0"},
   {"HoverTime", "hoverTime", "320", "10"},
   {"AccelDelayNegative", "accelDelay", "-64", "0"},
   {"CasterSafetyTime", "casterSafetyTime", "96", "3"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MissileTickFieldTest, testing::ValuesIn(sTickCases),
                         [](const testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

TEST_F(MagicMissileDataTest, DefaultsSecondNamesAndClampedColours)
{
   // The preference is set ahead of the declaration because the new datablock takes its default
   // collisionMask from it. The scale is written under its second name, missileShapeScale, and
   // read back below as scale.
   run("$pref::ZPH::missileCollisionMask = 12345;"
       " datablock zphMagicMissileData(MD) { missileShapeScale = \"2 3 4\"; lightColor = \"2 -1 0.5 3\"; };");
   ASSERT_NE(missile("MD"), nullptr);
   EXPECT_EQ(eval("MD.lifetime"), "4095");
   // The untouched default stays at -1, although a negative time assigned to accelDelay is brought
   // to 0.
   EXPECT_EQ(eval("MD.casterSafetyTime"), "-1");
   EXPECT_EQ(eval("MD.muzzleVelocity"), "50");
   EXPECT_EQ(eval("MD.collisionMask"), "12345");
   EXPECT_EQ(eval("MD.followTerrainHeight"), "0.1");
   EXPECT_EQ(eval("MD.scale"), "2 3 4");
   EXPECT_EQ(eval("MD.lightColor"), "1 0 0.5 1");
}

TEST_F(MagicMissileDataTest, WiggleAxesArePaddedAndNormalisedAndATokenlessTextIsRefused)
{
   // Eight numbers make three axes, whatever separates them: 3 0 0, then 0 0 0, then 0 2 with a 0
   // added as its z. Normalising gives (1, 0, 0) and (0, 1, 0); the zero axis has no direction and
   // must stay zero rather than become a division by its length.
   run("datablock zphMagicMissileData(MD) { wiggleAxis = \"3 0 0\t0 0 0 0 2\"; };");
   ASSERT_NE(missile("MD"), nullptr);
   const Vector<Point3F>& axes = missile("MD")->getWiggleAxes();
   ASSERT_EQ(axes.size(), 3u);
   EXPECT_EQ(axes[0], Point3F(1, 0, 0));
   EXPECT_EQ(axes[1], Point3F(0, 0, 0));
   EXPECT_EQ(axes[2], Point3F(0, 1, 0));

   // A lone space holds no number at all. The refusal costs the whole datablock, not just the
   // field: afterwards no object called MD2 exists.
   run("datablock zphMagicMissileData(MD2) { wiggleAxis = \" \"; };");
   EXPECT_TRUE(printed("zphMagicMissileData(MD2) invalid wiggle axis string. No tokens found"));
   EXPECT_EQ(eval("isObject(MD2)"), "0");
}

TEST_F(MagicMissileDataTest, AMissingShapeFailsThePreloadWithItsName)
{
   run("datablock zphMagicMissileData(MD) { category = \"t\"; };");
   zphMagicMissileData* data = missile("MD");
   ASSERT_NE(data, nullptr);
   // Assigned from C++ once MD is already registered, so the preload that fails is the explicit
   // one below, whose error buffer the test can read. The string table owns the text, which
   // therefore outlives this statement.
   data->projectileShapeName = StringTable->insert("QMV/nowhere/bolt.dts");
   char error[256] = "";
   EXPECT_FALSE(data->preload(true, error));
   EXPECT_STREQ(error, "zphMagicMissileData::load: Couldn't load shape \"QMV/nowhere/bolt.dts\"");
}

TEST_F(MagicMissileDataTest, AClientReadsTheSentFieldsAndKeepsTheServerOnlyOnesAtTheirDefaults)
{
   // Nearly every field gets a value unlike its default, so one that is skipped or read out of
   // order shows up in the checks. Times are given in milliseconds and compared in ticks:
   // accelDelay 64 becomes 2, hoverTime 640 becomes 20. trackDelay is not converted and stays 7.
   run("datablock zphMagicMissileData(MD) { hasLight = true; lightRadius = 7; lightColor = \"1 0.5 0.25\";"
       " followTerrain = true; followTerrainHeight = 3; followTerrainAdjustRate = 5;"
       " followTerrainAdjustDelay = 640; launchConstraintServer = \"#caster\"; launchConstraintClient = \"#caster.Mount0\";"
       " wiggleMagnitudes = \"0.5 0.25\"; wiggleSpeeds = \"3 4 5\"; wiggleAxis = \"0 0 2 1 0\";"
       " isGuided = true; precision = 40; trackDelay = 7; isBallistic = true; gravityMod = 0.5;"
       " ballisticCoefficient = 0.75; acceleration = 9; accelDelay = 64; accelLifetime = 320;"
       " launchNode = \"muzzle\"; launchOffset = \"1 2 3\"; launchAimPitch = 15; launchAimPan = -30;"
       " hoverAltitude = 4; hoverAttackDistance = 6; hoverAttackGradient = 2; hoverTime = 640;"
       " reverseTargeting = true; casterSafetyTime = 320; echoLaunchOffset = true; };");
   zphMagicMissileData* sent = missile("MD");
   ASSERT_NE(sent, nullptr);
   std::vector<U8> bytes = packed(sent);
   zphMagicMissileData received;
   BitStream in(bytes.data(), S32(bytes.size()));
   received.unpackData(&in);
   EXPECT_TRUE(in.isValid());
   char error[256] = "";
   // The false asks for the client's side of the preload. It has to succeed here because it is
   // also where a bad packet is reported, as the hostile counts below show.
   ASSERT_TRUE(received.preload(false, error)) << error;
   char buffer[128];
   std::snprintf(buffer, sizeof(buffer), "%g", received.lightRadius);
   // The radius loses precision on the way: 6.98039 is 20 x 89 / 255, the step just under 7.
   EXPECT_STREQ(buffer, "6.98039");
   std::snprintf(buffer, sizeof(buffer), "%g %g %g %g", received.lightColor.red, received.lightColor.green,
                 received.lightColor.blue, received.lightColor.alpha);
   // The colour channels come back as whole 127ths, rounded down: 0.5 x 127 is 63.5, giving 63 /
   // 127 = 0.496063, and 0.25 x 127 is 31.75, giving 31 / 127 = 0.244094. The alpha, left out of
   // the text, is 1.
   EXPECT_STREQ(buffer, "1 0.496063 0.244094 1");
   EXPECT_FALSE(received.followTerrain);
   EXPECT_EQ(received.followTerrainHeight, 0.1f);
   EXPECT_EQ(received.followTerrainAdjustRate, 20.0f);
   EXPECT_EQ(received.followTerrainAdjustDelay, 0);
   EXPECT_STREQ(received.launchConstraintServer, "");
   EXPECT_STREQ(received.launchConstraintClient, "#caster.Mount0");
   EXPECT_EQ(std::vector<F32>(received.wiggleMagnitudes.begin(), received.wiggleMagnitudes.end()),
             (std::vector<F32>{0.5f, 0.25f}));
   EXPECT_EQ(received.wiggleSpeeds.size(), 3u);
   // The five numbers 0 0 2 1 0 arrive as two axes, padded and normalised just as on the server.
   ASSERT_EQ(received.getWiggleAxes().size(), 2u);
   EXPECT_EQ(received.getWiggleAxes()[0], Point3F(0, 0, 1));
   EXPECT_EQ(received.getWiggleAxes()[1], Point3F(1, 0, 0));
   EXPECT_TRUE(received.isGuided);
   EXPECT_EQ(received.precision, 40.0f);
   EXPECT_EQ(received.trackDelay, 7);
   EXPECT_EQ(received.gravityMod, 0.5f);
   EXPECT_EQ(received.ballisticCoefficient, 0.75f);
   EXPECT_EQ(received.accelDelay, 2);
   EXPECT_EQ(received.accelLifetime, 10);
   EXPECT_STREQ(received.launchNode, "muzzle");
   EXPECT_EQ(received.launchOffset, Point3F(1, 2, 3));
   EXPECT_EQ(received.launchAimPan, -30.0f);
   EXPECT_EQ(received.hoverTime, 20);
   EXPECT_TRUE(received.reverseTargeting);
   EXPECT_EQ(received.casterSafetyTime, 10);
   EXPECT_TRUE(received.echoLaunchOffset);
   // Re-packed, the client's datablock writes the form it read.
   S32 sentBits = 0, againBits = 0;
   // Packed a second time only to learn the bit length; the bytes compared below are those the
   // client read.
   packed(sent, &sentBits);
   const std::vector<U8> again = packed(&received, &againBits);
   EXPECT_EQ(againBits, sentBits);
   // Bit counts are rounded up to whole bytes, 17 bits taking 3, so the last partly filled byte is
   // compared too. Equal bytes also show that the quantised light values do not drift when they
   // are packed again.
   EXPECT_EQ(std::vector<U8>(again.begin(), again.begin() + (againBits + 7) / 8),
             std::vector<U8>(bytes.begin(), bytes.begin() + (sentBits + 7) / 8));
}

struct HostileCountCase
{
   const char* name;
   const char* fields; ///< the edited count is the first field these make differ from none
   // Written over the real count as a full 32-bit value.
   U32 count;
};

void PrintTo(const HostileCountCase& c, std::ostream* out)
{
   *out << c.name;
}

class HostileWiggleCountTest : public MagicMissileDataTest, public testing::WithParamInterface<HostileCountCase>
{
};

TEST_P(HostileWiggleCountTest, IsRefusedBeforeAnythingIsReservedWithOneLine)
{
   run("datablock zphMagicMissileData(Plain) { category = \"t\"; };");
   // Listed may differ from Plain in the packet only from the wiggle count onwards. A field that
   // travels earlier and differs would make the search below stop at the wrong bit.
   run(std::string("datablock zphMagicMissileData(Listed) { ") + GetParam().fields + " };");
   S32 end = 0;
   const std::vector<U8> plain = packed(missile("Plain"));
   std::vector<U8> bytes = packed(missile("Listed"), &end);
   // The forms part at the count's lowest bit: its value 0 against 1.
   S32 bit = 0;
   // Walks the bits in stream order, lowest bit of each byte first: bit >> 3 picks the byte and
   // bit & 7 the place in it. It depends on the two forms differing somewhere.
   while (((plain[bit >> 3] >> (bit & 7)) & 1) == ((bytes[bit >> 3] >> (bit & 7)) & 1))
      bit++;
   BitStream edit(bytes.data(), S32(bytes.size()));
   edit.setBitPosition(bit);
   edit.writeInt(GetParam().count, 32);

   zphMagicMissileData received;
   // The stream is cut to the bytes really packed. Over the whole 8192-byte buffer, 1000 speeds of
   // 4 bytes each would find room in the zeroed tail and the count would not be excessive.
   BitStream in(bytes.data(), (end + 7) / 8);
   received.unpackData(&in);
   char error[256] = "";
   // unpackData returns nothing, so a refused count comes to light only in the preload that
   // follows it.
   EXPECT_FALSE(received.preload(false, error));
   EXPECT_NE(std::string(error).find("is more than the packet holds"), std::string::npos) << error;
   EXPECT_TRUE(received.wiggleMagnitudes.empty());
   EXPECT_TRUE(received.getWiggleAxes().empty());
}

// The counts probe different slips. 0xFFFFFFFF is -1 when taken as signed, 1000 is modest but
// beyond this packet, and 0x40000000 axes of three 4-byte floats need 0x300000000 bytes, which is
// 0 when cut to 32 bits.
const HostileCountCase sHostileCases[] = {
   {"MagnitudesAll", "wiggleMagnitudes = \"1\";", 0xFFFFFFFFu},
   {"SpeedsOneTooMany", "wiggleSpeeds = \"1\";", 1000},
   {"Axes", "wiggleAxis = \"1 0 0\";", 0x40000000u},
};

INSTANTIATE_TEST_SUITE_P(Cases, HostileWiggleCountTest, testing::ValuesIn(sHostileCases),
                         [](const testing::TestParamInfo<HostileCountCase>& info) {
                            return std::string(info.param.name);
                         });

TEST_F(MagicMissileDataTest, ThePerSpellCopyOwnsItsListsAndEvaluatesItsSubstitutions)
{
   run("datablock zphMagicMissileData(MD) { wiggleMagnitudes = \"1 2\"; wiggleAxis = \"1 0 0\"; };"
       " datablock zphMagicMissileData(MS) { muzzleVelocity = \"$$ 10 + 5\"; };");
   zphMagicMissileData* plain = missile("MD");
   ASSERT_NE(plain, nullptr);
   // With no substitutions to perform the datablock itself comes back, not a copy, so a caller
   // must compare pointers before deleting the result.
   EXPECT_EQ(plain->cloneAndPerformSubstitutions(plain, 0), plain);
   zphMagicMissileData copy(*plain, true);
   // Writing through the copy and finding 1 still in the original shows that the two do not share
   // list storage.
   copy.wiggleMagnitudes[0] = 9.0f;
   EXPECT_EQ(plain->wiggleMagnitudes[0], 1.0f);
   EXPECT_EQ(copy.getWiggleAxes().size(), 1u);

   zphMagicMissileData* substituted = missile("MS");
   ASSERT_NE(substituted, nullptr);
   // The text after $$ is evaluated when the clone is made, 10 + 5 giving 15. The clone is a new
   // object that the caller has to delete.
   zphMagicMissileData* evaluated = substituted->cloneAndPerformSubstitutions(plain, 0);
   ASSERT_NE(evaluated, substituted);
   EXPECT_EQ(evaluated->muzzleVelocity, 15.0f);
   EXPECT_TRUE(evaluated->isTempClone());
   delete evaluated;
}
} // namespace
