// The billboard's datablock (the blend style resolved to factors on both sides, what a client
// receives, crafted factors) and the mooring: its network flags by networking, its update as a
// ghost reads it (position only with trackPosOnly, the transform otherwise, a bad packet failing
// the update) and its report to a choreographer that arrives after it.
#include "kitTest.h"

#include "math/mQuat.h"
#include "zph/zphBillboard.h"
#include "zph/zphMooring.h"

#include <cmath>
#include <memory>

namespace
{
// The fixture works without a connection: packed() and received() carry a datablock through a bit
// stream in memory, and the mooring tests do the same with updates written by updateOf and read by
// ghostOf or unpackUpdate.
class BillboardMooringTest : public KitTest
{
protected:
   static std::vector<U8> packed(SimDataBlock* data)
   {
      std::vector<U8> bytes(4096);
      BitStream out(bytes.data(), S32(bytes.size()));
      data->packData(&out);
      // The buffer is cut to the stream's position plus one spare byte, so the reader gets a
      // stream about as long as what was written and not the whole 4096 bytes.
      bytes.resize(out.getPosition() + 1);
      return bytes;
   }

   // The new T is neither registered nor preloaded here, so a field that unpackData leaves alone
   // still holds its constructor default, which is what the tests compare against.
   template <class T> static std::unique_ptr<T> received(std::vector<U8> bytes)
   {
      std::unique_ptr<T> data(new T);
      BitStream in(bytes.data(), S32(bytes.size()));
      data->unpackData(&in);
      return data;
   }

   /// The mooring datablock of the fields, registered and preloaded on the server.
   static zphMooringData* mooringData(const char* name, const std::string& fields)
   {
      run(std::string("datablock zphMooringData(") + name + ") { " + fields + " };");
      zphMooringData* data = dynamic_cast<zphMooringData*>(Sim::findObject(name));
      // ASSERT_NE returns without a value and so can't be used in a function that returns one; a
      // failed lookup is recorded here and null goes back to the caller.
      EXPECT_NE(data, nullptr) << name;
      return data;
   }

   /// A registered server mooring of the datablock.
   static zphMooring* serverMooring(zphMooringData* data, U32 choreographerId = 0, const char* constraint = "")
   {
      // The name goes through the string table because the mooring is handed a pointer, which then
      // stays valid after the caller's string is gone.
      zphMooring* mooring = new zphMooring(zphEffectDefs::SCOPE_ALWAYS, choreographerId, StringTable->insert(constraint));
      // The datablock is set before registration so that it is already there when registerObject
      // runs the object's onAdd.
      mooring->setDataBlock(data);
      EXPECT_TRUE(mooring->registerObject());
      return mooring;
   }
};

struct BlendCase
{
   const char* fields;
   const char* resolved; ///< "blendStyle srcBlendFactor dstBlendFactor" after preload
   bool warns;
};

TEST_F(BillboardMooringTest, TheBlendStyleResolvesToTwoFactors)
{
   // One factor alone is incomplete: USER with only ONE as source falls back to NORMAL and warns.
   // Two factors without a style give USER, and neither factor nor style gives NORMAL silently. A
   // named style overrides a given factor, so ADDITIVE turns ZERO into SRC_ALPHA without a
   // warning.
   const BlendCase cases[] = {
      {"blendStyle = \"USER\"; srcBlendFactor = \"ONE\";", "NORMAL SRC_ALPHA ONE_MINUS_SRC_ALPHA", true},
      {"srcBlendFactor = \"ONE\"; dstBlendFactor = \"ONE\";", "USER ONE ONE", false},
      {"category = \"kit\";", "NORMAL SRC_ALPHA ONE_MINUS_SRC_ALPHA", false},
      {"blendStyle = \"ADDITIVE\"; srcBlendFactor = \"ZERO\";", "ADDITIVE SRC_ALPHA ONE", false},
      {"blendStyle = \"SUBTRACTIVE\";", "SUBTRACTIVE ZERO ONE_MINUS_SRC_ALPHA", false},
      {"blendStyle = \"PREMULTALPHA\";", "PREMULTALPHA ONE ONE_MINUS_SRC_ALPHA", false},
   };
   S32 index = 0;
   for (const BlendCase& blend : cases)
   {
      // Each case declares its own datablock, Flare0 to Flare5. The name is part of the expected
      // warning, so one case's warning can't satisfy another's check.
      const std::string name = "Flare" + std::to_string(index++);
      sLines.clear();
      run("datablock zphBillboardData(" + name + ") { " + blend.fields + " };");
      zphBillboardData* data = dynamic_cast<zphBillboardData*>(Sim::findObject(name.c_str()));
      ASSERT_NE(data, nullptr) << blend.fields;
      char error[256] = "";
      EXPECT_TRUE(data->preload(true, error));
      // Reading the fields back through script checks the names the enums print as, not just their
      // numbers.
      EXPECT_EQ(eval(name + ".blendStyle SPC " + name + ".srcBlendFactor SPC " + name + ".dstBlendFactor"),
                blend.resolved)
         << blend.fields;
      EXPECT_EQ(printed("zphBillboardData(" + name + ") incomplete blend factor specification."), blend.warns)
         << blend.fields;
   }
}

TEST_F(BillboardMooringTest, AClientReceivesTheResolvedFactorsAndNoTexture)
{
   run("datablock zphBillboardData(SentFlare) { color = \"1 0 0 0.5\"; texture = \"QMV/nowhere/flare.png\"; "
       "dimensions = \"2 3\"; textureCoords[2] = \"0.5 0.25\"; blendStyle = \"ADDITIVE\"; textureFunction = \"add\"; };");
   zphBillboardData* sent = dynamic_cast<zphBillboardData*>(Sim::findObject("SentFlare"));
   ASSERT_NE(sent, nullptr);
   char error[256] = "";
   ASSERT_TRUE(sent->preload(true, error));
   std::unique_ptr<zphBillboardData> flare = received<zphBillboardData>(packed(sent));
   EXPECT_EQ(flare->color.red, 1.0f);
   // The alpha of 0.5 arrives in eighth-bit steps of 1/255: 0.5 * 255 = 127.5, received as 128, or
   // about 0.502. An exact comparison with 0.5 would fail.
   EXPECT_FLOAT_EQ(flare->color.alpha, 128 / 255.0f);
   EXPECT_STREQ(flare->texture, "QMV/nowhere/flare.png");
   EXPECT_EQ(flare->dimensions, Point2F(2, 3));
   EXPECT_EQ(flare->textureCoords[2], Point2F(0.5f, 0.25f));
   // Only index 2 was set in the script, so this corner must arrive with its default.
   EXPECT_EQ(flare->textureCoords[3], Point2F(1, 0));
   // The style itself does not arrive, only what it resolved to: ADDITIVE became SRC_ALPHA
   // (0x0302) and ONE (1).
   EXPECT_EQ(flare->blendStyle, zphBillboardData::BlendUndefined);
   EXPECT_EQ(flare->srcBlendFactor, 0x0302);
   EXPECT_EQ(flare->dstBlendFactor, 1);
   EXPECT_EQ(flare->textureFunction, zphBillboardData::TexAdd);
   EXPECT_TRUE(flare->textureHandle.isNull());
   // Both factors arrived: the client's own resolution keeps them.
   ASSERT_TRUE(flare->preload(true, error));
   // With both factors set and no style, preload settles on USER, as in the ONE ONE case of the
   // test above.
   EXPECT_EQ(flare->blendStyle, zphBillboardData::BlendUser);
}

TEST_F(BillboardMooringTest, CraftedFactorsReadAsUnsetAndAFunctionBeyondAddAsModulate)
{
   // This block is packed without a preload, which would otherwise resolve the factors before they
   // are written.
   zphBillboardData crafted;
   crafted.srcBlendFactor = 0x0300; // a destination-only factor
   crafted.dstBlendFactor = 0x1234;
   crafted.textureFunction = 7;
   std::unique_ptr<zphBillboardData> flare = received<zphBillboardData>(packed(&crafted));
   EXPECT_EQ(flare->srcBlendFactor, zphBillboardData::BlendFactorUnset);
   EXPECT_EQ(flare->dstBlendFactor, zphBillboardData::BlendFactorUnset);
   EXPECT_EQ(flare->textureFunction, zphBillboardData::TexModulate);
   char error[256] = "";
   ASSERT_TRUE(flare->preload(false, error));
   // With both factors back to unset, the client resolves the block like one that named no
   // blending at all.
   EXPECT_EQ(flare->blendStyle, zphBillboardData::BlendNormal);
}

struct NetworkingCase
{
   U32 networking;
   U32 flags; ///< of Ghostable, ScopeAlways and IsGhost
};

TEST_F(BillboardMooringTest, TheMooringsNetworkFlagsFollowNetworking)
{
   // Other network flags are masked out, so the comparison covers just these three.
   const U32 mask = NetObject::Ghostable | NetObject::ScopeAlways | NetObject::IsGhost;
   const NetworkingCase cases[] = {
      {zphEffectDefs::SCOPE_ALWAYS, NetObject::Ghostable | NetObject::ScopeAlways},
      {zphEffectDefs::SCOPE_ALWAYS | zphEffectDefs::GHOSTABLE, NetObject::Ghostable | NetObject::ScopeAlways},
      {zphEffectDefs::GHOSTABLE, NetObject::Ghostable},
      {zphEffectDefs::SERVER_ONLY, 0},
      {zphEffectDefs::CLIENT_ONLY, NetObject::IsGhost},
   };
   for (const NetworkingCase& entry : cases)
   {
      // The mooring is never registered, so the flags checked are those its constructor set.
      zphMooring mooring(entry.networking, 0, nullptr);
      EXPECT_EQ(mooring.getNetFlags() & mask, entry.flags) << entry.networking;
   }
   // The default constructor gives the same flags as SCOPE_ALWAYS and leaves IsGhost unset.
   zphMooring arrived;
   EXPECT_EQ(arrived.getNetFlags() & mask, U32(NetObject::Ghostable | NetObject::ScopeAlways));
}

TEST_F(BillboardMooringTest, AGhostFollowsThePositionOnlyWithTrackPosOnly)
{
   for (const bool positionOnly : {true, false})
   {
      zphMooringData* data = mooringData(positionOnly ? "PinnedAnchor" : "TurnedAnchor",
                                         positionOnly ? "trackPosOnly = true;" : "trackPosOnly = false;");
      zphMooring* server = serverMooring(data);
      // All mask bits are set, so the ghost gets its datablock, and with it trackPosOnly, before
      // the position update below.
      zphMooring* ghost = ghostOf<zphMooring>(updateOf(server, 0xFFFFFFFF));
      ASSERT_FALSE(NetConnection::hasLastError()) << NetConnection::getLastError();

      MatrixF turned(true);
      AngAxisF(Point3F(0, 0, 1), 0.5f).setMatrix(&turned);
      turned.setPosition(Point3F(3, 4, 5));
      server->setTransform(turned);
      // The second update carries the position bit alone; what the ghost does with the rotation
      // then depends on the datablock it already has.
      std::vector<U8> bytes = updateOf(server, zphMooring::PositionMask);
      BitStream in(bytes.data(), S32(bytes.size()));
      ghost->unpackUpdate(nullptr, &in);
      ASSERT_FALSE(NetConnection::hasLastError()) << NetConnection::getLastError();
      EXPECT_EQ(ghost->getPosition(), Point3F(3, 4, 5)) << positionOnly;
      Point3F forward;
      // Column 1 is the object's y axis. Unturned it is (0, 1, 0); after 0.5 radians about z its y
      // component is cos 0.5, about 0.878, whichever way the turn goes.
      ghost->getTransform().getColumn(1, &forward);
      if (positionOnly)
         EXPECT_NEAR(forward.y, 1.0f, 1e-6f) << "the ghost stays unturned";
      else
         EXPECT_NEAR(forward.y, std::cos(0.5f), 1e-5f) << "the ghost turns with the server";
      delete ghost;
   }
}

TEST_F(BillboardMooringTest, ABadMooringUpdateFailsTheGhost)
{
   zphMooring* server = serverMooring(mooringData("BadAnchor", "category = \"kit\";"));
   MatrixF broken(true);
   broken.setPosition(Point3F(NAN, 0, 0));
   // The qualified call runs SceneObject's own version and bypasses any override, so the NaN is
   // stored as given.
   server->SceneObject::setTransform(broken);
   zphMooring* ghost = ghostOf<zphMooring>(updateOf(server, 0xFFFFFFFF));
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet zphMooring::unpackUpdate()");
   delete ghost;
   // The error is cleared so that the check at the end can pass only on an error raised by the
   // second read.
   NetConnection::clearLastError();

   // A ghost that never received a mooring datablock.
   std::vector<U8> bytes = updateOf(server, zphMooring::PositionMask);
   zphMooring orphan;
   // The flag is set by hand because a default-constructed mooring is not marked as a ghost.
   orphan.setNetFlags(NetObject::IsGhost);
   BitStream in(bytes.data(), S32(bytes.size()));
   orphan.unpackUpdate(nullptr, &in);
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet zphMooring::unpackUpdate()");
}

TEST_F(BillboardMooringTest, AGhostReportsOnceItsChoreographerArrives)
{
   zphChoreographer* chor = serverChoreographer();
   zphMooring* server = serverMooring(mooringData("ReportAnchor", "category = \"kit\";"), chor->getChoreographerId(),
                                      "QuarryAnchor");
   // The mooring's ghost is made before the choreographer's, so its first attempt to report finds
   // no one and has to stay pending.
   zphMooring* ghost = ghostOf<zphMooring>(updateOf(server, 0xFFFFFFFF));
   ASSERT_FALSE(NetConnection::hasLastError()) << NetConnection::getLastError();
   EXPECT_EQ(ghost->getChoreographerId(), chor->getChoreographerId());
   EXPECT_STREQ(ghost->getConstraintName(), "QuarryAnchor");
   EXPECT_TRUE(ghost->isReportPending());
   ghost->advanceTime(0.032f);
   EXPECT_TRUE(ghost->isReportPending()) << "no choreographer yet: tried again next frame";

   zphChoreographer* arrived =
      ghostOf(updateOf(chor, GameBase::InitialUpdateMask | GameBase::DataBlockMask));
   // The client's choreographer is found under the server's id, the same id the mooring's ghost
   // received.
   ASSERT_EQ(Zephrane::findClientChoreographer(chor->getChoreographerId()), arrived);
   // The retry happens in advanceTime: the same call that left the report pending before now finds
   // the choreographer and clears it.
   ghost->advanceTime(0.032f);
   EXPECT_FALSE(ghost->isReportPending());
   delete ghost;
   delete arrived;
}
} // namespace
