// The client adapters of the kit's objects over a local connection: a model effect makes its
// model at the first update and deletes it at the end, or leaves it to the residue manager; a
// billboard takes the effect's colour and goes at the end; a model deleted under its adapter is
// forgotten; the descriptor rows pick the sides; a pivot node offset moves a model so that the
// named node of its shape sits where the effect's position was.
#include "kitTest.h"

#include "core/resManager.h"
#include "console/simManager.h"
#include "ts/tsShape.h"
#include "ts/tsThread.h"
#include "zph/ea/zphEA_Force.h"
#include "zph/ea/zphEA_Object.h"
#include "zph/ea/zphEA_Projectile.h"
#include "zph/ea/zphEA_World.h"
#include "zph/zphEffectVector.h"
#include "zph/zphEffectron.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

namespace
{
class ObjectAdapterTest : public KitTest
{
protected:
   void SetUp() override
   {
      KitTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      for (const char* shape : {"rune.dts", "node.dts"})
         std::filesystem::copy_file(std::string(VELMAR_SHAPES_DIR) + "/" + shape, at(shape),
                                    std::filesystem::copy_options::overwrite_existing);
      ResourceManager->setModPathsFromText(mScratch.c_str());
      mFirstId = Sim::peekNextObjectId();
   }

   void TearDown() override
   {
      if (mStarted)
         mStarted->deleteObject();
      KitTest::TearDown();
   }

   /// Starts the effectron on the server of a zoned-in local client and returns its ghost.
   zphEffectron* startOnClient(const char* effectron)
   {
      connectLocally();
      exchange(4);
      Zephrane::notifyNewClient(mServer);
      mStarted =
         dynamic_cast<zphEffectron*>(Sim::findObject(eval(std::string("startEffectron(") + effectron + ")").c_str()));
      EXPECT_NE(mStarted.getObject(), nullptr);
      if (!mStarted)
         return nullptr;
      Sim::advanceTime(0);
      mStarted->processTick(nullptr);
      exchange(4);
      const S32 index = mServer->getGhostIndex(mStarted);
      return index < 0 ? nullptr : dynamic_cast<zphEffectron*>(mClient->resolveGhost(index));
   }

   /// The objects of the class registered since the test began (a client object need not be
   /// in any group).
   template <class T> U32 countOnClient() const
   {
      U32 count = 0;
      for (SimObjectId id = mFirstId; id < Sim::peekNextObjectId(); id++)
         if (dynamic_cast<T*>(Sim::findObject(id)))
            count++;
      return count;
   }

   template <class T> T* firstOnClient() const
   {
      for (SimObjectId id = mFirstId; id < Sim::peekNextObjectId(); id++)
         if (T* found = dynamic_cast<T*>(Sim::findObject(id)))
            return found;
      return nullptr;
   }

   void declareRune(const std::string& wrapperFields)
   {
      run("datablock zphModelData(RuneShape) { shapeFile = \"" + at("rune.dts") + "\"; sequence = \"Whirl\"; };"
          "datablock zphEffectWrapperData(RuneWrap) { effect = RuneShape; " + wrapperFields + " };"
          "datablock zphEffectronData(RuneFx) { duration = 1; addEffect = RuneWrap; };");
      preloadAsClient("RuneShape");
   }

   /// The local game shares the server's datablocks: loads the shape as a client's preload does.
   static void preloadAsClient(const char* name)
   {
      char error[256] = "";
      SimDataBlock* shape = dynamic_cast<SimDataBlock*>(Sim::findObject(name));
      ASSERT_NE(shape, nullptr) << name;
      EXPECT_TRUE(shape->preload(false, error)) << error;
   }

   SimObjectPtr<zphEffectron> mStarted;
   SimObjectId mFirstId = 0;
};

TEST_F(ObjectAdapterTest, AModelIsMadeAtTheFirstUpdateAndDeletedAtTheEnd)
{
   declareRune("lifetime = 1; rateFactor = 2; sortPriority = 3;");
   zphEffectron* ghost = startOnClient("RuneFx");
   ASSERT_NE(ghost, nullptr);
   ghost->advanceTime(0.1f);
   ASSERT_EQ(countOnClient<zphModel>(), 1u);
   zphModel* model = firstOnClient<zphModel>();
   ASSERT_NE(model->getShapeInstance(), nullptr);
   ASSERT_NE(model->getMainThread(), nullptr);
   EXPECT_FLOAT_EQ(model->getMainThread()->getScale(), 2.0f) << "sequenceRate x the wrapper's rate factor";
   for (int step = 0; step < 30; step++)
      ghost->advanceTime(0.1f);
   EXPECT_EQ(countOnClient<zphModel>(), 0u);
}

// The cube's node "mount0" sits at (1, 2, 3) in the shape. With the effect at (5, 0, 0) turned a
// quarter about z, the model whose node is pivoted there stands so that its node is at (5, 0, 0);
// an offset added in the shape's frame unturned would leave the node at (6, -3, 0). A node the shape lacks
// leaves the model where the effect is and prints nothing, however many updates ask for it.
TEST_F(ObjectAdapterTest, APivotNodeOffsetPutsTheNamedNodeOfTheModelAtThePosition)
{
   run("datablock zphModelData(PivotCube) { shapeFile = \"" + at("node.dts") + "\"; };"
       "datablock zphXM_PivotNodeOffsetData(PivotAtMount) { nodeName = \"mount0\"; };"
       "datablock zphXM_PivotNodeOffsetData(PivotAtNothing) { nodeName = \"NoSuchPivotKnob\"; };"
       "datablock zphEffectWrapperData(PivotFoundWrap) { effect = PivotCube; constraint = \"caster\"; lifetime = 1;"
       " xfmModifiers[0] = PivotAtMount; };"
       "datablock zphEffectWrapperData(PivotLostWrap) { effect = PivotCube; constraint = \"caster\"; lifetime = 1;"
       " xfmModifiers[0] = PivotAtNothing; };"
       "datablock zphEffectronData(PivotFx) { duration = 1; addEffect = PivotFoundWrap; addEffect = PivotLostWrap; };");
   preloadAsClient("PivotCube");
   zphEffectron* ghost = startOnClient("PivotFx, \"5 0 0 0 0 1 1.5707963\", \"caster\"");
   ASSERT_NE(ghost, nullptr);
   sLines.clear();
   for (int step = 0; step < 4; step++)
      ghost->advanceTime(0.1f);
   ASSERT_EQ(countOnClient<zphModel>(), 2u);
   // Where each model's own origin and its node "mount0" are in the world.
   std::vector<std::pair<Point3F, Point3F>> placed;
   for (SimObjectId id = mFirstId; id < Sim::peekNextObjectId(); id++)
      if (zphModel* model = dynamic_cast<zphModel*>(Sim::findObject(id)))
      {
         Point3F node(1, 2, 3);
         model->getTransform().mulP(node);
         placed.emplace_back(model->getTransform().getPosition(), node);
      }
   const Point3F effectAt(5, 0, 0);
   auto near = [&](const Point3F& point) { return (point - effectAt).len() < 1e-4f; };
   const bool pivoted = std::any_of(placed.begin(), placed.end(),
                                    [&](const auto& model) { return near(model.second) && !near(model.first); });
   const bool unmoved = std::any_of(placed.begin(), placed.end(), [&](const auto& model) { return near(model.first); });
   std::ostringstream seen;
   for (const auto& [origin, node] : placed)
      seen << "origin (" << origin.x << " " << origin.y << " " << origin.z << ") node (" << node.x << " " << node.y
           << " " << node.z << ")\n";
   EXPECT_TRUE(pivoted) << "the node of the pivoted model at the effect's position\n" << seen.str();
   EXPECT_TRUE(unmoved) << "the model without the node at the effect's position\n" << seen.str();
   EXPECT_FALSE(errorMentions("NoSuchPivotKnob"));
}

TEST_F(ObjectAdapterTest, AModelWithAResidueOutlivesItsEffect)
{
   declareRune("lifetime = 1; residueLifetime = 2; fadeOutTime = 0.5;");
   zphEffectron* ghost = startOnClient("RuneFx");
   ASSERT_NE(ghost, nullptr);
   for (int step = 0; step < 30; step++)
      ghost->advanceTime(0.1f);
   EXPECT_EQ(countOnClient<zphModel>(), 1u) << "held by the residue manager";
}

TEST_F(ObjectAdapterTest, AModelDeletedUnderItsAdapterIsForgotten)
{
   declareRune("lifetime = 1;");
   zphEffectron* ghost = startOnClient("RuneFx");
   ASSERT_NE(ghost, nullptr);
   ghost->advanceTime(0.1f);
   zphModel* model = firstOnClient<zphModel>();
   ASSERT_NE(model, nullptr);
   model->deleteObject();
   for (int step = 0; step < 30; step++)
      ghost->advanceTime(0.1f);
   EXPECT_EQ(countOnClient<zphModel>(), 0u);
}

TEST_F(ObjectAdapterTest, ABillboardTakesTheEffectsColourAndGoesAtTheEnd)
{
   run("datablock zphBillboardData(FlareShape) { color = \"0.25 1 0 1\"; };"
       "datablock zphEffectWrapperData(FlareWrap) { effect = FlareShape; lifetime = 1; };"
       "datablock zphEffectronData(FlareFx) { duration = 1; addEffect = FlareWrap; };");
   zphEffectron* ghost = startOnClient("FlareFx");
   ASSERT_NE(ghost, nullptr);
   ghost->advanceTime(0.1f);
   zphBillboard* flare = firstOnClient<zphBillboard>();
   ASSERT_NE(flare, nullptr);
   EXPECT_EQ(flare->getLiveColor().green, 1.0f) << "the effect's colour, from the datablock's";
   SimObjectPtr<zphBillboard> held = flare;
   for (int step = 0; step < 30; step++)
      ghost->advanceTime(0.1f);
   EXPECT_EQ(held.getObject(), nullptr);
}

TEST_F(ObjectAdapterTest, AForceEffectJoinsItsSetForItsLife)
{
   run("datablock zphF_GravityData(PullDown) { forceSetName = \"QuarrySet\"; };"
       "datablock zphEffectWrapperData(PullWrap) { effect = PullDown; lifetime = 1; };"
       "datablock zphEffectronData(PullFx) { duration = 1; addEffect = PullWrap; };"
       "datablock zphForceData(NoKindForce) { forceSetName = \"QuarrySet\"; };"
       "datablock zphEffectWrapperData(NoKindWrap) { effect = NoKindForce; };");
   EXPECT_TRUE(printed("zphForceDesc::identifyForce() -- force NoKindForce has an undefined type. -- 2"));
   zphEffectron* ghost = startOnClient("PullFx");
   ASSERT_NE(ghost, nullptr);
   ghost->advanceTime(0.1f);
   zphForceSet* set = ghost->getForceSets().find(StringTable->insert("QuarrySet"));
   ASSERT_NE(set, nullptr);
   EXPECT_EQ(set->getForces().size(), 1u);
   for (int step = 0; step < 30; step++)
      ghost->advanceTime(0.1f);
   EXPECT_EQ(set->getForces().size(), 0u) << "the set stays, empty";
}

TEST_F(ObjectAdapterTest, TheMooringRunsOnTheSideItsNetworkingSays)
{
   run("datablock zphMooringData(HereAnchor) { networking = $ZPH::CLIENT_ONLY; };"
       "datablock zphMooringData(ThereAnchor) { networking = $ZPH::GHOSTABLE; };"
       "datablock zphEffectWrapperData(HereWrap) { effect = HereAnchor; };"
       "datablock zphEffectWrapperData(ThereWrap) { effect = ThereAnchor; };"
       "datablock zphModelData(SideRune) { category = \"kit\"; };"
       "datablock zphEffectWrapperData(SideWrap) { effect = SideRune; };");
   struct Side
   {
      const char* wrapper;
      bool server;
      bool client;
   };
   for (const Side side : {Side{"HereWrap", false, true}, Side{"ThereWrap", true, false}, Side{"SideWrap", false, true}})
   {
      zphEffectWrapperData* wrapper = dynamic_cast<zphEffectWrapperData*>(Sim::findObject(side.wrapper));
      ASSERT_NE(wrapper, nullptr) << side.wrapper;
      ASSERT_NE(wrapper->getDescriptor(), nullptr) << side.wrapper;
      EXPECT_EQ(wrapper->getDescriptor()->runsOnServer(wrapper), side.server) << side.wrapper;
      EXPECT_EQ(wrapper->getDescriptor()->runsOnClient(wrapper), side.client) << side.wrapper;
   }
}
// A debris or explosion effect sets its object off at its first update when it is in scope (the
// effect stands at (5, 0, 0) turned a quarter about z, so the debris flies along +x, the
// effect's +y), and never when the first update finds it out of scope (no constraint): that
// object is deleted with the effect, its datablock copy with it.
TEST_F(ObjectAdapterTest, DebrisAndExplosionsGoOffOnceAtTheFirstUpdateInScope)
{
   run("datablock DebrisData(ChipShape) { lifetimeMS = 3000; };"
       "datablock ExplosionData(PopShape) { lifetimeMS = 3000; };"
       "datablock zphEffectWrapperData(ChipWrap) { effect = ChipShape; constraint = \"caster\"; };"
       "datablock zphEffectWrapperData(PopWrap) { effect = PopShape; constraint = \"caster\"; };"
       "datablock zphEffectWrapperData(LostChipWrap) { effect = ChipShape; };"
       "datablock zphEffectWrapperData(LostPopWrap) { effect = PopShape; };"
       "datablock zphEffectronData(BurstFx) { duration = 1; addEffect = ChipWrap; addEffect = PopWrap;"
       " addEffect = LostChipWrap; addEffect = LostPopWrap; };");
   preloadAsClient("ChipShape");
   preloadAsClient("PopShape");
   zphEffectron* ghost = startOnClient("BurstFx, \"5 0 0 0 0 1 1.5707963\", \"caster\"");
   ASSERT_NE(ghost, nullptr);
   ghost->advanceTime(0.1f);
   ASSERT_EQ(countOnClient<Debris>(), 1u);
   const Point3F velocity = firstOnClient<Debris>()->getVelocity();
   EXPECT_NEAR(velocity.x, 1.0f, 1e-5f);
   EXPECT_NEAR(velocity.y, 0.0f, 1e-5f);
   EXPECT_EQ(countOnClient<Explosion>(), 1u);
   ASSERT_NE(ghost->getPhrase(), nullptr);
   EXPECT_EQ(ghost->getPhrase()->getCurrentEffects()->count(), 0u) << "all four are done at once";
   EXPECT_EQ(countOnClient<Debris>(), 1u) << "the debris flies on by itself";
}

TEST_F(ObjectAdapterTest, TheSceneAndProjectileRowsRunOnTheirSides)
{
   run("datablock zphStaticShapeData(RowSlab) { category = \"kit\"; };"
       "datablock StaticShapeData(RowPlainSlab) { category = \"kit\"; };"
       "datablock zphProjectileData(RowHereShot) { networking = $ZPH::CLIENT_ONLY; };"
       "datablock zphProjectileData(RowThereShot) { networking = $ZPH::SCOPE_ALWAYS; };"
       "datablock ProjectileData(RowPlainShot) { category = \"kit\"; };"
       "datablock zphMachineGunData(RowGun) { projectile = RowPlainShot; };"
       "datablock zphPhysicalZoneData(RowZone) { category = \"kit\"; };"
       "datablock DebrisData(RowChip) { category = \"kit\"; };"
       "datablock ExplosionData(RowPop) { category = \"kit\"; };");
   struct Side
   {
      const char* effect;
      bool server;
      bool client;
   };
   const Side sides[] = {{"RowSlab", true, false},     {"RowPlainSlab", true, false}, {"RowHereShot", false, true},
                         {"RowThereShot", true, false}, {"RowPlainShot", true, false}, {"RowGun", true, false},
                         {"RowZone", true, false},      {"RowChip", false, true},      {"RowPop", false, true}};
   for (const Side& side : sides)
   {
      run(std::string("datablock zphEffectWrapperData(W") + side.effect + ") { effect = " + side.effect + "; };");
      zphEffectWrapperData* wrapper =
         dynamic_cast<zphEffectWrapperData*>(Sim::findObject((std::string("W") + side.effect).c_str()));
      ASSERT_NE(wrapper, nullptr) << side.effect;
      ASSERT_NE(wrapper->getDescriptor(), nullptr) << side.effect;
      EXPECT_EQ(wrapper->getDescriptor()->runsOnServer(wrapper), side.server) << side.effect;
      EXPECT_EQ(wrapper->getDescriptor()->runsOnClient(wrapper), side.client) << side.effect;
   }
}

// A client-only projectile effect flies a projectile in the client's "ClientMissionCleanup"; a
// debris effect that is a constraint source lives until its debris is gone.
TEST_F(ObjectAdapterTest, AClientOnlyProjectileEffectFliesOnTheClient)
{
   run("new SimGroup(ClientMissionCleanup);"
       "datablock zphProjectileData(SparkShot) { networking = $ZPH::CLIENT_ONLY; muzzleVelocity = 5;"
       " launchDirMethod = \"launchDirField\"; };"
       "datablock zphEffectWrapperData(SparkWrap) { effect = SparkShot; constraint = \"caster\"; lifetime = 1; };"
       "datablock zphEffectronData(SparkFx) { duration = 1; addEffect = SparkWrap; };");
   preloadAsClient("SparkShot");
   zphEffectron* ghost = startOnClient("SparkFx, \"5 0 0 0 0 1 0\", \"caster\"");
   ASSERT_NE(ghost, nullptr);
   ghost->advanceTime(0.1f);
   zphProjectile* spark = firstOnClient<zphProjectile>();
   ASSERT_NE(spark, nullptr);
   EXPECT_TRUE(spark->isClientOnly());
   EXPECT_EQ(spark->getGroup(), Sim::findObject("ClientMissionCleanup"));
   EXPECT_EQ(spark->getVelocity(), Point3F(0.0f, 0.0f, 5.0f));
   EXPECT_EQ(std::string(spark->getDataField(StringTable->insert("zphOwner"), nullptr)),
             std::to_string(ghost->getId()));
}
// Each object effect whose datablock holds a statement works on its own copy, which passes
// from the adapter to the object that outlives it (debris, explosion, projectile, the residue
// model); every copy is deleted exactly once, which the sanitizer build checks.
TEST_F(ObjectAdapterTest, ObjectEffectsWithAStatementRunToTheirEnds)
{
   run("new SimGroup(ClientMissionCleanup);"
       "datablock DebrisData(StmtChip) { lifetimeMS = 400; elasticity = \"$$ 0.5\"; };"
       "datablock ExplosionData(StmtPop) { lifetimeMS = \"$$ 300\"; };"
       "datablock zphProjectileData(StmtSpark) { networking = $ZPH::CLIENT_ONLY; muzzleVelocity = \"$$ 7\";"
       " lifetime = 320; launchDirMethod = \"launchDirField\"; };"
       "datablock zphModelData(StmtRune) { shapeFile = \"" + at("rune.dts") + "\"; sequenceRate = \"$$ 1.5\"; };"
       "datablock zphEffectWrapperData(StmtChipWrap) { effect = StmtChip; constraint = \"caster\"; };"
       "datablock zphEffectWrapperData(StmtPopWrap) { effect = StmtPop; constraint = \"caster\"; };"
       "datablock zphEffectWrapperData(StmtLostPopWrap) { effect = StmtPop; };"
       "datablock zphEffectWrapperData(StmtSparkWrap) { effect = StmtSpark; constraint = \"caster\"; lifetime = 1; };"
       "datablock zphEffectWrapperData(StmtRuneWrap) { effect = StmtRune; constraint = \"caster\"; lifetime = 0.5;"
       " residueLifetime = 0.5; };"
       "datablock zphEffectronData(StmtFx) { duration = 1; addEffect = StmtChipWrap; addEffect = StmtPopWrap;"
       " addEffect = StmtLostPopWrap; addEffect = StmtSparkWrap; addEffect = StmtRuneWrap; };");
   for (const char* name : {"StmtChip", "StmtPop", "StmtSpark", "StmtRune"})
      preloadAsClient(name);
   zphEffectron* ghost = startOnClient("StmtFx, \"5 0 0 0 0 1 0\", \"caster\"");
   ASSERT_NE(ghost, nullptr);
   ghost->advanceTime(0.1f);
   zphProjectile* spark = firstOnClient<zphProjectile>();
   ASSERT_NE(spark, nullptr);
   EXPECT_EQ(spark->getVelocity(), Point3F(0.0f, 0.0f, 7.0f)) << "the copy's muzzle velocity";
   EXPECT_TRUE(spark->getProjectileData()->isTempClone());
   EXPECT_EQ(countOnClient<Debris>(), 1u);
   EXPECT_EQ(countOnClient<Explosion>(), 1u);
   EXPECT_EQ(countOnClient<zphModel>(), 1u);
   for (int step = 0; step < 12; step++)
   {
      ghost->advanceTime(0.1f);
      Sim::advanceTime(100);
      for (SimObjectId id = mFirstId; id < Sim::peekNextObjectId(); id++)
         if (GameBase* object = dynamic_cast<GameBase*>(Sim::findObject(id)))
            if (object->isGhost() && !dynamic_cast<zphEffectron*>(object))
            {
               object->advanceTime(0.1f);
               for (int tick = 0; tick < 3 && Sim::findObject(id); tick++)
                  object->processTick(nullptr);
            }
   }
   EXPECT_EQ(countOnClient<zphProjectile>(), 0u) << "gone at its lifetime";
}
} // namespace
