// Mounted images: the state machine of a gun from script over server ticks (entry scripts,
// immediate flag transitions, timeouts, a held trigger, a pending image change, an energy
// image, a zero timeout, a cyclic table), the image methods with their bad-slot values, the
// datablock's preload failures and its network form, and the image records of the ghost
// update (flags, the fire count, a refused datablock).
#include "shapeWorldTest.h"
#include "collision/rayInfo.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/shapeImage.h"
#include "math/mMathFn.h"
#include "sim/container.h"
#include "ts/tsShape.h"
#include "ts/tsThread.h"
#include "audio/audioDataBlock.h"
#include <cmath>
#include <cstring>

namespace
{
/// The gun of the tests: Activate 0.5 s -> Ready; Ready on no ammo -> NoAmmo, on the trigger
/// -> Fire; Fire 0.1 s -> Reload 0.3 s -> Ready; NoAmmo on ammo -> Reload. Every state's
/// script echoes its name with the simulation time.
const char* const GunScript =
   "datablock ShapeBaseData(Holder) { maxEnergy = 10; };"
   "datablock ShapeBaseImageData(Gun) {"
   "   shapeFile = $gunShape; mass = 2;"
   "   stateName[0] = \"Activate\"; stateTimeoutValue[0] = 0.5; stateTransitionOnTimeout[0] = \"Ready\";"
   "   stateScript[0] = \"onActivate\";"
   "   stateName[1] = \"Ready\"; stateTransitionOnNoAmmo[1] = \"NoAmmo\"; stateTransitionOnTriggerDown[1] = \"Fire\";"
   "   stateScript[1] = \"onReady\";"
   "   stateName[2] = \"Fire\"; stateTimeoutValue[2] = 0.1; stateTransitionOnTimeout[2] = \"Reload\";"
   "   stateFire[2] = true; stateAllowImageChange[2] = false; stateScript[2] = \"onFire\"; stateSequence[2] = \"fire\";"
   "   stateName[3] = \"Reload\"; stateTimeoutValue[3] = 0.3; stateTransitionOnTimeout[3] = \"Ready\";"
   "   stateScript[3] = \"onReload\";"
   "   stateName[4] = \"NoAmmo\"; stateTransitionOnAmmo[4] = \"Reload\"; stateScript[4] = \"onNoAmmo\";"
   "};"
   "datablock ShapeBaseImageData(Gun2 : Gun) { stateScript[0] = \"onGun2Activate\"; };"
   "function ShapeBaseImageData::onMount(%db, %obj, %slot) { echo(%db.getName() @ \"::onMount\" SPC %slot); }"
   "function ShapeBaseImageData::onUnmount(%db, %obj, %slot) { echo(%db.getName() @ \"::onUnmount\" SPC %slot); }"
   "function Gun::onActivate(%db, %obj, %slot) { echo(\"onActivate\" SPC %obj SPC %slot); }"
   "function Gun::onReady(%db, %obj, %slot) { echo(\"onReady\" SPC getSimTime()); }"
   "function Gun::onFire(%db, %obj, %slot) { echo(\"onFire\" SPC getSimTime()); }"
   "function Gun::onReload(%db, %obj, %slot) { echo(\"onReload\"); }"
   "function Gun::onNoAmmo(%db, %obj, %slot) { echo(\"onNoAmmo\"); }"
   "function Gun2::onGun2Activate(%db, %obj, %slot) { echo(\"Gun2 state 0\"); }"
   "new ShapeBase(S) { dataBlock = Holder; };";

class ShapeImageTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      copyShape("gun.dts");
      run("$gunShape = \"" + at("gun.dts") + "\";");
   }

   /// The ticks until the state's name is the given one (at most limit); -1 when it never is.
   static S32 ticksUntil(const char* state, S32 limit, S32 slot = 0)
   {
      const std::string query = "S.getImageState(" + std::to_string(slot) + ")";
      for (S32 i = 1; i <= limit; i++)
      {
         tick(1);
         if (eval(query) == state)
            return i;
      }
      return -1;
   }

   static std::vector<U8> packed(ShapeBaseImageData* data, S32* bits)
   {
      std::vector<U8> bytes(4096, 0);
      BitStream out(bytes.data(), S32(bytes.size()));
      data->packData(&out);
      *bits = out.getBitPosition();
      bytes.resize(out.getPosition());
      return bytes;
   }
};
} // namespace

// ---- The state machine ---------------------------------------------------------------------------------

TEST_F(ShapeImageTest, TheGunRunsItsStatesOverTicksAndFlagTransitionsSkipTheStatesTheyLeave)
{
   run(GunScript);
   const std::string s = id("S");
   EXPECT_EQ(run("echo(S.mountImage(Gun, 0));"), "onActivate " + s + " 0\nGun::onMount 0\n1\n");
   EXPECT_EQ(eval("S.getImageState(0)"), "Activate");
   // The image's mass joins the holder's.
   EXPECT_EQ(dynamic_cast<ShapeBase*>(Sim::findObject("S"))->getMass(), 3.0f);
   // 0.5 s of ticks, then Ready leaves for NoAmmo before its own script runs.
   std::string out;
   S32 ticks = 0;
   while (ticks < 40 && out.empty())
   {
      out = tick(1);
      ticks++;
   }
   EXPECT_EQ(ticks, 16);
   EXPECT_EQ(out, "onNoAmmo\n");
   EXPECT_EQ(eval("S.getImageState(0)"), "NoAmmo");

   EXPECT_EQ(eval("S.setImageAmmo(0, true)"), "1");
   EXPECT_EQ(tick(1), "onReload\n");
   EXPECT_EQ(ticksUntil("Ready", 20), 10);
   EXPECT_EQ(sOut.substr(0, 8), "onReady ");

   // The trigger enters Fire within the call.
   EXPECT_EQ(run("S.setImageTrigger(0, true); echo(S.getImageState(0) SPC S.isImageFiring(0));").substr(0, 7),
             "onFire ");
   EXPECT_NE(sOut.find("\nFire 1\n"), std::string::npos) << sOut;
   EXPECT_EQ(eval("S.getImageTrigger(0)"), "1");
   // Held, it fires every 0.1 + 0.3 s rounded up to ticks: 14 ticks.
   std::vector<S32> stamps;
   for (S32 i = 0; i < 40; i++)
   {
      const std::string lines = tick(1);
      const size_t at = lines.find("onFire ");
      if (at != std::string::npos)
         stamps.push_back(std::stoi(lines.substr(at + 7)));
   }
   ASSERT_GE(stamps.size(), 2u);
   EXPECT_EQ(stamps[1] - stamps[0], 448);
   run("S.setImageTrigger(0, false);");
   EXPECT_GE(ticksUntil("Ready", 20), 0);
   EXPECT_EQ(dynamic_cast<ShapeBase*>(Sim::findObject("S"))->getImageFireState(0), 2);
}

TEST_F(ShapeImageTest, APendingImageWaitsForAStateThatAllowsTheChange)
{
   run(GunScript);
   run("S.mountImage(Gun, 0); S.setImageAmmo(0, true);");
   ASSERT_GE(ticksUntil("Ready", 40), 0);
   run("S.setImageTrigger(0, true);");
   ASSERT_EQ(eval("S.getImageState(0)"), "Fire");
   EXPECT_EQ(run("S.mountImage(Gun2, 0);"), "");
   EXPECT_EQ(eval("S.getMountedImage(0) == Gun.getId()"), "1");
   EXPECT_EQ(eval("S.getPendingImage(0) == Gun2.getId()"), "1");
   // Mounting the current image again cancels the change; mounting Gun2 again sets it again.
   run("S.mountImage(Gun, 0);");
   EXPECT_EQ(eval("S.getPendingImage(0)"), "0");
   run("S.mountImage(Gun2, 0);");
   std::string out;
   for (S32 i = 0; i < 10 && out.find("onMount") == std::string::npos; i++)
      out += tick(1);
   EXPECT_EQ(out, "Gun::onUnmount 0\nGun2 state 0\nGun2::onMount 0\n");
   EXPECT_EQ(eval("S.getMountedImage(0) == Gun2.getId()"), "1");
   EXPECT_EQ(eval("S.getPendingImage(0)"), "0");
   EXPECT_EQ(eval("S.getImageState(0)"), "Activate");
}

TEST_F(ShapeImageTest, AnEnergyImageTakesItsAmmoFromTheEnergyAndIgnoresScript)
{
   run(GunScript);
   run("datablock ShapeBaseImageData(Beam : Gun) { usesEnergy = true; minEnergy = 2; stateEnergyDrain[1] = 10; };"
       "S.setEnergyLevel(3); S.mountImage(Beam, 1);");
   tick(1);
   EXPECT_EQ(eval("S.getImageAmmo(1)"), "1");
   EXPECT_EQ(eval("S.setImageAmmo(1, false) SPC S.getImageAmmo(1)"), "0 1");
   ASSERT_GE(ticksUntil("NoAmmo", 40, 1), 0);
   EXPECT_EQ(eval("S.getImageAmmo(1)"), "0");
   EXPECT_LE(std::stof(eval("S.getEnergyLevel()")), 2.0f);
}

TEST_F(ShapeImageTest, AZeroTimeoutPassesStraightThroughAndACycleStopsWithOneError)
{
   run(GunScript);
   run("datablock ShapeBaseImageData(Pass) { shapeFile = $gunShape;"
       "   stateName[0] = \"A\"; stateTransitionOnTimeout[0] = \"B\"; stateScript[0] = \"onA\";"
       "   stateName[1] = \"B\"; stateScript[1] = \"onB\"; };"
       "function Pass::onA(%db, %obj, %slot) { echo(\"A\"); } function Pass::onB(%db, %obj, %slot) { echo(\"B\"); }");
   EXPECT_EQ(run("S.mountImage(Pass, 2);"), "A\nB\nPass::onMount 2\n");
   EXPECT_EQ(eval("S.getImageState(2)"), "B");

   run("datablock ShapeBaseImageData(Cycle) { shapeFile = $gunShape;"
       "   stateName[0] = \"A\"; stateTransitionOnTimeout[0] = \"B\";"
       "   stateName[1] = \"B\"; stateTransitionOnTimeout[1] = \"A\"; };");
   sLines.clear();
   run("S.mountImage(Cycle, 3);");
   tick(5);
   const std::string error = "ShapeBaseImageData(Cycle): state chain does not settle at state \"B\"";
   EXPECT_EQ(countPrinted(error), 1u);
   EXPECT_EQ(eval("S.getImageState(3)"), "B");
   EXPECT_EQ(eval("S.unmountImage(3)"), "1");
}

TEST_F(ShapeImageTest, AStateScriptThatUnmountsOrDeletesStopsTheMachine)
{
   run(GunScript);
   run("function Gun::onReady(%db, %obj, %slot) { %obj.unmountImage(%slot); }"
       "S.mountImage(Gun, 0); S.setImageAmmo(0, true);");
   ASSERT_GE(ticksUntil("", 40), 0);
   EXPECT_EQ(eval("S.getMountedImage(0)"), "0");
   run("function Gun::onActivate(%db, %obj, %slot) { %obj.delete(); } S.mountImage(Gun, 0);");
   EXPECT_EQ(eval("isObject(S)"), "0");
}

TEST_F(ShapeImageTest, AMisspeltTransitionLeadsToStateZeroWithTheResolveError)
{
   run("datablock ShapeBaseImageData(Typo) { shapeFile = $gunShape; stateName[0] = \"Idle\";"
       "   stateName[1] = \"Go\"; stateTransitionOnTimeout[1] = \"Idel\"; stateTransitionOnAmmo[1] = \"go\"; };");
   EXPECT_TRUE(printed("ShapeBaseImageData:: Could not resolve state \"Idel\" for image \"Typo\""));
   ShapeBaseImageData* typo = dynamic_cast<ShapeBaseImageData*>(Sim::findObject("Typo"));
   ASSERT_NE(typo, nullptr);
   EXPECT_EQ(typo->state[1].transition.timeout, 0);
   EXPECT_EQ(typo->state[1].transition.ammo[1], 1);
   EXPECT_EQ(typo->state[1].transition.ammo[0], -1);
   EXPECT_EQ(typo->fireState, -1);
}

// ---- The methods -------------------------------------------------------------------------------------------

struct ImageMethodCase
{
   const char* call;
   const char* result;
};

TEST_F(ShapeImageTest, TheImageMethodsAnswerAndBadSlotsGiveTheirFailureValues)
{
   run(GunScript);
   run("S.mountImage(Gun, 0);");
   const std::string gun = id("Gun");
   const ImageMethodCase cases[] = {
      {"S.mountImage(Gun, 4)", "0"},
      {"S.mountImage(Holder, 1)", "0"},
      {"S.getImageState(7)", "Error"},
      {"S.getImageState(1)", ""},
      {"S.getImageState(0)", "Activate"},
      {"S.getMuzzleVector(9)", "0 1 0"},
      {"S.getMuzzlePoint(-1)", "0 0 0"},
      {"S.getImageSkinTag(5)", "-1"},
      {"S.getImageSkinTag(0)", "0"},
      {"S.getMountedImage(1)", "0"},
      {"S.getMountedImage(4)", "0"},
      {"S.getPendingImage(0)", "0"},
      {"S.isImageFiring(0)", "0"},
      {"S.isImageMounted(Gun)", "1"},
      {"S.isImageMounted(Holder)", "0"},
      {"S.getMountSlot(Gun2)", "-1"},
      {"S.getImageTrigger(4)", "0"},
      {"S.setImageTrigger(4, true)", "0"},
      {"S.getImageAmmo(0)", "0"},
      {"S.setImageAmmo(1, true)", "1"},
      {"S.getImageAmmo(1)", "0"},
      {"S.getImageLoaded(0)", "1"},
      {"S.setImageLoaded(0, false)", "0"},
      {"S.getImageLoaded(0)", "0"},
      {"S.unmountImage(5)", "0"},
      {"S.unmountImage(2)", "0"},
   };
   for (const ImageMethodCase& c : cases)
      EXPECT_EQ(eval(c.call), c.result) << c.call;
   EXPECT_EQ(eval("S.getMountedImage(0)"), gun);
   EXPECT_EQ(eval("S.getMountSlot(Gun)"), "0");
   // A skin tag travels as its tag number; loaded is read only as the last argument.
   run("$tag = addTaggedString(\"blue\"); S.mountImage(Gun2, 1, false, $tag);");
   EXPECT_NE(eval("S.getImageSkinTag(1)"), "0");
   EXPECT_EQ(eval("S.getImageLoaded(1)"), "1");
   run("S.unmountImage(1); S.mountImage(Gun2, 1, false);");
   EXPECT_EQ(eval("S.getImageLoaded(1)"), "0");
   EXPECT_EQ(eval("S.unmountImage(0)"), "1");
   EXPECT_EQ(eval("S.getImageState(0)"), "");
}

// ---- The datablock ---------------------------------------------------------------------------------------

TEST_F(ShapeImageTest, PreloadFailsWithoutAShapeAndFindsTheShapesNodesAndSequences)
{
   run("datablock ShapeBaseImageData(NoShape) { stateName[0] = \"Idle\"; };");
   EXPECT_TRUE(errorMentions("preload failed for NoShape: Bad Datablock from server."));
   EXPECT_EQ(eval("isObject(NoShape)"), "0");
   run("datablock ShapeBaseImageData(Missing) { shapeFile = \"nosuch.dts\"; };");
   EXPECT_TRUE(errorMentions("preload failed for Missing: Unable to load shape: nosuch.dts"));

   run("datablock ShapeBaseImageData(Flash) { shapeFile = $gunShape;"
       "   stateName[0] = \"Idle\"; stateSequence[0] = \"spin\"; stateSequenceRandomFlash[0] = true;"
       "   stateName[1] = \"Fire\"; stateSequence[1] = \"fire\"; stateSequenceRandomFlash[1] = true; stateFire[1] = true;"
       "   stateEmitterNode[1] = \"noSuchNode\"; stateName[2] = \"Also\"; stateFire[2] = true;"
       "   stateEmitterNode[2] = \"ejectPoint\"; };");
   ShapeBaseImageData* flash = dynamic_cast<ShapeBaseImageData*>(Sim::findObject("Flash"));
   ASSERT_NE(flash, nullptr);
   const TSShape* shape = flash->getShape();
   ASSERT_NE(shape, nullptr);
   EXPECT_EQ(flash->muzzleNode, shape->findNodeByName("muzzlePoint"));
   EXPECT_EQ(flash->ejectNode, shape->findNodeByName("ejectPoint"));
   EXPECT_EQ(flash->retractNode, shape->findNodeByName("retractionPoint"));
   EXPECT_EQ(flash->spinSequence, shape->findSequenceByName("spin"));
   EXPECT_EQ(flash->ambientSequence, shape->findSequenceByName("ambient"));
   // Only "fire" has its "_vis" sequence; the first firing state is the fire state.
   EXPECT_FALSE(flash->state[0].flashSequence);
   EXPECT_TRUE(flash->state[1].flashSequence);
   EXPECT_EQ(flash->state[1].sequenceVis, shape->findSequenceByName("fire_vis"));
   EXPECT_TRUE(flash->hasFlash && flash->isAnimated);
   EXPECT_EQ(flash->fireState, 1);
   EXPECT_EQ(flash->state[1].emitterNode, flash->muzzleNode);
   EXPECT_EQ(flash->state[2].emitterNode, flash->ejectNode);
   EXPECT_EQ(flash->state[0].emitterNode, flash->muzzleNode);
}

// The host of a local game runs its own datablocks through their network form for its client,
// in place: its gun still calls the state scripts, which never travel.
TEST_F(ShapeImageTest, TheHostOfALocalGameKeepsItsStateScriptsThroughTheDatablockTransfer)
{
   run(GunScript);
   connectLocally();
   mServer->transmitDataBlocks(0);
   run("S.mountImage(Gun, 0); S.setImageAmmo(0, true);");
   ASSERT_GT(ticksUntil("Ready", 60), 0);
   EXPECT_EQ(run("S.setImageTrigger(0, true);").rfind("onFire ", 0), 0u) << sOut;
   EXPECT_EQ(eval("S.getImageState(0)"), "Fire");
}

TEST_F(ShapeImageTest, AFullSevenStateTablePacksAndUnpacksBitExact)
{
   run("datablock AudioDescription(Desc) { volume = 1; };"
       "datablock AudioProfile(Bang) { filename = \"missing.wav\"; description = Desc; };"
       "datablock ShapeBaseImageData(Full) { shapeFile = $gunShape; offset = \"1 2 3\";"
       "   eyeOffset = \"0 0.5 0\"; mass = 3; usesEnergy = true; minEnergy = 4; lightType = PulsingLight;"
       "   lightColor = \"1 0.5 0.25 1\"; lightTime = 300; lightRadius = 4; shellVelocity = 2; computeCRC = true;"
       "   correctMuzzleVector = false; cloakable = false; emap = true;"
       "   stateName[0] = \"S0\"; stateName[1] = \"S1\"; stateName[2] = \"S2\"; stateName[3] = \"S3\";"
       "   stateName[4] = \"S4\"; stateName[5] = \"S5\"; stateName[6] = \"S6\";"
       "   stateTransitionOnLoaded[0] = \"S1\"; stateTransitionOnNotLoaded[1] = \"S2\"; stateTransitionOnAmmo[2] = \"S3\";"
       "   stateTransitionOnNoAmmo[3] = \"S4\"; stateTransitionOnTarget[4] = \"S5\"; stateTransitionOnNoTarget[5] = \"S6\";"
       "   stateTransitionOnWet[6] = \"S0\"; stateTransitionOnNotWet[0] = \"S6\"; stateTransitionOnTriggerUp[1] = \"S5\";"
       "   stateTransitionOnTriggerDown[2] = \"S4\"; stateTransitionOnTimeout[3] = \"S2\";"
       "   stateTimeoutValue[3] = 0.25; stateWaitForTimeout[4] = false; stateFire[5] = true; stateEjectShell[6] = true;"
       "   stateEnergyDrain[2] = 1.5; stateDirection[1] = false; stateLoadedFlag[0] = Loaded; stateLoadedFlag[1] = Empty;"
       "   stateSpinThread[2] = SpinUp; stateSpinThread[3] = FullSpeed; stateRecoil[4] = HeavyRecoil;"
       "   stateSequence[5] = \"fire\"; stateSequenceRandomFlash[5] = true; stateSound[6] = Bang;"
       "   stateIgnoreLoadedForReady[0] = true; stateEmitterNode[5] = \"ejectPoint\"; };");
   ShapeBaseImageData* full = dynamic_cast<ShapeBaseImageData*>(Sim::findObject("Full"));
   ASSERT_NE(full, nullptr) << testing::PrintToString(texts());
   S32 bits = 0;
   const std::vector<U8> first = packed(full, &bits);

   ShapeBaseImageData copy;
   std::vector<U8> buffer = first;
   buffer.resize(buffer.size() + 8, 0);
   BitStream in(buffer.data(), S32(buffer.size()));
   copy.unpackData(&in);
   EXPECT_TRUE(in.isValid());
   EXPECT_EQ(in.getBitPosition(), bits);
   EXPECT_TRUE(copy.statesLoaded);
   for (S32 i = 0; i < ShapeBaseImageData::MaxStates; i++)
   {
      const ShapeBaseImageData::StateData& a = full->state[i];
      const ShapeBaseImageData::StateData& b = copy.state[i];
      EXPECT_STREQ(a.name, b.name);
      EXPECT_EQ(std::memcmp(&a.transition, &b.transition, sizeof(a.transition)), 0) << i;
      EXPECT_EQ(a.timeoutValue, b.timeoutValue);
      EXPECT_EQ(a.energyDrain, b.energyDrain);
      EXPECT_EQ(a.waitForTimeout, b.waitForTimeout);
      EXPECT_EQ(a.fire, b.fire);
      EXPECT_EQ(a.ejectShell, b.ejectShell);
      EXPECT_EQ(a.direction, b.direction);
      EXPECT_EQ(a.loaded, b.loaded);
      EXPECT_EQ(a.spin, b.spin);
      EXPECT_EQ(a.recoil, b.recoil);
      EXPECT_EQ(a.sequence, b.sequence);
      EXPECT_EQ(a.sequenceVis, b.sequenceVis);
      EXPECT_EQ(a.flashSequence, b.flashSequence);
      EXPECT_EQ(a.ignoreLoadedForReady, b.ignoreLoadedForReady);
      EXPECT_EQ(b.script, nullptr);
      EXPECT_TRUE(b.allowImageChange);
   }
   EXPECT_EQ(copy.crc, full->crc);
   EXPECT_EQ(copy.lightType, ShapeBaseImageData::PulsingLight);
   EXPECT_EQ(copy.mass, 3.0f);
   EXPECT_FALSE(copy.cloakable);
   // The client's preload finds the sound and computes the fire state from the table.
   char error[256] = "";
   EXPECT_TRUE(copy.preload(false, error)) << error;
   EXPECT_EQ(copy.state[6].sound, dynamic_cast<AudioProfile*>(Sim::findObject("Bang")));
   // Without an emitter the node does not travel: the client's emitters sit on the muzzle.
   EXPECT_EQ(copy.state[5].emitterNode, copy.muzzleNode);
   // Resolved, the copy writes what it read, bit for bit. (A turned offset would not: its
   // rotation is rebuilt from a matrix, which may move the last bit of a quaternion part.)
   S32 againBits = 0;
   EXPECT_EQ(packed(&copy, &againBits), first);
   EXPECT_EQ(againBits, bits);

   // A kind beyond its values, or a non-finite time, refuses the datablock at preload.
   for (S32 broken = 0; broken < 2; broken++)
   {
      full->state[1].loaded = broken == 0 ? ShapeBaseImageData::StateData::LoadedState(5)
                                          : ShapeBaseImageData::StateData::IgnoreLoaded;
      full->state[2].timeoutValue = broken == 1 ? std::nanf("") : 0.0f;
      S32 unused = 0;
      std::vector<U8> bad = packed(full, &unused);
      bad.resize(bad.size() + 8, 0);
      BitStream badIn(bad.data(), S32(bad.size()));
      ShapeBaseImageData refused;
      refused.unpackData(&badIn);
      char refusal[256] = "";
      EXPECT_FALSE(refused.preload(false, refusal)) << broken;
      EXPECT_STREQ(refusal, "Invalid packet ShapeBaseImageData::unpackData()");
   }
}

// ---- The ghost update ------------------------------------------------------------------------------------------

TEST_F(ShapeImageTest, GhostsFollowTheImageFlagsAndEnterTheFireStateFromTheFireCount)
{
   run(GunScript);
   run("S.setScopeAlways(); S.mountImage(Gun, 0); S.setImageAmmo(0, true);");
   connectLocally();
   exchange(3);
   ShapeBase* server = dynamic_cast<ShapeBase*>(Sim::findObject("S"));
   ShapeBase* ghost = ghostOf<ShapeBase>(server);
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(ghost->getMountedImage(0), server->getMountedImage(0));
   EXPECT_TRUE(ghost->getImageAmmoState(0));
   EXPECT_STREQ(ghost->getImageState(0), "Activate");
   ASSERT_GE(ticksUntil("Ready", 40), 0);
   run("S.setImageTrigger(0, true);");
   exchange(2);
   EXPECT_EQ(ghost->getImageSlot(0).fireCount, server->getImageSlot(0).fireCount);
   EXPECT_STREQ(ghost->getImageState(0), "Fire");
   EXPECT_FALSE(ghost->getImageTriggerState(0)); // clients never report the trigger
   run("S.unmountImage(0);");
   exchange(2);
   EXPECT_EQ(ghost->getMountedImage(0), nullptr);

   // A record naming a datablock that is no image fails the connection.
   U8 bytes[256] = {};
   BitStream out(bytes, sizeof(bytes));
   for (int i = 0; i < 3; i++)
      out.writeFlag(false); // GameBase's part
   out.writeFlag(true);     // ShapeBase's part
   for (int i = 0; i < 3; i++)
      out.writeFlag(false); // damage, threads, sounds
   out.writeFlag(true);     // images
   out.writeFlag(true);     // slot 0
   out.writeFlag(true);
   out.writeInt(server->getDataBlock()->getId() - DataBlockObjectIdFirst, GameBase::DataBlockIdBits);
   NetConnection::clearLastError();
   BitStream in(bytes, sizeof(bytes));
   ghost->unpackUpdate(mClient, &in);
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet (mounted images).");
   EXPECT_EQ(ghost->getMountedImage(0), nullptr);
   NetConnection::clearLastError();
}

// ---- Transforms -------------------------------------------------------------------------------------------------

TEST_F(ShapeImageTest, TheImageHangsFromItsMountNodeAndTheMuzzleAimsAtTheEyesTarget)
{
   run(GunScript);
   run("S.setTransform(\"10 0 0 0 0 1 0\"); S.mountImage(Gun, 0);");
   ShapeBase* shape = dynamic_cast<ShapeBase*>(Sim::findObject("S"));
   ASSERT_NE(shape, nullptr);
   // The muzzle node lies 2.5 ahead of "mountPoint" at the same height; the mount node's
   // default turn about z is undone, so the muzzle stays at the owner's height, 2.5 away,
   // and the muzzle's forward axis points along that same line.
   Point3F muzzle;
   shape->getMuzzlePoint(0, &muzzle);
   const Point3F offset = muzzle - Point3F(10.0f, 0.0f, 0.0f);
   EXPECT_NEAR(offset.z, 0.0f, 1e-5f);
   EXPECT_NEAR(offset.len(), 2.5f, 1e-4f);
   EXPECT_NEAR(std::fabs(offset.x), 2.5f * std::sin(0.5f), 1e-3f);
   Point3F forward;
   shape->getMuzzleVector(0, &forward);
   EXPECT_NEAR(forward.len(), 1.0f, 1e-5f);
   EXPECT_NEAR(mDot(forward, offset) / offset.len(), 1.0f, 1e-4f);
   // An empty slot's muzzle is the object's transform.
   EXPECT_EQ(eval("S.getMuzzlePoint(1)"), "10 0 0");
   EXPECT_EQ(eval("S.getMuzzleVector(1)"), "0 1 0");

   // Controlled by a client looking in first person, the direction bends toward the point the
   // eye's 500-unit ray reaches (here nothing: its end).
   connectLocally();
   mServer->setControlObject(shape);
   Point3F corrected;
   shape->getMuzzleVector(0, &corrected);
   Point3F expected = Point3F(10.0f, 500.0f, 0.0f) - muzzle;
   expected.normalize();
   EXPECT_NEAR(corrected.x, expected.x, 1e-5f);
   EXPECT_NEAR(corrected.y, expected.y, 1e-5f);
   EXPECT_NEAR(corrected.z, expected.z, 1e-5f);
   // A wall a few units ahead: the aim point is pushed out to 6 units from the eye along the
   // same line, so the shot does not swing sideways.
   copyShape("anim.dts");
   run("datablock StaticShapeData(Wall) { shapeFile = \"" + at("anim.dts") + "\"; };"
       "new StaticShape(W) { dataBlock = Wall; position = \"10.3 3 -0.4\"; };");
   RayInfo hit;
   ASSERT_TRUE(gServerContainer.castRay(Point3F(10, 0, 0), Point3F(10, 500, 0), StaticShapeObjectType, &hit));
   ASSERT_GT(hit.point.y, 0.2f);
   ASSERT_LT(hit.point.y, 6.0f);
   Point3F pushed;
   shape->getMuzzleVector(0, &pushed);
   expected = Point3F(10.0f, 6.0f, 0.0f) - muzzle;
   expected.normalize();
   EXPECT_NEAR(pushed.x, expected.x, 1e-5f);
   EXPECT_NEAR(pushed.y, expected.y, 1e-5f);
   EXPECT_NEAR(pushed.z, expected.z, 1e-5f);
   run("W.delete();");

   run("datablock ShapeBaseImageData(Straight : Gun) { correctMuzzleVector = false; }; S.mountImage(Straight, 1);");
   Point3F straight;
   shape->getMuzzleVector(1, &straight);
   EXPECT_NEAR(mDot(straight, forward), 1.0f, 1e-5f);
}

TEST_F(ShapeImageTest, AClientAnimatesTheFireStateAndSeesShotsModuloEight)
{
   run(GunScript);
   run("S.setScopeAlways(); S.mountImage(Gun, 0); S.setImageAmmo(0, true);");
   ASSERT_GE(ticksUntil("Ready", 40), 0);
   connectLocally();
   exchange(3);
   ShapeBase* ghost = ghostOf<ShapeBase>(dynamic_cast<ShapeBase*>(Sim::findObject("S")));
   ASSERT_NE(ghost, nullptr);
   // The ghost runs its own machine in the client's ticks (here by hand).
   const auto clientTicksUntilReady = [ghost] {
      for (S32 i = 0; i < 40 && std::string(ghost->getImageState(0)) != "Ready"; i++)
         ghost->updateImageState(0, 0.032f);
   };
   clientTicksUntilReady();
   ASSERT_STREQ(ghost->getImageState(0), "Ready");
   // A client never enters the fire state by itself.
   ghost->setImageState(0, 2);
   EXPECT_STREQ(ghost->getImageState(0), "Ready");

   // Shots between two updates: seven show as one entry into Fire, eight as none.
   struct Burst
   {
      S32 shots;
      bool shown;
   };
   for (const Burst burst : {Burst{7, true}, Burst{8, false}})
   {
      ASSERT_GE(ticksUntil("Ready", 40), 0);
      exchange(2);
      clientTicksUntilReady();
      ASSERT_STREQ(ghost->getImageState(0), "Ready");
      run("S.setImageTrigger(0, true);");
      S32 shots = 1;
      for (S32 i = 0; i < 200 && shots < burst.shots; i++)
         if (tick(1).find("onFire") != std::string::npos)
            shots++;
      ASSERT_EQ(shots, burst.shots);
      run("S.setImageTrigger(0, false);");
      exchange(2);
      EXPECT_EQ(std::string(ghost->getImageState(0)) == "Fire", burst.shown) << burst.shots;
      if (burst.shown)
      {
         // The fire sequence is stretched over the state's 0.1 s.
         const MountedImage& slot = ghost->getImageSlot(0);
         ASSERT_NE(slot.animThread, nullptr);
         EXPECT_EQ(slot.animThread->getSequenceIndex(), ghost->getMountedImage(0)->state[2].sequence);
         EXPECT_FLOAT_EQ(slot.animThread->getScale(), 0.25f / 0.1f);
      }
   }
}
