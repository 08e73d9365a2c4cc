// The effect datablocks' network form, read twice: here bit by bit by a reader of the test's own
// over what packData writes (so a writer and a reader that agree on a wrong layout cannot hide
// it), and between two copies of the program on loopback, where the client reports what arrived:
// a colour in bytes, a trigger bit only with generateTrigger, a movement operation only with a
// movement, nothing of area damage, one bit of a foot switch that overrides all, ten zero bits of
// an empty effect list, multi-light slots up to the last light set. A hostile server's
// datablocks (five light slots, match state 0, movement operation 3, a list count past the bits,
// a kit projectile's launch direction method 3) fail the client's transfer with their text, and the client runs on.
#include "../netPrograms.h"
#include "kitTest.h"

#include "zph/ce/zphAnimData.h"
#include "zph/ce/zphEventData.h"
#include "zph/ce/zphGuiData.h"
#include "zph/ce/zphMultiLightData.h"
#include "zph/ce/zphPhraseEffectData.h"
#include "zph/ce/zphPuppetData.h"

#include <string>
#include <vector>

namespace
{
/// A packed datablock's bits as the wire lays them: bit n is bit (n & 7) of byte n >> 3, and a
/// number comes lowest bit first.
class WireReader
{
public:
   WireReader(const std::vector<U8>& bytes, U32 at) : mBytes(bytes), mAt(at) {}
   U32 read(U32 count)
   {
      U32 value = 0;
      for (U32 i = 0; i < count; i++, mAt++)
         value |= U32((mBytes[mAt >> 3] >> (mAt & 7)) & 1) << i;
      return value;
   }

private:
   const std::vector<U8>& mBytes;
   U32 mAt;
};

/// What packData wrote: the bytes and the number of bits.
struct Packed
{
   std::vector<U8> bytes;
   U32 bits = 0;
};

Packed packedOf(SimDataBlock* data)
{
   Packed packed;
   packed.bytes.assign(4096, 0);
   BitStream out(packed.bytes.data(), S32(packed.bytes.size()));
   data->packData(&out);
   packed.bits = U32(out.getBitPosition());
   return packed;
}

class AdapterWireTest : public KitTest
{
protected:
   template <class T> static T* declared(const char* name) { return dynamic_cast<T*>(Sim::findObject(name)); }
   /// Where a datablock's own fields begin: after what every game datablock writes.
   static U32 ownStart()
   {
      GameBaseData base;
      return packedOf(&base).bits;
   }
   /// The last count bits the datablock wrote.
   static U32 lastBits(SimDataBlock* data, U32 count)
   {
      const Packed packed = packedOf(data);
      return WireReader(packed.bytes, packed.bits - count).read(count);
   }
};

TEST_F(AdapterWireTest, TheBitsAreTheFormsAndNoMore)
{
   run(R"(
datablock zphGuiTextData(Tinted) { text = "Quarry"; color = "0.5 0.25 0.1 1"; };
datablock zphCollisionEventData(Untriggered) { triggerBit = 7; };
datablock zphCollisionEventData(PlainEvent) { category = "kit"; };
datablock zphPlayerMovementData(AddOnly) { movementOp = "add"; };
datablock zphPlayerMovementData(PlainMove) { category = "kit"; };
datablock zphPlayerMovementData(Replacing) { movement = "1 2 3"; movementOp = "replace"; };
datablock zphAreaDamageData(Blast) { damage = 5; radius = 3; impulse = 2; flavor = "fire"; notifyDamageSource = true; };
datablock zphFootSwitchData(Hushed) { overrideAll = true; overrideDecals = true; };
datablock zphFootSwitchData(SoundsOnly) { overrideSounds = true; };
datablock zphPhraseEffectData(NoPhrases) { triggerMask = 1; };
datablock zphConsoleMessageData(QuietNote) { message = ""; };
datablock zphEffectWrapperData(QuietWrap) { effect = QuietNote; };
datablock zphPhraseEffectData(OnePhrase) { triggerMask = 1; addEffect = QuietWrap; };
datablock zphDamageData(LampOne) { category = "kit"; };
datablock zphDamageData(LampThree) { category = "kit"; };
datablock zphMultiLightData(Lamps) { lights[0] = LampOne; lights[2] = LampThree; };
)");
   const U32 start = ownStart();

   // The colour as four bytes, each rounded: 127.5, 63.75 and 25.5 go up.
   const Packed tinted = packedOf(declared<SimDataBlock>("Tinted"));
   WireReader colour(tinted.bytes, tinted.bits - 32);
   EXPECT_EQ(colour.read(8), 128u);
   EXPECT_EQ(colour.read(8), 64u);
   EXPECT_EQ(colour.read(8), 26u);
   EXPECT_EQ(colour.read(8), 255u);

   // Without generateTrigger the bit is not sent; without a movement neither is the operation.
   const Packed untriggered = packedOf(declared<SimDataBlock>("Untriggered"));
   const Packed plainEvent = packedOf(declared<SimDataBlock>("PlainEvent"));
   EXPECT_EQ(untriggered.bits, plainEvent.bits);
   EXPECT_EQ(untriggered.bytes, plainEvent.bytes);
   const Packed addOnly = packedOf(declared<SimDataBlock>("AddOnly"));
   const Packed plainMove = packedOf(declared<SimDataBlock>("PlainMove"));
   EXPECT_EQ(addOnly.bits, plainMove.bits);
   EXPECT_EQ(addOnly.bytes, plainMove.bytes);
   EXPECT_EQ(lastBits(declared<SimDataBlock>("Replacing"), 2), U32(zphPlayerMovementFields::OpReplace));

   // Area damage sends nothing of its own.
   EXPECT_EQ(packedOf(declared<SimDataBlock>("Blast")).bits, start);

   // overrideAll alone, set; otherwise it and the three switches in order.
   const Packed hushed = packedOf(declared<SimDataBlock>("Hushed"));
   EXPECT_EQ(hushed.bits, start + 1);
   EXPECT_EQ(WireReader(hushed.bytes, start).read(1), 1u);
   const Packed soundsOnly = packedOf(declared<SimDataBlock>("SoundsOnly"));
   ASSERT_EQ(soundsOnly.bits, start + 4);
   WireReader switches(soundsOnly.bytes, start);
   EXPECT_EQ(switches.read(1), 0u); // overrideAll
   EXPECT_EQ(switches.read(1), 0u); // decals
   EXPECT_EQ(switches.read(1), 1u); // sounds
   EXPECT_EQ(switches.read(1), 0u); // dust

   // An empty list is its ten-bit count of zero; an entry adds its flag and 13-bit id.
   SimDataBlock* oneEffect = declared<SimDataBlock>("QuietWrap");
   ASSERT_NE(oneEffect, nullptr);
   EXPECT_EQ(lastBits(declared<SimDataBlock>("NoPhrases"), 10), 0u);
   EXPECT_EQ(packedOf(declared<SimDataBlock>("OnePhrase")).bits, packedOf(declared<SimDataBlock>("NoPhrases")).bits + 14);
   EXPECT_EQ(lastBits(declared<SimDataBlock>("OnePhrase"), 14),
             1u | (U32(oneEffect->getId() - DataBlockObjectIdFirst) << 1));

   // Lights 0 and 2: three slots, the middle one an empty flag.
   const Packed lamps = packedOf(declared<SimDataBlock>("Lamps"));
   ASSERT_EQ(lamps.bits, start + 3 + 14 + 1 + 14);
   WireReader slots(lamps.bytes, start);
   EXPECT_EQ(slots.read(3), 3u);
   EXPECT_EQ(slots.read(1), 1u);
   EXPECT_EQ(slots.read(13), U32(declared<SimDataBlock>("LampOne")->getId() - DataBlockObjectIdFirst));
   EXPECT_EQ(slots.read(1), 0u);
   EXPECT_EQ(slots.read(1), 1u);
   EXPECT_EQ(slots.read(13), U32(declared<SimDataBlock>("LampThree")->getId() - DataBlockObjectIdFirst));
}
} // namespace

namespace
{
using namespace netPrograms;

/// A server that sends its datablocks to each client and tells it to report them.
std::string serverOf(const std::string& datablocks)
{
   return "setNetPort(0);\n"
          "echo(\"PORT\" SPC getNetPort());\n" +
          datablocks +
          "\nfunction GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }\n"
          "function GameConnection::onDataBlocksDone(%this, %sequence) { commandToClient(%this, 'Report'); }\n"
          "function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }\n"
          "schedule(90000, 0, quit);\n";
}

/// A client that prints what it received of each kind, one line each, and any connection error.
std::string clientOf(int port)
{
   return R"(setNetPort(0);
function clientCmdReport()
{
   for (%b = 3; %b < 1100; %b++)
   {
      if (!isObject(%b))
         continue;
      %c = %b.getClassName();
      if (%c $= "zphGuiTextData")
         echo("CLIENT colour " @ %b.color);
      else if (%c $= "zphCollisionEventData")
         echo("CLIENT trigger " @ %b.generateTrigger SPC %b.triggerBit);
      else if (%c $= "zphPlayerMovementData")
         echo("CLIENT movement " @ %b.movementOp);
      else if (%c $= "zphAreaDamageData")
         echo("CLIENT area " @ %b.damage SPC %b.radius SPC %b.impulse SPC "[" @ %b.flavor @ "]" SPC
              %b.notifyDamageSource SPC %b.excludeConstraintObject);
      else if (%c $= "zphFootSwitchData")
         echo("CLIENT steps " @ %b.overrideAll SPC %b.overrideDecals SPC %b.overrideSounds SPC %b.overrideDust);
      else if (%c $= "zphMultiLightData")
         echo("CLIENT lights " @ %b.lights[0].getClassName() SPC isObject(%b.lights[1]) SPC
              %b.lights[2].getClassName() SPC isObject(%b.lights[3]));
   }
   echo("CLIENT reported");
}
function GameConnection::onConnectionError(%this, %r) { echo("CLIENT error [" @ %r @ "]"); schedule(100, 0, "ranOn"); }
function ranOn() { echo("CLIENT ran on"); }
$c = new GameConnection();
$c.connect("127.0.0.1:)" + std::to_string(port) + R"(");
schedule(90000, 0, quit);
)";
}

const char* const SentDatablocks = R"(
datablock zphGuiTextData(Tinted) { text = "Quarry"; color = "0.5 0.25 0.1 1"; };
datablock zphCollisionEventData(Untriggered) { triggerBit = 7; };
datablock zphPlayerMovementData(AddOnly) { movementOp = "add"; };
datablock zphAreaDamageData(Blast) { damage = 5; radius = 3; impulse = 2; flavor = "fire"; notifyDamageSource = true;
   excludeConstraintObject = true; };
datablock zphFootSwitchData(Hushed) { overrideAll = true; overrideDecals = true; };
datablock zphDamageData(LampOne) { category = "kit"; };
datablock zphDamageData(LampThree) { category = "kit"; };
datablock zphMultiLightData(Lamps) { lights[0] = LampOne; lights[2] = LampThree; };
)";

TEST(AdapterWireNetTest, AClientReadsWhatTheFormCarries)
{
   Program server;
   server.run(serverOf(SentDatablocks));
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program client;
   client.run(clientOf(port));
   ASSERT_TRUE(client.waitForLine("CLIENT reported", nullptr, 60)) << client.log() << server.log();
   const struct
   {
      const char* prefix;
      const char* arrived;
   } rows[] = {
      {"CLIENT colour ", "0.501961 0.25098 0.101961 1"},
      {"CLIENT trigger ", "0 0"},
      {"CLIENT movement ", "multiply"},
      {"CLIENT area ", "0 0 0 [] 0 0"},
      {"CLIENT steps ", "1 0 0 0"},
      {"CLIENT lights ", "zphDamageData 0 zphDamageData 0"},
   };
   for (const auto& row : rows)
   {
      std::string arrived;
      EXPECT_TRUE(client.waitForLine(row.prefix, &arrived, 5)) << row.prefix << "\n" << client.log();
      EXPECT_EQ(arrived, row.arrived) << row.prefix;
   }
   EXPECT_FALSE(contains(client.log(), "CLIENT error")) << client.log();
}

struct CraftedCase
{
   const char* name;
   const char* datablocks;
   const char* error; ///< what the client's connection error holds
};

void PrintTo(const CraftedCase& c, std::ostream* out)
{
   *out << c.name;
}

class CraftedDataNetTest : public testing::TestWithParam<CraftedCase>
{
};

TEST_P(CraftedDataNetTest, FailsTheTransferWithItsTextAndTheClientRunsOn)
{
   Program server;
   server.run(serverOf(GetParam().datablocks), {}, VELMAR_CRAFTED_EFFECTS_PROGRAM);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program client;
   client.run(clientOf(port), {}, VELMAR_CRAFTED_EFFECTS_PROGRAM);
   std::string error;
   ASSERT_TRUE(client.waitForLine("CLIENT error [", &error, 60)) << client.log() << server.log();
   EXPECT_TRUE(contains(error, GetParam().error)) << error;
   EXPECT_TRUE(client.waitForLine("CLIENT ran on", nullptr, 20)) << client.log();
   EXPECT_FALSE(contains(client.log(), "CLIENT reported")) << client.log();
}

const CraftedCase CraftedCases[] = {
   {"FiveLightSlots", "datablock CraftedMultiLightData(BadLamps) { category = \"kit\"; };",
    "Invalid packet zphMultiLightData::unpackData()"},
   {"MatchStateZero",
    "datablock zphPhraseEffectData(BadMatch) { triggerMask = 1; };\ncraftMatchState(BadMatch, 0);",
    "Invalid packet zphPhraseEffectData::unpackData()"},
   {"MovementOperationThree",
    "datablock CraftedPlayerMovementData(BadOp) { movement = \"1 2 3\"; };",
    // The text names the class the client built, whose reader is the movement datablock's.
    "Invalid packet CraftedPlayerMovementData::unpackData()"},
   {"ListCountPastTheBits", "datablock CraftedPhraseEffectData(BadList) { triggerMask = 1; };",
    "Invalid packet zphPhraseEffectData::unpackData()"},
   {"LaunchMethodThree", "datablock CraftedProjectileData(BadAim) { muzzleVelocity = 12; };",
    "Invalid packet zphProjectileData::unpackData()"},
};

INSTANTIATE_TEST_SUITE_P(Crafted, CraftedDataNetTest, testing::ValuesIn(CraftedCases),
                         [](const testing::TestParamInfo<CraftedCase>& info) { return std::string(info.param.name); });
} // namespace
