// What a hostile server can send an effectron's ghost and an effect wrapper datablock: a time
// factor that is not a number reads as 1, an elapsed time that is negative or not a number
// fails the packet, and a datablock claiming 63 transform modifiers (32 at most) is refused at
// its preload. The datablock's other fields arrive as sent.
#include "kitTest.h"

#include "zph/xm/zphXfmModifier.h"
#include "zph/zphEffectron.h"
#include "zph/zphEffectWrapper.h"
#include <cmath>
#include <limits>

namespace
{
class EffectronUpdateTest : public KitTest
{
protected:
   /// A server effectron's choreographer part of the first update, then the effectron's own
   /// fields as given: no extra object, the time factor, no constraints, and the state block.
   std::vector<U8> craftedUpdate(F32 timeFactor, F32 elapsed)
   {
      run("datablock zphEffectronData(CraftFx) { duration = 1; };");
      zphEffectron* server = new zphEffectron(false);
      server->setDataBlock(dynamic_cast<zphEffectronData*>(Sim::findObject("CraftFx")));
      EXPECT_TRUE(server->registerObject());
      std::vector<U8> bytes(4096);
      BitStream out(bytes.data(), S32(bytes.size()));
      const U32 mask = GameBase::InitialUpdateMask | GameBase::DataBlockMask;
      server->zphChoreographer::packUpdate(nullptr, mask, &out);
      out.writeFlag(true);   // initial block
      out.writeFlag(false);  // no extra object
      out.write(timeFactor);
      out.writeFlag(false);  // not zoned in: no constraints
      out.writeFlag(true);   // state block
      out.write(U8(zphEffectron::ActivateRequest));
      out.write(U8(zphEffectron::Idle));
      out.write(elapsed);
      out.writeFlag(false);  // no late constraints
      server->deleteObject();
      bytes.resize(out.getPosition() + 1);
      return bytes;
   }
};

TEST_F(EffectronUpdateTest, ANonFiniteTimeFactorReadsAsOne)
{
   zphEffectron* ghost = ghostOf<zphEffectron>(craftedUpdate(std::numeric_limits<F32>::quiet_NaN(), 0.5f));
   EXPECT_FALSE(NetConnection::hasLastError()) << NetConnection::getLastError();
   EXPECT_EQ(ghost->getState(), zphEffectron::Late);
   EXPECT_FLOAT_EQ(ghost->getTimeFactor(), 1.0f);
   delete ghost;
}

TEST_F(EffectronUpdateTest, ANegativeOrNonFiniteElapsedFailsThePacket)
{
   for (F32 elapsed : {-1.0f, std::numeric_limits<F32>::quiet_NaN(), std::numeric_limits<F32>::infinity()})
   {
      NetConnection::clearLastError();
      zphEffectron* ghost = ghostOf<zphEffectron>(craftedUpdate(1.0f, elapsed));
      EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet zphEffectron::unpackUpdate()") << elapsed;
      delete ghost;
   }
}

TEST_F(EffectronUpdateTest, SixtyThreeModifiersRefuseTheDatablock)
{
   run("datablock zphConsoleMessageData(CraftMsg) { message = \"m\"; };"
       "datablock zphXM_BaseData(CraftXM) { ignoreTimeFactor = false; };"
       "datablock zphEffectWrapperData(NoMods) { effect = CraftMsg; lifetime = 3; groupIndex = 5; };"
       "datablock zphEffectWrapperData(OneMod) { effect = CraftMsg; lifetime = 3; groupIndex = 5; "
       "xfmModifiers[0] = CraftXM; };");
   std::vector<U8> none(2048), one(2048);
   BitStream noneOut(none.data(), S32(none.size())), oneOut(one.data(), S32(one.size()));
   dynamic_cast<SimDataBlock*>(Sim::findObject("NoMods"))->packData(&noneOut);
   dynamic_cast<SimDataBlock*>(Sim::findObject("OneMod"))->packData(&oneOut);
   // The first bit the two differ in is the modifier count's lowest; six ones there are 63.
   S32 bit = 0;
   while (((none[bit >> 3] >> (bit & 7)) & 1) == ((one[bit >> 3] >> (bit & 7)) & 1))
      bit++;
   for (S32 i = bit; i < bit + 6; i++)
      none[i >> 3] |= U8(1 << (i & 7));

   for (const auto& [bytes, refused] : {std::pair<std::vector<U8>*, bool>{&one, false}, {&none, true}})
   {
      zphEffectWrapperData received;
      BitStream in(bytes->data(), S32(bytes->size()));
      received.unpackData(&in);
      char error[256] = "";
      EXPECT_EQ(received.preload(false, error), !refused);
      if (refused)
         EXPECT_STREQ(error, "Invalid packet zphEffectWrapperData::unpackData()");
      else
      {
         EXPECT_EQ(static_cast<SimObject*>(received.xfmModifiers[0]), Sim::findObject("CraftXM"));
         EXPECT_FLOAT_EQ(received.lifetime, 3.0f);
         EXPECT_EQ(received.groupIndex, 5);
      }
   }
}
} // namespace

namespace
{
TEST_F(EffectronUpdateTest, TheBiasAndEasesStayOnTheServerAndAnUnsetGroupIndexArrivesUnset)
{
   run("datablock zphConsoleMessageData(SentMsg) { message = \"m\"; };"
       "datablock zphEffectWrapperData(Sent) { effect = SentMsg; lifetimeBias = 0.5; inheritGroupTiming = 15; "
       "groupIndex = -1; fadeInEase = \"0.2 0.8\"; visibilityKeys = \"0:1 1:0\"; };");
   std::vector<U8> bytes(2048);
   BitStream out(bytes.data(), S32(bytes.size()));
   dynamic_cast<SimDataBlock*>(Sim::findObject("Sent"))->packData(&out);
   zphEffectWrapperData received;
   BitStream in(bytes.data(), S32(bytes.size()));
   received.unpackData(&in);
   char error[256] = "";
   ASSERT_TRUE(received.preload(false, error)) << error;
   EXPECT_FLOAT_EQ(received.lifetimeBias, 1.0f);
   EXPECT_EQ(received.inheritGroupTiming, 15);
   EXPECT_EQ(received.groupIndex, -1);
   EXPECT_EQ(received.fadeInEase, Point2F(0, 1));
   EXPECT_STREQ(received.visibilityKeys, "0:1 1:0");
}
} // namespace
