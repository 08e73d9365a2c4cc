// The magic spell's ghost update read by a ghost that is not registered: the size of a
// state-only update, what a hostile server's values do (time factors that are not usable
// become 1; a non-finite elapsed time or impact normal fails the packet), and the phase a late
// client enters for the server's events.
#include "kitTest.h"

#include "zph/zphMagicSpell.h"
#include <cstring>
#include <ostream>

namespace
{
class MagicSpellUpdateTest : public KitTest
{
protected:
   void SetUp() override
   {
      KitTest::SetUp();
      run("datablock zphMagicSpellData(SD) { castingDur = 0.1; };"
          "new zphMagicSpell(S) { dataBlock = SD; postponeActivation = true; };");
      mSpell = dynamic_cast<zphMagicSpell*>(Sim::findObject("S"));
      ASSERT_NE(mSpell, nullptr);
   }

   /// The update of the mask and its bit length.
   static std::vector<U8> update(NetObject* object, U32 mask, S32& bits)
   {
      std::vector<U8> bytes(8192);
      BitStream out(bytes.data(), S32(bytes.size()));
      object->packUpdate(nullptr, mask, &out);
      bits = out.getBitPosition();
      return bytes;
   }

   /// The 32 bits at the position replaced with a quiet NaN.
   static void writeNaN(std::vector<U8>& bytes, S32 position)
   {
      BitStream edit(bytes.data(), S32(bytes.size()));
      edit.setBitPosition(position);
      edit.writeInt(0x7FC00000u, 32);
   }

   static bool failsPacket(std::vector<U8> bytes)
   {
      NetConnection::clearLastError();
      zphMagicSpell* ghost = ghostOf<zphMagicSpell>(bytes);
      const bool failed = NetConnection::hasLastError();
      delete ghost;
      NetConnection::clearLastError();
      return failed;
   }

   zphMagicSpell* mSpell = nullptr;
};

TEST_F(MagicSpellUpdateTest, AStateOnlyUpdateAddsNinetyThreeBitsToTheChoreographers)
{
   zphChoreographer* plain = serverChoreographer();
   S32 plainBits = 0, spellBits = 0;
   update(plain, zphMagicSpell::StateMask, plainBits);
   update(mSpell, zphMagicSpell::StateMask, spellBits);
   // Five block flags, the event word, the phase and the two elapsed times.
   EXPECT_EQ(spellBits - plainBits, 93);
}

TEST_F(MagicSpellUpdateTest, NonFiniteElapsedTimesAndImpactNormalsFailThePacket)
{
   S32 bits = 0;
   std::vector<U8> bytes = update(mSpell, zphMagicSpell::StateMask, bits);
   EXPECT_FALSE(failsPacket(bytes));
   // The spell's elapsed, then the phrase's, lie before the last three block flags.
   for (S32 position : {bits - 3 - 32, bits - 3 - 64})
   {
      std::vector<U8> hostile = bytes;
      writeNaN(hostile, position);
      EXPECT_TRUE(failsPacket(hostile)) << position;
   }

   mSpell->impactNotify(Point3F(1, 2, 3), Point3F(0, 0, 1), nullptr);
   bytes = update(mSpell, zphMagicSpell::ImpactMask, bits);
   EXPECT_FALSE(failsPacket(bytes));
   // The impact block ends with the normal, the exec conditions and three flags.
   writeNaN(bytes, bits - 3 - 32 - 96);
   EXPECT_TRUE(failsPacket(bytes));
}

TEST_F(MagicSpellUpdateTest, TimeFactorsThatAreNotUsableArriveAsOne)
{
   // The initial updates before and after part at the lowest bit that 2.0 and 1.0 differ in:
   // bit 23 of the casting factor.
   S32 bits = 0;
   std::vector<U8> one = update(mSpell, zphMagicSpell::InitialUpdateMask, bits);
   mSpell->setTimeFactor("casting", 2.0f);
   std::vector<U8> two = update(mSpell, zphMagicSpell::InitialUpdateMask, bits);
   S32 bit = 0;
   while (((one[bit >> 3] >> (bit & 7)) & 1) == ((two[bit >> 3] >> (bit & 7)) & 1))
      bit++;
   const S32 castingFactor = bit - 23;
   for (U32 value : {0x7FC00000u, 0xBF800000u, 0u})
   {
      std::vector<U8> hostile = two;
      BitStream edit(hostile.data(), S32(hostile.size()));
      edit.setBitPosition(castingFactor);
      edit.writeInt(value, 32);
      NetConnection::clearLastError();
      zphMagicSpell* ghost = ghostOf<zphMagicSpell>(hostile);
      EXPECT_FALSE(NetConnection::hasLastError()) << value;
      EXPECT_EQ(ghost->getPhraseTimeFactor(zphMagicSpellDefs::CastingPhrase), 1.0f) << value;
      delete ghost;
   }
   zphMagicSpell* ghost = ghostOf<zphMagicSpell>(two);
   EXPECT_EQ(ghost->getPhraseTimeFactor(zphMagicSpellDefs::CastingPhrase), 2.0f);
   // Without constraints (a client that has not zoned in) the ghost waits.
   EXPECT_EQ(ghost->getPhase(), zphMagicSpell::Late);
   delete ghost;
}

struct CatchUpCase
{
   const char* name;
   bool execOnNewClients;
   U16 events;
   U8 phase;
};

void PrintTo(const CatchUpCase& c, std::ostream* out)
{
   *out << c.name;
}

class CatchUpPhaseTest : public testing::TestWithParam<CatchUpCase>
{
};

TEST_P(CatchUpPhaseTest, FollowsTheServersEvents)
{
   EXPECT_EQ(zphMagicSpell::catchUpPhase(GetParam().execOnNewClients, GetParam().events), GetParam().phase);
}

const CatchUpCase sCatchUpCases[] = {
   {"NotForNewClients", false, 0x0005, zphMagicSpell::Done},
   {"InterruptedInCasting", true, 0x0101, zphMagicSpell::Done},
   {"Deactivated", true, 0x0011, zphMagicSpell::Done},
   {"LingerCutAfterImpact", true, 0x0085, zphMagicSpell::Done},
   {"Impacted", true, 0x0005, zphMagicSpell::Linger},
   {"DeliveryCutAfterCastingCut", true, 0x0061, zphMagicSpell::Linger},
   {"Launched", true, 0x0003, zphMagicSpell::Delivery},
   {"CastingCut", true, 0x0021, zphMagicSpell::Delivery},
   {"Activated", true, 0x0001, zphMagicSpell::Casting},
   {"DeliveryCutAlone", true, 0x0041, zphMagicSpell::Casting},
   {"NothingYet", true, 0x0000, zphMagicSpell::Late},
};

INSTANTIATE_TEST_SUITE_P(Cases, CatchUpPhaseTest, testing::ValuesIn(sCatchUpCases),
                         [](const testing::TestParamInfo<CatchUpCase>& info) { return std::string(info.param.name); });
} // namespace
