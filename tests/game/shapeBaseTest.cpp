// Shape-based objects from script and on the wire: damage, energy and the damage states with
// their callbacks, repair and recharge over ticks, mounting, the follow link, the deploy
// transform, names through tagged strings, the script methods on a shapeless object, the
// datablock's wire form and preload against the writer's golden shapes, the ghost update
// (its size, the damage fraction, the fade delay, one-shot sounds, refused updates), static
// and scope-always shapes.
#include "shapeWorldTest.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "game/fx/debris.h"
#include "game/staticShape.h"
#include "math/mMathFn.h"
#include "sim/container.h"
#include "ts/tsPartInstance.h"
#include "ts/tsShape.h"
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
class ShapeBaseTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      // Every callback echoes its arguments.
      run("function ShapeBaseData::onDamage(%db, %obj, %delta) { echo(\"onDamage\" SPC %obj SPC %delta); }"
          "function ShapeBaseData::onDisabled(%db, %obj, %old) { echo(\"onDisabled\" SPC %obj SPC %old SPC "
          "%obj.getDamageState()); }"
          "function ShapeBaseData::onDestroyed(%db, %obj, %old) { echo(\"onDestroyed\" SPC %obj SPC %old SPC "
          "%obj.getDamageState()); }"
          "function ShapeBaseData::onEnabled(%db, %obj, %old) { echo(\"onEnabled\" SPC %obj SPC %old); }"
          "function ShapeBaseData::onMount(%db, %obj, %mount, %node) { echo(\"onMount\" SPC %obj SPC %mount SPC "
          "%node); }"
          "function ShapeBaseData::onUnmount(%db, %obj, %mount, %node) { echo(\"onUnmount\" SPC %obj SPC %mount "
          "SPC %node); }"
          "datablock ShapeBaseData(Box) { category = \"tests\"; };"
          "datablock ShapeBaseData(Box2) { maxDamage = 10; repairRate = 0.5; maxEnergy = 100; };");
   }
};
} // namespace

// ---- Damage, energy and the states --------------------------------------------------------------------

TEST_F(ShapeBaseTest, DamageAndEnergyStayInTheirLimitsAndTheStatesCallBackInOrder)
{
   run("$a = new ShapeBase(A) { dataBlock = Box; };");
   const std::string a = id("A");
   EXPECT_EQ(run("A.setEnergyLevel(50); echo(A.getEnergyLevel() SPC A.getEnergyPercent());"), "0 0\n");
   EXPECT_EQ(run("A.setDamageLevel(5); echo(A.getDamageLevel() SPC A.getDamageState());"),
             "onDamage " + a + " 1\n1 Enabled\n");
   EXPECT_EQ(run("A.setDamageState(\"Destroyed\");"),
             "onDisabled " + a + " Enabled Disabled\nonDestroyed " + a + " Enabled Destroyed\n");
   EXPECT_EQ(eval("A.setDamageState(\"Bogus\")"), "0");
   EXPECT_EQ(eval("A.isDestroyed() @ A.isDisabled() @ A.isEnabled()"), "110");
   // Destroyed to Disabled has no callback; back to Enabled has its own.
   EXPECT_EQ(run("A.setDamageState(\"disabled\");"), "");
   EXPECT_EQ(run("A.setDamageState(\"ENABLED\");"), "onEnabled " + a + " Disabled\n");
}

TEST_F(ShapeBaseTest, RepairDrainsTheReserveAtTheDatablocksRateAndRechargeAddsEachTick)
{
   run("new ShapeBase(B) { dataBlock = Box2; };");
   const std::string b = id("B");
   EXPECT_EQ(run("B.applyDamage(3);"), "onDamage " + b + " 3\n");
   EXPECT_EQ(run("B.applyRepair(5);"), "");
   std::string expected;
   for (int i = 0; i < 6; i++)
      expected += "onDamage " + b + " -0.5\n";
   EXPECT_EQ(tick(8), expected);
   EXPECT_EQ(eval("B.getDamageLevel()"), "0");

   run("B.setRechargeRate(0.5);");
   tick(10);
   EXPECT_EQ(eval("B.getEnergyLevel()"), "5");
   run("B.setRechargeRate(-1);");
   tick(1);
   EXPECT_EQ(eval("B.getEnergyLevel()"), "4");
   run("B.setRepairRate(-1);");
   EXPECT_EQ(eval("B.getRepairRate()"), "0");
   // Disabled: energy is gone and does not recharge.
   run("B.setRechargeRate(1); B.setDamageState(Disabled);");
   tick(2);
   EXPECT_EQ(eval("B.getEnergyLevel()"), "0");
}

TEST_F(ShapeBaseTest, ADeletingDamageCallbackStopsTheTick)
{
   run("function Box2::onDamage(%db, %obj, %delta) { %obj.delete(); }"
       "new ShapeBase(C) { dataBlock = Box2; }; C.setDamageLevel(1);");
   EXPECT_EQ(eval("isObject(C)"), "0");
   run("new ShapeBase(D) { dataBlock = Box2; }; D.setRepairRate(1);");
   run("function Box2::onDamage(%db, %obj, %delta) { }");
   run("D.setDamageLevel(4); function Box2::onDamage(%db, %obj, %delta) { %obj.delete(); }");
   tick(1);
   EXPECT_EQ(eval("isObject(D)"), "0");
}

// ---- Eye, deploy, names --------------------------------------------------------------------------------

TEST_F(ShapeBaseTest, TheEyeOfAShapelessObjectIsItsTransformAndTheDeployTransformStandsOnTheSurface)
{
   run("new ShapeBase(E) { dataBlock = Box; };");
   EXPECT_EQ(eval("E.getEyeTransform()"), "0 0 0 1 0 0 0");
   EXPECT_EQ(eval("Box.getDeployTransform(\"1 2 3\", \"0 0 1\")"), "1 2 3 1 0 0 0");
   EXPECT_EQ(eval("Box.getDeployTransform(\"1 2 3\", \"0 0 0\")"), "1 2 3 1 0 0 0");
   EXPECT_EQ(eval("Box.checkDeployPos(\"0 0 0 1 0 0 0\")"), "0");
}

TEST_F(ShapeBaseTest, NamesTakeLiveTaggedStringsAndOrdinaryTextOtherwise)
{
   run("new ShapeBase(N) { dataBlock = Box; };");
   run("N.setShapeName(\"\\x01\" @ \"999999\");");
   EXPECT_EQ(eval("N.getShapeName()"), "\x01" "999999");
   run("N.setShapeName(\"Beta\");");
   EXPECT_EQ(eval("N.getShapeName()"), "Beta");
   run("N.setSkinName(addTaggedString(\"blue\"));");
   EXPECT_EQ(eval("N.getSkinName()"), "blue");
   run("N.setShapeName(\"\");");
   EXPECT_EQ(eval("N.getShapeName()"), "");
}

// ---- Mounting ---------------------------------------------------------------------------------------------

TEST_F(ShapeBaseTest, MountingKeepsTheNewestFirstAndCallsBackOnEverySide)
{
   run("new ShapeBase(MA) { dataBlock = Box; }; new ShapeBase(MB) { dataBlock = Box; };"
       "new ShapeBase(MC) { dataBlock = Box; };");
   const std::string a = id("MA"), b = id("MB"), c = id("MC");
   EXPECT_EQ(run("echo(MA.mountObject(MB, 40) SPC MA.getMountedObjectCount());"), "1 0\n");
   EXPECT_EQ(run("MA.mountObject(MB, 3);"), "onMount " + b + " " + a + " 3\n");
   EXPECT_EQ(eval("MB.isMounted() SPC MA.getMountedObjectNode(0) SPC MA.getMountedObjectCount() SPC "
                  "(MB.getObjectMount() == MA.getId())"),
             "1 3 1 1");
   EXPECT_EQ(run("MA.mountObject(MB, 5);"), "onUnmount " + b + " " + a + " 3\nonMount " + b + " " + a + " 5\n");
   run("MA.mountObject(MC, 1);");
   EXPECT_EQ(eval("MA.getMountedObject(0)"), c);
   EXPECT_EQ(eval("MA.getMountedObject(1)"), b);
   EXPECT_EQ(eval("MA.getMountedObject(2) SPC MA.getMountedObjectNode(-1) SPC MA.getMountNodeObject(5)"),
             "0 -1 " + b);
   // A two-object cycle and a mount on itself are refused at once.
   EXPECT_EQ(run("MB.mountObject(MA, 0); MA.mountObject(MA, 0);"), "");
   EXPECT_EQ(eval("MA.isMounted()"), "0");
   EXPECT_EQ(eval("MC.unmountObject(MA)"), "1");
   EXPECT_EQ(eval("MA.getMountedObjectCount()"), "2");
   // Deleting the mount unmounts both riders.
   const std::string out = run("MA.delete();");
   EXPECT_NE(out.find("onUnmount " + b + " " + a + " 5\n"), std::string::npos) << out;
   EXPECT_NE(out.find("onUnmount " + c + " " + a + " 1\n"), std::string::npos) << out;
   EXPECT_EQ(eval("MB.isMounted() SPC MC.isMounted()"), "0 0");
   // Deleting a rider takes it off its mount's list.
   run("MB.mountObject(MC, 2); MC.delete();");
   EXPECT_EQ(eval("MB.getMountedObjectCount()"), "0");
}

TEST_F(ShapeBaseTest, TheFollowLinkActsAsNoLinkOnceItsTargetIsGone)
{
   run("new ShapeBase(F) { dataBlock = Box; }; new ShapeBase(T) { dataBlock = Box; position = \"1 2 3\"; };"
       "F.setFollowObj(T, 2);");
   tick(1);
   EXPECT_EQ(eval("F.getPosition()"), "1 2 5");
   run("T.delete();");
   tick(2);
   EXPECT_EQ(eval("F.getPosition()"), "1 2 5");
   EXPECT_EQ(eval("F.setFollowObj(Nothing)"), "0");
}

// ---- Every script method on a shapeless object ----------------------------------------------------------

struct MethodCase
{
   const char* call;
   const char* result;
};

TEST_F(ShapeBaseTest, EveryMethodAnswersOnAShapelessObjectAndBadSlotsFail)
{
   run("new ShapeBase(S) { dataBlock = Box; position = \"1 2 3\"; };");
   const MethodCase cases[] = {
      {"S.isHidden()", "0"},
      {"S.playAudio(0, Nothing)", "0"},
      {"S.stopAudio(4)", "0"},
      {"S.stopAudio(0)", "1"},
      {"S.playThread(0, \"open\")", "0"},
      {"S.playThread(0)", "0"},
      {"S.playThread(4)", "0"},
      {"S.setThreadDir(0, false)", "0"},
      {"S.stopThread(0)", "0"},
      {"S.pauseThread(0)", "0"},
      {"S.getSequenceCount()", "0"},
      {"S.getSequenceName(0)", ""},
      {"S.getSequenceNumber(\"open\")", "-1"},
      {"S.isMounted()", "0"},
      {"S.getObjectMount()", "0"},
      {"S.getMountedObjectCount()", "0"},
      {"S.getMountedObject(0)", "0"},
      {"S.getMountedObjectNode(0)", "-1"},
      {"S.getMountNodeObject(0)", "0"},
      {"S.getSlotTransform(0)", "1 2 3 1 0 0 0"},
      {"S.getSlotTransform(4)", "0 0 0 1 0 0 0"},
      {"S.getAIRepairPoint()", "0 0 0"},
      {"S.getVelocity()", "0 0 0"},
      {"S.setVelocity(\"1 0 0\")", "1"},
      {"S.applyImpulse(\"0 0 0\", \"1 0 0\")", "1"},
      {"S.getEyeVector()", "0 1 0"},
      {"S.getEyePoint()", "1 2 3"},
      {"S.getNodeTransform(\"mount0\")", "1 2 3 1 0 0 0"},
      {"S.getDamagePercent()", "0"},
      {"S.getControllingClient()", "0"},
      {"S.getControllingObject()", "0"},
      {"S.canCloak()", "1"},
      {"S.isCloaked()", "0"},
      {"S.getDamageFlash()", "0"},
      {"S.getWhiteOut()", "0"},
      {"S.getCameraFov()", "90"},
      {"S.getShapeName()", ""},
      {"S.getSkinName()", ""},
   };
   for (const MethodCase& c : cases)
      EXPECT_EQ(eval(c.call), c.result) << c.call;

   run("S.setCloaked(true); S.setDamageFlash(0.9); S.setWhiteOut(2); S.setCameraFov(500);"
       "S.setHidden(true); S.setDamageVector(\"0 0 0\");");
   EXPECT_EQ(eval("S.isCloaked() SPC S.getDamageFlash() SPC S.getWhiteOut() SPC S.getCameraFov() SPC S.isHidden()"),
             "1 0.9 1.5 120 1");
   // The flash fades by $SB::DFDec each tick.
   tick(1);
   EXPECT_EQ(eval("S.getDamageFlash()"), "0.893");
}

// ---- The datablock ---------------------------------------------------------------------------------------------

TEST_F(ShapeBaseTest, TheDatablocksFloatsCostOneBitAtTheirDefaultsAndTheDefaultFovIsClamped)
{
   run("datablock ShapeBaseData(Plain) { category = \"tests\"; };"
       "datablock ShapeBaseData(Heavy) { mass = 5; cameraDefaultFov = 150; };"
       "datablock StaticShapeData(Rock) { dynamicType = 7; noIndividualDamage = true; };");
   U8 plainBytes[256] = {};
   U8 heavyBytes[256] = {};
   BitStream plain(plainBytes, sizeof(plainBytes));
   BitStream heavy(heavyBytes, sizeof(heavyBytes));
   ShapeBaseData* plainData = dynamic_cast<ShapeBaseData*>(Sim::findObject("Plain"));
   ShapeBaseData* heavyData = dynamic_cast<ShapeBaseData*>(Sim::findObject("Heavy"));
   ASSERT_TRUE(plainData && heavyData);
   plainData->packData(&plain);
   heavyData->packData(&heavy);
   // Mass 5 costs 32 more bits, and so does the default field of view, clamped to 120 in place.
   EXPECT_EQ(heavy.getBitPosition() - plain.getBitPosition(), 64);
   EXPECT_EQ(heavyData->cameraDefaultFov, 120.0f);

   ShapeBaseData copy;
   BitStream in(heavyBytes, sizeof(heavyBytes));
   copy.unpackData(&in);
   EXPECT_EQ(in.getBitPosition(), heavy.getBitPosition());
   EXPECT_EQ(copy.mass, 5.0f);
   EXPECT_EQ(copy.cameraDefaultFov, 120.0f);
   EXPECT_EQ(copy.cameraMinDist, 0.2f);
   EXPECT_TRUE(copy.renderWhenDestroyed);

   // A static shape's datablock starts from its own shadow defaults and sends its two fields.
   StaticShapeData* rock = dynamic_cast<StaticShapeData*>(Sim::findObject("Rock"));
   ASSERT_NE(rock, nullptr);
   EXPECT_TRUE(rock->shadowEnable);
   EXPECT_EQ(rock->shadowFactor2, 0.2f);
   U8 rockBytes[256] = {};
   BitStream rockOut(rockBytes, sizeof(rockBytes));
   rock->packData(&rockOut);
   StaticShapeData rockCopy;
   BitStream rockIn(rockBytes, sizeof(rockBytes));
   rockCopy.unpackData(&rockIn);
   EXPECT_EQ(rockCopy.dynamicType, 7);
   EXPECT_TRUE(rockCopy.noIndividualDamage);
}

TEST_F(ShapeBaseTest, PreloadFindsMountPointsDetailsAndReportsMissingShapes)
{
   copyShape("mounts.dts");
   copyShape("boxbig.dts");
   copyShape("box_v24.dts");
   char error[256] = "";
   // Declared datablocks preload at once; one that fails is refused with the error.
   run("datablock ShapeBaseData(Bad) { shapeFile = \"" + at("missing.dts") + "\"; };");
   EXPECT_EQ(Sim::findObject("Bad"), nullptr);
   EXPECT_TRUE(errorMentions("preload failed for Bad: ShapeBaseData: Couldn't load shape \"" + at("missing.dts") +
                             "\""));

   run("datablock ShapeBaseData(Mounts) { shapeFile = \"" + at("mounts.dts") + "\"; computeCRC = true; };");
   ShapeBaseData* mounts = dynamic_cast<ShapeBaseData*>(Sim::findObject("Mounts"));
   ASSERT_NE(mounts, nullptr);
   EXPECT_TRUE(printed("Validation required for shape: " + at("mounts.dts")));
   const TSShape* shape = mounts->getShape();
   ASSERT_NE(shape, nullptr);
   EXPECT_EQ(mounts->mountPointNode[3], shape->findNodeByName("mount3"));
   EXPECT_EQ(mounts->mountPointNode[31], shape->findNodeByName("AIRepairNode"));
   EXPECT_EQ(mounts->eyeNode, -1);
   run("new ShapeBase(M) { dataBlock = Mounts; position = \"10 0 0\"; };");
   EXPECT_EQ(eval("M.getSlotTransform(2)"), "12 0 1 1 0 0 0");
   EXPECT_EQ(eval("M.getAIRepairPoint()"), "10 0 2");

   run("datablock ShapeBaseData(Big) { shapeFile = \"" + at("boxbig.dts") + "\"; };"
       "datablock ShapeBaseData(QuietBig) { shapeFile = \"" + at("boxbig.dts") + "\"; silentBBoxValidation = 1; };");
   ShapeBaseData* big = dynamic_cast<ShapeBaseData*>(Sim::findObject("Big"));
   ShapeBaseData* quiet = dynamic_cast<ShapeBaseData*>(Sim::findObject("QuietBig"));
   ASSERT_TRUE(big && quiet);
   const std::string warning =
      "Warning: shape " + at("boxbig.dts") + " collision detail 0 (Collision-1) bounds exceed that of shape.";
   EXPECT_EQ(countPrinted(warning), 1u);
   // Preloaded again (a client's copy), it warns again; the silent one never does.
   EXPECT_TRUE(big->preload(false, error)) << error;
   EXPECT_TRUE(quiet->preload(false, error)) << error;
   EXPECT_EQ(countPrinted(warning), 2u);
   ASSERT_EQ(quiet->collisionBounds.size(), 1u);
   EXPECT_EQ(quiet->collisionBounds[0].max.x, quiet->getShape()->bounds.max.x);
   ASSERT_EQ(quiet->LOSDetails.size(), 1u);
   EXPECT_EQ(quiet->LOSDetails[0], 1); // no "LOS-10": the collision detail itself

   run("datablock ShapeBaseData(Versioned) { shapeFile = \"" + at("box_v24.dts") + "\"; };");
   ShapeBaseData* versioned = dynamic_cast<ShapeBaseData*>(Sim::findObject("Versioned"));
   ASSERT_NE(versioned, nullptr);
   run("new ShapeBase(V) { dataBlock = Versioned; };");
   EXPECT_EQ(eval("V.getNodeTransform(\"mount0\")"), "1 2 3 1 0 0 0");
   EXPECT_EQ(eval("V.getSequenceNumber(\"SPIN\") == V.getSequenceNumber(\"spin\")"), "1");
}

// A missing texture leaves a shape drawn without it, except in the strict pass after files came
// from the server: then the datablock fails, with no error text of its own (the connection
// reports the files it still lacks).
TEST_F(ShapeBaseTest, TexturesThatFailToLoadFailThePreloadOnlyInTheStrictPassAfterADownload)
{
   copyShape("parts.dts"); // drawn in "parts.png", which is not there
   run("datablock ShapeBaseData(Untextured) { shapeFile = \"" + at("parts.dts") + "\"; };"
       "datablock ShapeBaseData(Crumbles) { debrisShapeName = \"" + at("parts.dts") + "\"; };");
   for (const char* name : {"Untextured", "Crumbles"})
   {
      SCOPED_TRACE(name);
      ShapeBaseData* data = dynamic_cast<ShapeBaseData*>(Sim::findObject(name));
      ASSERT_NE(data, nullptr);
      char error[256] = "";
      EXPECT_TRUE(data->preload(false, error)) << error;
      SimDataBlock::setLoadingAfterDownload(true);
      data->debrisShape.purge(); // a client's copy has not loaded its debris shape yet
      const bool strict = data->preload(false, error);
      SimDataBlock::setLoadingAfterDownload(false);
      EXPECT_FALSE(strict);
      EXPECT_STREQ(error, "");
   }

   // Once the texture is there the strict pass succeeds.
   std::filesystem::copy_file(std::string(VELMAR_SHAPE_TEXTURES) + "/red.png", at("parts.png"));
   ResourceManager->registerExtension(".png", constructBitmapPNG);
   ResourceManager->setModPathsFromText(mScratch.c_str());
   TextureManager::create();
   ShapeBaseData* data = dynamic_cast<ShapeBaseData*>(Sim::findObject("Untextured"));
   char error[256] = "";
   SimDataBlock::setLoadingAfterDownload(true);
   const bool strict = data->preload(false, error);
   SimDataBlock::setLoadingAfterDownload(false);
   EXPECT_TRUE(strict) << error;
   run("Untextured.delete(); Crumbles.delete();");
   TextureManager::destroy();
}

// A client that learns of the Destroyed state blows the object up: the debris shape breaks into
// its parts, one debris piece each, thrown from the object's centre within 50 degrees of the
// damage's direction; the pieces share the broken instance, which goes with the last of them.
TEST_F(ShapeBaseTest, ABlownUpShapeBreaksItsDebrisShapeIntoAPieceForEveryPart)
{
   copyShape("parts.dts");
   run("datablock StaticShapeData(Breakable) { debrisShapeName = \"" + at("parts.dts") + "\"; };"
       "new StaticShape(B) { dataBlock = Breakable; position = \"10 20 30\"; }; B.setScopeAlways();");
   ShapeBaseData* data = dynamic_cast<ShapeBaseData*>(Sim::findObject("Breakable"));
   ASSERT_NE(data, nullptr);
   // The client's preload loads the debris shape (the local client shares the datablock).
   char error[256] = "";
   ASSERT_TRUE(data->preload(false, error)) << error;
   ASSERT_FALSE(data->debrisShape.isNull());
   EXPECT_EQ(data->debris, nullptr);
   connectLocally();
   exchange(3);
   ShapeBase* ghost = ghostOf<ShapeBase>(dynamic_cast<ShapeBase*>(Sim::findObject("B")));
   ASSERT_NE(ghost, nullptr);

   const Point3F toward = Point3F(1, 0, 0);
   run("B.setDamageVector(\"1 0 0\"); B.setDamageState(Destroyed);");
   exchange(1);
   ASSERT_EQ(ghost->getDamageState(), ShapeBase::Destroyed);

   struct Found
   {
      std::vector<Debris*> pieces;
   } found;
   const auto collect = [&] {
      found.pieces.clear();
      gClientContainer.findObjectsInBox(Box3F(Point3F(-1e6f, -1e6f, -1e6f), Point3F(1e6f, 1e6f, 1e6f)), DebrisObjectType,
                                   [](SceneObject* object, void* key) {
                                      static_cast<Found*>(key)->pieces.push_back(dynamic_cast<Debris*>(object));
                                   },
                                   &found);
   };
   collect();
   ASSERT_EQ(found.pieces.size(), 4u) << "one piece for each of the shape's four objects";
   ASSERT_NE(found.pieces[0]->getPartInstance(), nullptr);
   TSShapeInstance* broken = found.pieces[0]->getPartInstance()->getSourceShapeInstance();
   EXPECT_EQ(broken->getDebrisRefCount(), 4);
   U32 objects = 0;
   for (Debris* piece : found.pieces)
   {
      ASSERT_NE(piece, nullptr);
      ASSERT_NE(piece->getPartInstance(), nullptr);
      EXPECT_EQ(piece->getPartInstance()->getSourceShapeInstance(), broken);
      objects += piece->getPartInstance()->getObjectCount();
      EXPECT_EQ(piece->getPosition(), Point3F(10, 20, 30));
      const Point3F velocity = piece->getVelocity();
      EXPECT_NEAR(velocity.len(), 1.0f, 1e-5f);
      EXPECT_GE(mDot(velocity, toward), std::cos(mDegToRad(50.0f)) - 1e-5f);
      EXPECT_EQ(piece->getDataBlock(), static_cast<GameBaseData*>(data->debris));
   }
   EXPECT_EQ(objects, 4u);
   // A datablock without debris of its own gets a default one, kept for the next break.
   EXPECT_NE(data->debris, nullptr);
   EXPECT_EQ(ghost->getDamageDir(), Point3F(0, 0, 1));

   // The pieces end with their lifetime (3 s by default: used up in the 94th frame, deleted in
   // the next tick); the last takes the broken instance with it.
   for (U32 frame = 0; frame < 94; frame++)
      gClientProcessList.advanceClientTime(ProcessList::TickMs);
   collect();
   EXPECT_EQ(found.pieces.size(), 4u);
   EXPECT_EQ(broken->getDebrisRefCount(), 4);
   gClientProcessList.advanceClientTime(ProcessList::TickMs);
   collect();
   EXPECT_TRUE(found.pieces.empty());
}

// ---- The ghost update --------------------------------------------------------------------------------------------

TEST_F(ShapeBaseTest, AFreshObjectsUpdateHasItsFixedSizeAndDamageArrivesInSixBits)
{
   run("datablock ShapeBaseData(Two) { maxDamage = 2; };"
       "$g = new ShapeBase(G) { dataBlock = Two; }; G.setScopeAlways();");
   connectLocally();
   ShapeBase* shape = dynamic_cast<ShapeBase*>(Sim::findObject("G"));
   ASSERT_NE(shape, nullptr);
   U8 bytes[512] = {};
   BitStream whole(bytes, sizeof(bytes));
   shape->packUpdate(mServer, 0xFFFFFFFF, &whole);
   U8 baseBytes[512] = {};
   BitStream base(baseBytes, sizeof(baseBytes));
   shape->GameBase::packUpdate(mServer, 0xFFFFFFFF, &base);
   // Group flag 1; damage 1 + 6 + 2 + 17 (a normal vector is two angles, of 9 and 8 bits);
   // threads, sounds and images 1 each; the other group 1: cloak 1 + 3 + 1, name 1 + 1, energy
   // 1 + 17 + 5, invincibility 1 + 64, skin 1 + 1; the mount 1.
   EXPECT_EQ(whole.getBitPosition() - base.getBitPosition(), 129);

   run("G.setDamageLevel(0.5);");
   exchange(3);
   ShapeBase* ghost = ghostOf<ShapeBase>(shape);
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(ghost->getDamageLevel(), 15.0f / 63.0f * 2.0f);
   EXPECT_EQ(ghost->getDamageState(), ShapeBase::Enabled);

   run("G.setDamageState(Destroyed); G.setShapeName(\"Alpha\"); G.setCloaked(true);");
   exchange(3);
   EXPECT_EQ(ghost->getDamageState(), ShapeBase::Destroyed);
   EXPECT_STREQ(ghost->getShapeName(), "Alpha");
   EXPECT_TRUE(ghost->getCloakedState());

   // A mount without a ghost keeps the mount dirty; once ghosted, the client mounts too.
   run("new ShapeBase(Holder) { dataBlock = Box; }; Holder.mountObject(G, 3);");
   U8 mountBytes[512] = {};
   BitStream mountOut(mountBytes, sizeof(mountBytes));
   EXPECT_NE(shape->packUpdate(mServer, ShapeBase::MountedMask, &mountOut) & ShapeBase::MountedMask, 0u);
   run("Holder.setScopeAlways();");
   exchange(4);
   ShapeBase* holderGhost = ghostOf<ShapeBase>(dynamic_cast<ShapeBase*>(Sim::findObject("Holder")));
   ASSERT_NE(holderGhost, nullptr);
   EXPECT_EQ(ghost->getObjectMount(), holderGhost);
   EXPECT_EQ(ghost->getMountNode(), 3);
   run("G.unmount();");
   exchange(3);
   EXPECT_FALSE(ghost->isMounted());
}

TEST_F(ShapeBaseTest, AFadeTravelsOnlyInTheTickItsDelayPasses)
{
   run("new ShapeBase(Fd) { dataBlock = Box; };");
   ShapeBase* shape = dynamic_cast<ShapeBase*>(Sim::findObject("Fd"));
   ASSERT_NE(shape, nullptr);
   run("Fd.startFade(1000, 2000, true);");
   NetObject::collectDirtyMasks();
   S32 sentAt = -1;
   S32 marks = 0;
   for (S32 i = 1; i <= 100; i++)
   {
      tick(1);
      if (shape->isFading() == false && sentAt < 0)
         break;
      // The mask goes dirty again only in the tick in which the delay passes.
      if (shape->getDirtyMask() & ShapeBase::CloakMask)
      {
         marks++;
         sentAt = i;
      }
      shape->clearMaskBits(0xFFFFFFFF);
   }
   EXPECT_EQ(marks, 1);
   EXPECT_EQ(sentAt, 63); // 63 x 0.032 s is the first elapsed time past 2 s
   EXPECT_FALSE(shape->isFading());
   EXPECT_EQ(shape->getFadeVal(), 0.0f);
}

// The server sends the shimmer's time and speed once, with its mask bit; the client pulses the
// effect up by the speed each frame to 0.3 of its level (plus 0.05) and back down to 0.05, the
// level shrinking with the time left at each new pulse, and stops when the time is out.
TEST_F(ShapeBaseTest, TheInvincibilityShimmerTravelsOnceAndPulsesLowerAsItsTimeRunsOut)
{
   run("datablock StaticShapeData(Shimmering) { category = \"tests\"; };"
       "new StaticShape(S) { dataBlock = Shimmering; }; S.setScopeAlways();");
   connectLocally();
   exchange(3);
   ShapeBase* ghost = ghostOf<ShapeBase>(dynamic_cast<ShapeBase*>(Sim::findObject("S")));
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(ghost->getInvincibleEffect(), 0.0f);
   run("S.setInvincibleMode(2, 0.125);");
   exchange(1);

   // From the float32 arithmetic of the rule, frames of 0.125 s.
   const F32 expected[] = {0.125f, 0.25f, 0.375f, 0.25f, 0.125f, 0.0f, 0.125f, 0.25f, 0.125f,
                           0.0f,   0.125f, 0.25f, 0.125f, 0.0f, 0.125f, 0.0f, 0.0f,  0.0f};
   for (U32 frame = 0; frame < sizeof(expected) / sizeof(expected[0]); frame++)
   {
      ghost->advanceTime(0.125f);
      EXPECT_EQ(ghost->getInvincibleEffect(), expected[frame]) << "frame " << frame;
      if (frame == 3)
      {
         // An update without the shimmer's bit leaves it going.
         run("S.setDamageLevel(0.5);");
         exchange(1);
      }
   }
}

TEST_F(ShapeBaseTest, AOneShotSoundStopsCountingAfterHalfASecondAndALoopDoesNot)
{
   run("datablock AudioDescription(Once) { is3D = false; };"
       "datablock AudioDescription(Loop) { isLooping = true; is3D = false; };"
       "datablock AudioProfile(Shot) { filename = \"shot.wav\"; description = Once; };"
       "datablock AudioProfile(Hum) { filename = \"hum.wav\"; description = Loop; };"
       "new ShapeBase(Snd) { dataBlock = Box; };");
   ShapeBase* shape = dynamic_cast<ShapeBase*>(Sim::findObject("Snd"));
   ASSERT_NE(shape, nullptr);
   EXPECT_EQ(eval("Snd.playAudio(0, Shot) SPC Snd.playAudio(1, Hum) SPC Snd.playAudio(4, Hum)"), "1 1 0");
   tick(15);
   EXPECT_TRUE(shape->getSound(0).play);
   tick(2);
   EXPECT_FALSE(shape->getSound(0).play);
   EXPECT_EQ(shape->getDirtyMask() & (ShapeBase::SoundMaskN << 0), 0u);
   EXPECT_TRUE(shape->getSound(1).play);
}

TEST_F(ShapeBaseTest, HostileUpdatesAreRefused)
{
   run("new ShapeBase(H) { dataBlock = Box; }; H.setScopeAlways();");
   connectLocally();
   exchange(3);
   ShapeBase* ghost = ghostOf<ShapeBase>(dynamic_cast<ShapeBase*>(Sim::findObject("H")));
   ASSERT_NE(ghost, nullptr);
   struct Hostile
   {
      const char* name;
      void (*write)(BitStream&);
   };
   const Hostile cases[] = {
      {"damage state 3",
       [](BitStream& s) {
          s.writeFlag(true);
          s.writeFlag(true);
          s.writeFloat(0.5f, 6);
          s.writeInt(3, 2);
          s.writeNormalVector(Point3F(0, 0, 1), 8);
       }},
      {"a thread past the shape's sequences",
       [](BitStream& s) {
          s.writeFlag(true);
          s.writeFlag(false);
          s.writeFlag(true);
          s.writeFlag(true);
          s.writeInt(5, 6);
          s.writeInt(0, 2);
          s.writeFlag(true);
          s.writeFlag(false);
       }},
      {"a mount that is no ghost",
       [](BitStream& s) {
          s.writeFlag(true);
          for (int i = 0; i < 5; i++)
             s.writeFlag(false);
          s.writeFlag(true);
          s.writeFlag(true);
          s.writeInt(4000, 12);
          s.writeInt(0, 5);
       }},
   };
   for (const Hostile& c : cases)
   {
      U8 bytes[256] = {};
      BitStream out(bytes, sizeof(bytes));
      out.writeFlag(false); // GameBase: no scale,
      out.writeFlag(false); // no datablock,
      out.writeFlag(false); // no scope id
      c.write(out);
      NetConnection::clearLastError();
      BitStream in(bytes, sizeof(bytes));
      ghost->unpackUpdate(mClient, &in);
      EXPECT_STRNE(NetConnection::getLastError(), "") << c.name;
      EXPECT_EQ(ghost->getDamageState(), ShapeBase::Enabled) << c.name;
   }
   NetConnection::clearLastError();
}

// ---- Static and scope-always shapes ----------------------------------------------------------------------------

TEST_F(ShapeBaseTest, StaticShapesJoinTheSceneWithTheirBitsAndFollowTheirServerTransform)
{
   run("datablock StaticShapeData(Floor) { dynamicType = 134234112; };"
       "new StaticShape(Slab) { dataBlock = Floor; position = \"4 5 6\"; }; Slab.setScopeAlways();"
       "new ScopeAlwaysShape(Always) { dataBlock = Floor; };");
   connectLocally();
   StaticShape* slab = dynamic_cast<StaticShape*>(Sim::findObject("Slab"));
   ASSERT_NE(slab, nullptr);
   EXPECT_EQ(slab->getType() & (StaticShapeObjectType | StaticObjectType),
             StaticShapeObjectType | StaticObjectType);
   // Only the low 24 bits of dynamicType join the mask.
   EXPECT_EQ(slab->getType() & 0x8000000u, 0u);
   EXPECT_NE(slab->getType() & (134234112u & 0xFFFFFFu), 0u);
   ScopeAlwaysShape* always = dynamic_cast<ScopeAlwaysShape*>(Sim::findObject("Always"));
   ASSERT_NE(always, nullptr);
   EXPECT_TRUE(always->isScopeAlways());
   EXPECT_NE(always->getType() & ScopeAlwaysObjectType, 0u);

   run("Slab.setPoweredState(true);");
   EXPECT_EQ(eval("Slab.getPoweredState()"), "1");
   exchange(4);
   StaticShape* ghost = ghostOf<StaticShape>(slab);
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(ghost->getPosition(), Point3F(4, 5, 6));
   EXPECT_TRUE(ghost->isPowered());
   EXPECT_NE(ghostOf<ScopeAlwaysShape>(always), nullptr);

   run("Slab.setTransform(\"1 1 1 0 0 1 0\");");
   exchange(3);
   EXPECT_EQ(ghost->getPosition(), Point3F(1, 1, 1));

   // Mounted, a static shape follows its mount's node each tick; its script "onUnmount" never runs.
   run("new ShapeBase(Carrier) { dataBlock = Box; position = \"9 0 0\"; }; Carrier.mountObject(Slab, 0);");
   tick(1);
   EXPECT_EQ(eval("Slab.getPosition()"), "9 0 0");
   EXPECT_EQ(run("Slab.unmount();"), "");
}

// ---- Collisions and the control object's packet data ---------------------------------------------------

namespace
{
/// Records the collisions it is told of, as the effects kit's listener does.
struct CollisionRecorder : ShapeBase::CollisionEventCallback
{
   void collisionNotify(ShapeBase*, SceneObject*, const Point3F&) override { Con::printf("notified"); }
};
} // namespace

TEST_F(ShapeBaseTest, ObjectsCollidingEveryTickHearOfItOncePerQuarterSecondEach)
{
   run("function ShapeBaseData::onCollision(%db, %obj, %other, %vec, %len) { echo(\"hit\" SPC %obj.getName() SPC "
       "%other.getName() SPC %vec SPC %len); }"
       "new ShapeBase(Ca) { dataBlock = Box; }; new ShapeBase(Cb) { dataBlock = Box; };");
   ShapeBase* a = dynamic_cast<ShapeBase*>(Sim::findObject("Ca"));
   ShapeBase* b = dynamic_cast<ShapeBase*>(Sim::findObject("Cb"));
   ASSERT_TRUE(a && b);
   CollisionRecorder recorder;
   a->registerCollisionCallback(&recorder);
   a->registerCollisionCallback(&recorder);
   std::string out;
   for (int i = 0; i < 16; i++)
   {
      tick(1);
      sOut.clear();
      a->queueCollision(b, Point3F(3, 4, 0));
      a->notifyCollision();
      out += sOut;
   }
   // Every 8 ticks (256 ms), each side once.
   EXPECT_EQ(out, "hit Ca Cb 3 4 0 5\nhit Cb Ca 3 4 0 5\nhit Ca Cb 3 4 0 5\nhit Cb Ca 3 4 0 5\n");
   EXPECT_EQ(countPrinted("notified"), 2u);
   a->unregisterCollisionCallback(&recorder);

   // A callback that deletes the other object ends the pair's notice there.
   run("function ShapeBaseData::onCollision(%db, %obj, %other, %vec, %len) { %other.delete(); }");
   tick(9);
   a->queueCollision(b, Point3F(0, 0, 1));
   a->notifyCollision();
   EXPECT_EQ(eval("isObject(Cb) SPC isObject(Ca)"), "0 1");
}

TEST_F(ShapeBaseTest, TheControlObjectsPacketDataCarriesEnergyAndFovUnderItsChecksum)
{
   run("new ShapeBase(P) { dataBlock = Box2; }; P.setEnergyLevel(40); P.setCameraFov(70);");
   ShapeBase* shape = dynamic_cast<ShapeBase*>(Sim::findObject("P"));
   ASSERT_NE(shape, nullptr);
   U8 bytes[64] = {};
   BitStream out(bytes, sizeof(bytes));
   shape->writePacketData(nullptr, &out);
   EXPECT_EQ(out.getBitPosition(), 64);
   const U32 before = shape->getPacketDataChecksum(nullptr);
   EXPECT_EQ(shape->getPacketDataChecksum(nullptr), before);

   run("new ShapeBase(Q) { dataBlock = Box2; };");
   ShapeBase* copy = dynamic_cast<ShapeBase*>(Sim::findObject("Q"));
   ASSERT_NE(copy, nullptr);
   BitStream in(bytes, sizeof(bytes));
   copy->readPacketData(nullptr, &in);
   EXPECT_EQ(copy->getEnergyLevel(), 40.0f);
   EXPECT_EQ(copy->getCameraFov(), 70.0f);
   EXPECT_EQ(copy->getPacketDataChecksum(nullptr), before);
   run("Q.setEnergyLevel(41);");
   EXPECT_NE(copy->getPacketDataChecksum(nullptr), before);
}

TEST_F(ShapeBaseTest, AnUpdateKeepsItsBitsOnTheWire)
{
   // Every group of the update filled: damage, name, skin, cloak and fade, invincibility,
   // energy and two mounted images, written through the connection and without one. The bits
   // are the ones peers of this version read; an update that writes them differently breaks
   // every client.
   run("datablock ShapeBaseData(Two) { maxDamage = 2; maxEnergy = 50; };");
   run("$g = new ShapeBase(G) { dataBlock = Two; }; G.setScopeAlways();");
   run("G.setDamageLevel(0.7); G.setShapeName(\"Al\"); G.setSkinName(\"red\"); G.setCloaked(true);");
   run("G.setInvincibleMode(2, 0.5); G.setEnergyLevel(20);");
   copyShape("gun.dts");
   run("datablock ShapeBaseImageData(Plain) { shapeFile = \"" + at("gun.dts") + "\"; };"
       "G.mountImage(Plain, 1); G.mountImage(Plain, 3); G.setImageAmmo(1, true); G.setImageTrigger(3, true);"
       "G.startFade(100, 0, true);");
   ASSERT_EQ(eval("G.getMountedImage(1) == Plain.getId() && G.getImageAmmo(1)"), "1");
   connectLocally();
   ShapeBase* shape = dynamic_cast<ShapeBase*>(Sim::findObject("G"));
   ASSERT_NE(shape, nullptr);
   struct Case
   {
      U32 mask;
      bool throughConnection;
      S32 bits;
      const char* bytes;
   };
   const Case cases[] = {
      {0xFFFFFFFFu, false, 326, "0100007f0000007f0000007f0a80b6f8f74f0f00063c0050b89b99997bfaef9f05000000020000f809"}, // the first update
      {0xFFFFFFFFu, true, 372, "0100007f0000007f0000007f0a80b6f8f74f0f00063c0050b89b99997b56a073fcf7cf02000000010000fcec807d00"},
      {~U32(GameBase::InitialUpdateMask), false, 357, "0100007f0000007f0000007f0a80b6f8f71f560dc0038041001e0028ee6666e69efefb67010000800000007e0a"}, // every later bit
      {~U32(GameBase::InitialUpdateMask), true, 403, "0100007f0000007f0000007f0a80b6f8f71f560dc0038041001e0028ee6666e69e15e81cfffdb3000000400000003f3b601f02"},
      {U32(ShapeBase::ImageMask | ShapeBase::DamageMask), false, 105, "d8e2df3f03f00060108007000a00"}, // images and damage
      {U32(ShapeBase::SoundMask | ShapeBase::ThreadMask | ShapeBase::CloakMask), false, 63, "28ac72373333f700"}, // threads, sounds and the cloak
   };
   for (const Case& c : cases)
   {
      U8 bytes[512] = {};
      BitStream out(bytes, sizeof(bytes));
      EXPECT_EQ(shape->packUpdate(c.throughConnection ? mServer : nullptr, c.mask, &out), 0u);
      std::string hex;
      for (S32 i = 0; i < (out.getBitPosition() + 7) / 8; i++)
      {
         char digits[3];
         std::snprintf(digits, sizeof(digits), "%02x", bytes[i]);
         hex += digits;
      }
      EXPECT_EQ(out.getBitPosition(), c.bits) << std::hex << c.mask << " " << c.throughConnection;
      EXPECT_EQ(hex, c.bytes) << std::hex << c.mask << " " << c.throughConnection;
   }
}
