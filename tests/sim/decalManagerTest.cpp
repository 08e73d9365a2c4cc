// The decal managers without a window: where a decal's corners lie (lifted off the surface,
// sized by the datablock, the side axis of steep and flat surfaces, turned by an up direction),
// the room a full manager makes, the fade over the last quarter of a life and the ageing once
// per scene drawing, the pool of records, the order of the batches, the datablock's checks and
// its going, and the effect decals' owners and smear.
#include "../console/simTestFixture.h"
#include "../printedLines.h"
#include "core/bitStream.h"
#include "platform/platform.h"
#include "sceneGraph/sceneState.h"
#include "sim/decalManager.h"
#include "sim/fxDecalManager.h"
#include <cmath>
#include <memory>

namespace
{
// Shared set-up for the decal tests: a running script console with two datablocks, Scorch living
// 4000 ms and Brief living 100 ms. The tests make their own managers and move the clock by hand
// with Platform::advanceTime, so ages are exact to the millisecond.
class DecalManagerTest : public SimTest, protected PrintedLines
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      start();
      // Scorch is declared before Brief so that it gets the lower id; the sorting test asserts
      // this and builds on it.
      run("datablock DecalData(Scorch) { sizeX = 2; sizeY = 1; LifeSpan = 4000; textureName = \"scorch\"; };"
          "datablock DecalData(Brief) { sizeX = 1; sizeY = 1; LifeSpan = 100; textureName = \"brief\"; };");
      Sim::findObject("Scorch", mScorch);
      Sim::findObject("Brief", mBrief);
   }
   void TearDown() override
   {
      // These limits and switches are changed by individual tests, so they are put back while the
      // console still runs, that is, before stop().
      run("$pref::Decal::maxNumDecals = 256; $pref::fxDecal::maxNumDecals = 256; $pref::fxDecalsOn = true;"
          "$pref::decalsOn = true; $pref::Decal::decalTimeout = 5000;");
      stop();
      SimTest::TearDown();
   }

   /// A scene drawing of its own for the submission.
   static std::unique_ptr<SceneState> drawing()
   {
      // Building a state does not by itself make a new drawing for the managers: the ageing test
      // keeps one state throughout and changes only the key passed along with it.
      return std::make_unique<SceneState>(nullptr, 1, -0.1, 0.1, -0.1, 0.1, 0.1, 500.0, RectI(0, 0, 64, 64),
                                          Point3F(0, 0, 10), MatrixF(true), 250.0f, 500.0f, ColorF(0, 0, 0, 1), 0,
                                          nullptr, TextureHandle(), 1.0f);
   }

   DecalData* mScorch = nullptr;
   DecalData* mBrief = nullptr;
};

// In the three-argument addDecal the second argument is the surface normal. In the longer forms
// the normal comes third and the second argument is the direction that turns the decal, so those
// calls pass (0, 1, 0) and then Up. Passing Up for both would lay nothing.
const Point3F Up(0, 0, 1);
const Point3F Unit(1, 1, 1);

/// Where the decal's centre lies along x.
F32 centreX(const DecalRecord* decal)
{
   // Corners 0 and 2 lie diagonally opposite, so their mean is the centre. With the normal Up the
   // lift changes only z, and x stays what the test passed in. The tests use it to tell decals
   // apart.
   return (decal->corners[0].x + decal->corners[2].x) * 0.5f;
}
} // namespace

TEST_F(DecalManagerTest, ADecalLiesOnItsSurfaceLiftedAlongTheNormal)
{
   DecalManager decals;
   EXPECT_TRUE(decals.getType() & DecalManagerObjectType);
   // A wall facing +x: the side axis is normal x (0, 0, 1) = (0, -1, 0), the second axis up.
   decals.addDecal(Point3F(5, 0, 0), Point3F(1, 0, 0), mScorch);
   ASSERT_EQ(decals.getDecals().size(), 1u);
   const DecalRecord* wall = decals.getDecals()[0];
   EXPECT_EQ(wall->dataBlock, mScorch);
   // The sizes reach from the centre to each side: sizeX 2 and sizeY 1 give a decal 4 wide and 2
   // high. Corner 0 is the centre plus both axes, y = -1 * 2 = -2 and z = 1; x is 5 plus the
   // default offset of 0.016.
   EXPECT_EQ(wall->corners[0], Point3F(5.016f, -2, 1));
   EXPECT_EQ(wall->corners[2], Point3F(5.016f, 2, -1));

   // A normal steeper than 0.9 takes (0, 1, 0) for its side axis; exactly 0.9 does not.
   decals.addDecal(Point3F(0, 0, 0), Point3F(0.1f, 0, 0.91f), mScorch);
   decals.addDecal(Point3F(0, 0, 0), Point3F(0.1f, 0, 0.9f), mScorch);
   // The edge from corner 3 to corner 0 runs along the side axis. (0.1, 0, 0.91) x (0, 1, 0) has
   // no y part, while (0.1, 0, 0.9) x (0, 0, 1) has no x part, so a zero component tells which
   // axis was used. The switch is needed because a normal of (0, 0, 1) crossed with itself is zero
   // and would give no side axis.
   const Point3F steep = decals.getDecals()[1]->corners[0] - decals.getDecals()[1]->corners[3];
   const Point3F shallow = decals.getDecals()[2]->corners[0] - decals.getDecals()[2]->corners[3];
   EXPECT_EQ(steep.y, 0.0f);
   EXPECT_EQ(shallow.x, 0.0f);
}

TEST_F(DecalManagerTest, AFullManagerDropsTheDecalNearestToExpiryAnExpiredOneFirst)
{
   DecalManager decals;
   // The manager already exists when the limit changes, so the test also needs the limit to be
   // read when a decal is added, not kept from construction.
   run("$pref::Decal::maxNumDecals = 3;");
   decals.addDecal(Point3F(0, 0, 0), Up, mScorch);
   decals.addDecal(Point3F(1, 0, 0), Up, mBrief);
   decals.addDecal(Point3F(2, 0, 0), Up, mBrief);
   // At 500 ms the brief decals are 400 ms past their life and Scorch has 3500 ms left. Nothing
   // has called ageDecals, so all three still fill the list and the next addDecal has to make room
   // itself.
   Platform::advanceTime(500); // both brief ones expired, none aged out: the first counts as soonest
   decals.addDecal(Point3F(3, 0, 0), Up, mScorch);
   ASSERT_EQ(decals.getDecals().size(), 3u);
   // The last decal took the dropped one's place; the new one is at the end.
   EXPECT_EQ(centreX(decals.getDecals()[0]), 0.0f);
   EXPECT_EQ(centreX(decals.getDecals()[1]), 2.0f);
   EXPECT_EQ(decals.getDecals()[1]->dataBlock, mBrief);
   EXPECT_EQ(centreX(decals.getDecals()[2]), 3.0f);
}

TEST_F(DecalManagerTest, WithRoomForOneEachDecalReplacesTheLastAndWithNoneOrLessNothingIsLaid)
{
   DecalManager decals;
   run("$pref::Decal::maxNumDecals = 1;");
   decals.addDecal(Point3F(0, 0, 0), Up, mScorch);
   // The only candidate to drop is the Scorch decal, which goes although its whole life is still
   // ahead of it.
   decals.addDecal(Point3F(9, 0, 0), Up, mBrief);
   ASSERT_EQ(decals.getDecals().size(), 1u);
   EXPECT_EQ(decals.getDecals()[0]->dataBlock, mBrief);
   // A negative limit has to count as none; taken as an unsigned number, -5 would be a huge limit
   // instead.
   for (const char* none : {"0", "-5"})
   {
      run(std::string("$pref::Decal::maxNumDecals = ") + none + ";");
      DecalManager empty;
      empty.addDecal(Point3F(9, 0, 0), Up, mBrief);
      // The turning direction is at right angles to the normal, so only the limit can be the
      // reason that nothing is laid.
      empty.addDecal(Point3F(9, 0, 0), Point3F(0, 1, 0), Up, Unit, mBrief);
      EXPECT_TRUE(empty.getDecals().empty()) << none;
   }
}

TEST_F(DecalManagerTest, AnOrientedDecalIsTurnedByTheUpDirectionAndScaled)
{
   run("datablock DecalData(Print) { sizeX = 0.5; sizeY = 0.75; textureName = \"print\"; };");
   DecalData* print = nullptr;
   ASSERT_TRUE(Sim::findObject("Print", print));
   fxDecalManager decals;
   // The lift follows the third argument, the normal. The scale multiplies the world x, y and z of
   // each corner's offset, not the decal's own axes: corner 0 minus corner 2 is about (3.30, 1.00,
   // -0.29), and divided by (2, 1.5, 1) it becomes (1.65, 0.67, -0.29), which lies in the surface
   // and has the length 2 * sqrt(0.5² + 0.75²) = 1.80. On a slanted surface an uneven scale
   // therefore tilts the decal out of the plane.
   decals.addDecal(Point3F(1.5f, -2.25f, 3.0f), Point3F(0.6f, 0.8f, 0.1f), Point3F(0.2f, -0.1f, 0.9f),
                   Point3F(2.0f, 1.5f, 1.0f), print);
   ASSERT_EQ(decals.getDecals().size(), 1u);
   // Printed by decalReference.py.
   const Point3F expected[4] = {{3.151536464691162f, -1.751991629600525f, 2.8614048957824707f},
                                {1.4339251518249512f, -3.5949177742004395f, 2.9157376289367676f},
                                {-0.1480858325958252f, -2.7497336864471436f, 3.154122829437256f},
                                {1.5695253610610962f, -0.9068074226379395f, 3.099790096282959f}};
   // The comparison is exact, so reordering the floating-point arithmetic behind the corners can
   // fail here even if the geometry is still right.
   for (U32 i = 0; i < 4; i++)
      EXPECT_EQ(decals.getDecals()[0]->corners[i], expected[i]) << "corner " << i;

   // An up direction along the normal gives no way to turn it: nothing is laid, by either manager.
   decals.addDecal(Point3F(0, 0, 0), Up, Up, Unit, print);
   EXPECT_EQ(decals.getDecals().size(), 1u);
   DecalManager plain;
   plain.addDecal(Point3F(0, 0, 0), Up, Up, Unit, print);
   EXPECT_TRUE(plain.getDecals().empty());
   // The effect decals keep their own count: with room for none, none is laid.
   run("$pref::fxDecal::maxNumDecals = 0;");
   decals.addDecal(Point3F(0, 0, 0), Point3F(0, 1, 0), Up, Unit, print);
   // The decal laid earlier stays: a limit of zero refuses new decals but does not empty the list.
   EXPECT_EQ(decals.getDecals().size(), 1u);
}

TEST_F(DecalManagerTest, ADecalFadesOverTheLastQuarterAndGoesAfterItsLifeSpan)
{
   struct Case
   {
      S32 lifeSpan;
      U32 age;
      F32 alpha; ///< NAN: gone
   };
   // With a life of 4000 the fade takes the last 1000 ms: at 3500 the alpha is 500 / 1000 = 0.5.
   // At exactly 4000 the decal is still listed with alpha 0, and one millisecond later it is gone.
   // A life of 3 has a whole-number quarter of 0, so there is no fade and nothing to divide by:
   // the decal stays at 1 until it goes. A life of 0 behaves the same at age 0.
   for (const Case& c : {Case{4000, 3000, 1.0f}, Case{4000, 3500, 0.5f}, Case{4000, 4000, 0.0f},
                         Case{4000, 4001, NAN}, Case{3, 3, 1.0f}, Case{3, 4, NAN}, Case{0, 0, 1.0f}})
   {
      run("datablock DecalData(Timed) { textureName = \"t\"; LifeSpan = " + std::to_string(c.lifeSpan) + "; };");
      DecalData* timed = nullptr;
      ASSERT_TRUE(Sim::findObject("Timed", timed));
      DecalManager decals;
      decals.addDecal(Point3F(0, 0, 0), Up, timed);
      Platform::advanceTime(c.age);
      decals.ageDecals();
      const std::string label = std::to_string(c.lifeSpan) + " ms at " + std::to_string(c.age);
      // NaN compares unequal even to itself, so the marker for a decal that is gone can only be
      // recognised with isnan.
      if (std::isnan(c.alpha))
         EXPECT_TRUE(decals.getDecals().empty()) << label;
      else
      {
         ASSERT_EQ(decals.getDecals().size(), 1u) << label;
         EXPECT_EQ(decals.getDecals()[0]->alpha, c.alpha) << label;
      }
   }
}

TEST_F(DecalManagerTest, DecalsAgeOncePerDrawingAndNotWhileSwitchedOff)
{
   fxDecalManager effects;
   DecalManager decals;
   effects.addDecal(Point3F(0, 0, 0), Point3F(0, 1, 0), Up, Unit, mScorch);
   decals.addDecal(Point3F(0, 0, 0), Up, mScorch);
   std::unique_ptr<SceneState> state = drawing();
   // The key stands for the drawing: the same value again means the same drawing, and each
   // increment below starts a new one.
   U32 key = 1;
   Platform::advanceTime(3500);
   EXPECT_FALSE(decals.submitRenderImage(state.get(), key, 0, false));
   // Each manager remembers the drawing it last aged in by itself. The effect decals still age
   // here under a key the other manager has already used, which the 0.5 checked further down
   // depends on.
   effects.submitRenderImage(state.get(), key, 0, false);
   EXPECT_EQ(decals.getDecals()[0]->alpha, 0.5f);
   // The same drawing submitted again ages nothing.
   Platform::advanceTime(250);
   // The decal is now 3750 ms old and would drop to 0.25 if it were aged again.
   decals.submitRenderImage(state.get(), key, 0, false);
   EXPECT_EQ(decals.getDecals()[0]->alpha, 0.5f);

   // Switched off, the effect decals freeze while the others age out, and the other way round.
   run("$pref::fxDecalsOn = false;");
   // This brings the age to 3500 + 250 + 251 = 4001 ms, one past the life span.
   Platform::advanceTime(251);
   key++;
   decals.submitRenderImage(state.get(), key, 0, false);
   effects.submitRenderImage(state.get(), key, 0, false);
   EXPECT_TRUE(decals.getDecals().empty());
   ASSERT_EQ(effects.getDecals().size(), 1u);
   EXPECT_EQ(effects.getDecals()[0]->alpha, 0.5f);
   // Back on, they age at once.
   run("$pref::fxDecalsOn = true;");
   key++;
   // Only the ageing was suspended, not the clock: the time spent switched off counts, so the
   // decal goes on the first drawing after the switch.
   effects.submitRenderImage(state.get(), key, 0, false);
   EXPECT_TRUE(effects.getDecals().empty());
}

TEST_F(DecalManagerTest, RecordsComeFromBlocksOf256AndAreUsedAgain)
{
   DecalManager decals;
   // The limit must exceed 257; at the default of 256 the last decal would push one out and the
   // second block would never be needed.
   run("$pref::Decal::maxNumDecals = 1000;");
   for (U32 i = 0; i < 257; i++)
      decals.addDecal(Point3F(F32(i), 0, 0), Up, mBrief);
   EXPECT_EQ(decals.getPoolBlocks(), 2u);
   // Kept only to compare addresses later. The record goes back to the pool below and must not be
   // read through this pointer after that.
   const DecalRecord* first = decals.getDecals()[0];
   Platform::advanceTime(101);
   decals.ageDecals();
   EXPECT_TRUE(decals.getDecals().empty());
   // The freed records serve the next decals: no block is added.
   for (U32 i = 0; i < 257; i++)
      decals.addDecal(Point3F(F32(i), 0, 0), Up, mScorch);
   EXPECT_EQ(decals.getPoolBlocks(), 2u);
   bool reused = false;
   // The order in which freed records are handed out is not part of the check, so the old address
   // may turn up anywhere in the list.
   for (const DecalRecord* decal : decals.getDecals())
      reused = reused || decal == first;
   EXPECT_TRUE(reused);
}

TEST_F(DecalManagerTest, TheListIsSortedByDatablockIdKeepingTheOrderOfEachDatablock)
{
   DecalManager decals;
   // Scorch has the lower id; the decals of each keep the order they were laid in.
   const DecalData* order[] = {mBrief, mScorch, mBrief, mScorch, mBrief};
   // The x position doubles as the laying order, so the result can be read back from the centres:
   // Scorch was laid at 1 and 3, Brief at 0, 2 and 4.
   for (U32 i = 0; i < 5; i++)
      decals.addDecal(Point3F(F32(i), 0, 0), Up, const_cast<DecalData*>(order[i]));
   ASSERT_LT(mScorch->getId(), mBrief->getId());
   // Sorting happens as part of ageing. The clock has not moved, so no decal is lost on the way.
   decals.ageDecals();
   const F32 expected[] = {1, 3, 0, 2, 4};
   for (U32 i = 0; i < 5; i++)
      EXPECT_EQ(centreX(decals.getDecals()[i]), expected[i]) << i;
}

TEST_F(DecalManagerTest, DeletingADatablockTakesItsDecalsOutOfBothManagers)
{
   run("datablock fxDecalData(Blood) { textureName = \"blood\"; };");
   fxDecalData* blood = nullptr;
   ASSERT_TRUE(Sim::findObject("Blood", blood));
   // The script deletion below is given no manager, so the decals can only be found through these
   // globals; local managers as in the other tests would not do.
   gDecalManager = new DecalManager;
   gFxDecalManager = new fxDecalManager;
   gDecalManager->addDecal(Point3F(0, 0, 0), Up, mScorch);
   gDecalManager->addDecal(Point3F(1, 0, 0), Up, mBrief);
   // The effect manager also takes plain DecalData, so the deletion of Scorch has to clear decals
   // from both lists.
   gFxDecalManager->addDecal(Point3F(0, 0, 0), Point3F(0, 1, 0), Up, Unit, mScorch);
   gFxDecalManager->addDecal(Point3F(0, 0, 0), Point3F(0, 1, 0), Up, Unit, blood);
   run("Scorch.delete(); Blood.delete();");
   ASSERT_EQ(gDecalManager->getDecals().size(), 1u);
   EXPECT_EQ(gDecalManager->getDecals()[0]->dataBlock, mBrief);
   EXPECT_TRUE(gFxDecalManager->getDecals().empty());
   delete gDecalManager;
   delete gFxDecalManager;
   // Without this the globals would keep pointing at freed managers when datablocks are deleted
   // later.
   gDecalManager = nullptr;
   gFxDecalManager = nullptr;
}

TEST_F(DecalManagerTest, TheDatablocksChecksAndDefaults)
{
   EXPECT_EQ(eval("$pref::Decal::maxNumDecals"), "256");
   EXPECT_EQ(eval("$pref::Decal::decalOffset"), "0.016");
   EXPECT_EQ(eval("$pref::fxDecal::decalOffset"), "0.008");
   EXPECT_EQ(eval("$pref::fxDecal::maxNumDecals"), "256");
   // The timeouts are set before the datablocks are declared, because a datablock without a
   // LifeSpan of its own takes the value its class's preference has at that time.
   run("$pref::Decal::decalTimeout = 1234; $pref::fxDecal::decalTimeout = 4321;"
       "datablock DecalData(Later) { textureName = \"missingMark\"; };"
       "datablock fxDecalData(FxLater) { textureName = \"later\"; };");
   EXPECT_EQ(eval("Later.LifeSpan"), "1234");
   EXPECT_EQ(eval("FxLater.LifeSpan"), "4321");
   EXPECT_EQ(eval("FxLater.smearTime"), "0");
   EXPECT_EQ(eval("FxLater.smearVelocity"), "0");

   // Values out of range are reported and corrected, and the datablock stays usable. Only the
   // missing texture name further down makes the declaration fail and leaves no object.
   run("datablock DecalData(Negative) { textureName = \"n\"; sizeX = -1; sizeY = -2; };");
   EXPECT_TRUE(printed("DecalData::preload: sizeX < 0"));
   EXPECT_TRUE(printed("DecalData::preload: sizeY < 0"));
   EXPECT_EQ(eval("Negative.sizeX"), "0");
   EXPECT_EQ(eval("Negative.sizeY"), "0");
   run("datablock fxDecalData(FxNegative) { textureName = \"n\"; sizeX = -1; };");
   EXPECT_TRUE(printed("fxDecalData::preload: sizeX < 0"));
   // Larger than the world, or smearing faster, a decal's corners could reach infinity.
   run("datablock DecalData(Huge) { textureName = \"n\"; sizeX = 2e7; sizeY = 1e38; };");
   EXPECT_TRUE(printed("DecalData::preload: sizeX > 1e+07"));
   EXPECT_TRUE(printed("DecalData::preload: sizeY > 1e+07"));
   EXPECT_EQ(eval("Huge.sizeY"), "1e+07");
   run("datablock fxDecalData(Rushing) { textureName = \"n\"; smearVelocity = -3e38; };");
   EXPECT_TRUE(printed("fxDecalData::preload: smearVelocity limited to 1e+07"));
   // The limit applies to the magnitude and keeps the sign.
   EXPECT_EQ(eval("Rushing.smearVelocity"), "-1e+07");
   run("datablock DecalData(Bare) { sizeX = 1; };");
   EXPECT_TRUE(errorMentions("preload failed for Bare: No texture name for decal!"));
   EXPECT_EQ(eval("isObject(Bare)"), "0");

   // A client without the texture refuses the datablock (no GL context here: the picture
   // itself must be found).
   DecalData* later = nullptr;
   ASSERT_TRUE(Sim::findObject("Later", later));
   char error[256] = "";
   // The same datablock was accepted when it was declared above: a texture that cannot be found is
   // an error only with false, the client's side, as the first argument.
   EXPECT_FALSE(later->preload(false, error));
   EXPECT_STREQ(error, "Unable to load texture: missingMark for decal!");

   // The pointer types name their class.
   run("datablock ProjectileData(Shot) { decals[0] = FxLater; };");
   EXPECT_TRUE(printed("Object 'FxLater' is not a member of the 'DecalData' data block class"));
   void* pointer = nullptr;
   const char* scorch[] = {"Scorch"};
   // Calls the field type's setter directly, so the opposite mix-up can be tried without a
   // datablock that has such a field.
   Con::setData(TypefxDecalDataPtr, &pointer, 0, 1, scorch);
   EXPECT_TRUE(printed("Object 'Scorch' is not a member of the 'fxDecalData' data block class"));
}

TEST_F(DecalManagerTest, TheEffectDatablockSendsOnlyTheLowestByteOfItsSmearType)
{
   // The low bytes are 1, 0 and 1. 256 is the telling case: the field is not zero, yet it arrives
   // as 0.
   for (const S32 type : {1, 256, 257})
   {
      run("datablock fxDecalData(Wet) { textureName = \"w\"; sizeX = 0.25; LifeSpan = 777; finalScale = \"1 2 3\";"
          " startScale = \"4 5 6\"; smearTime = 3; smearVelocity = 0.5; decalSmearType = " +
          std::to_string(type) + "; SelfIlluminated = true; };");
      fxDecalData* wet = nullptr;
      ASSERT_TRUE(Sim::findObject("Wet", wet));
      U8 bytes[512] = {};
      BitStream out(bytes, sizeof(bytes));
      wet->packData(&out);
      BitStream in(bytes, sizeof(bytes));
      fxDecalData received;
      received.unpackData(&in);
      EXPECT_EQ(received.decalSmearType, (type & 0xFF) != 0 ? 1 : 0) << type;
      // Both ends must agree on whether the decal smears, so the sender too has to judge by the
      // low byte: with 256 its own field is nonzero and it still must not smear.
      EXPECT_EQ(received.smears(), wet->smears()) << type;
      EXPECT_EQ(received.sizeX, 0.25f);
      EXPECT_STREQ(received.textureName, "w");
      EXPECT_TRUE(received.selfIlluminated);
      EXPECT_EQ(received.lifeSpan, 777);
      EXPECT_EQ(received.finalScale, Point3F(1, 2, 3));
      EXPECT_EQ(received.startScale, Point3F(4, 5, 6));
      EXPECT_EQ(received.smearTime, 3);
      EXPECT_EQ(received.smearVelocity, 0.5f);
      // Removes the datablock so that the next type is declared on a fresh one.
      run("Wet.delete();");
   }
}

TEST_F(DecalManagerTest, ASmearingDecalsCornersMoveTheirWholeStepThenAFifthThenStop)
{
   run("datablock fxDecalData(Smear) { textureName = \"s\"; LifeSpan = 100000; smearTime = 3; smearVelocity = 0.5;"
       " decalSmearType = 1; };"
       "datablock fxDecalData(Still) { textureName = \"s\"; LifeSpan = 100000; smearTime = 3; smearVelocity = 0.5;"
       " decalSmearType = 256; };");
   fxDecalData* smear = nullptr;
   fxDecalData* still = nullptr;
   ASSERT_TRUE(Sim::findObject("Smear", smear));
   ASSERT_TRUE(Sim::findObject("Still", still));
   fxDecalManager decals;
   decals.addDecal(Point3F(0, 0, 0), Point3F(0, 1, 0), Up, Unit, smear);
   decals.addDecal(Point3F(0, 0, 0), Point3F(0, 1, 0), Up, Unit, still);
   // The owned form never smears.
   decals.addOwnedDecal(Point3F(0, 0, 0), Point3F(0, 1, 0), Up, Unit, smear, smear);
   // Measures how far corner 0 lies from the decal's centre, which is the origin lifted by the
   // effect decals' default offset of 0.008.
   const auto reach = [&](U32 i) { return (decals.getDecals()[i]->corners[0] - Point3F(0, 0, 0.008f)).len(); };
   const F32 start = reach(0);
   // Smearing counts calls of ageDecals, not milliseconds; the clock stands still here. With
   // velocity 0.5 and smearTime 3 the first step is 0.5, the next two are 0.5 / 5 = 0.1 each, and
   // after three steps the corners rest at 0.7.
   const F32 expected[] = {0.5f, 0.6f, 0.7f, 0.7f, 0.7f};
   for (const F32 moved : expected)
   {
      decals.ageDecals();
      EXPECT_NEAR(reach(0) - start, moved, 1e-5f);
      // Ageing sorts by datablock id, which brings the owned Smear decal ahead of Still. Places 1
      // and 2 may thus swap, but neither decal moves, so both checks hold either way; the smearing
      // one was laid first and keeps place 0.
      EXPECT_EQ(reach(1), start);
      EXPECT_EQ(reach(2), start);
   }
}

TEST_F(DecalManagerTest, AnOwnerTakesBackItsDecalsAndOnlyIts)
{
   run("new SimObject(Projector); new SimObject(Other);");
   SimObject* projector = Sim::findObject("Projector");
   SimObject* other = Sim::findObject("Other");
   fxDecalManager decals;
   decals.addOwnedDecal(Point3F(0, 0, 0), Point3F(0, 1, 0), Up, Unit, mScorch, projector);
   decals.addOwnedDecal(Point3F(1, 0, 0), Point3F(0, 1, 0), Up, Unit, mScorch, projector);
   decals.addOwnedDecal(Point3F(2, 0, 0), Point3F(0, 1, 0), Up, Unit, mScorch, other);
   decals.removeOwnedDecals(projector);
   ASSERT_EQ(decals.getDecals().size(), 1u);
   // The record holds the owner's id, not a pointer to it.
   EXPECT_EQ(decals.getDecals()[0]->owner, other->getId());

   // An unowned decal laid in a record an owned one used before is not the owner's.
   const FxDecalRecord* freed = decals.getDecals()[0];
   decals.removeOwnedDecals(other);
   decals.addDecal(Point3F(3, 0, 0), Point3F(0, 1, 0), Up, Unit, mScorch);
   // Makes sure the record really was used again; otherwise the last check would prove nothing.
   // Had addDecal left the old owner id in it, the removal below would take this decal too.
   ASSERT_EQ(decals.getDecals()[0], freed);
   decals.removeOwnedDecals(other);
   EXPECT_EQ(decals.getDecals().size(), 1u);
}
