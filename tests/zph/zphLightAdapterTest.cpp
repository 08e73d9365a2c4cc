// The light adapters in a local game: the multi-light's entries by their datablocks' classes
// and a failing entry named by its index, the fades with a scale of 2 (the kit light and the
// volume light take it, the VHN light keeps its fade within 0..1 and takes the scale as its
// own), the local light objects, and the VHN light tied to the emitter its datablock names.
#include "kitTest.h"

#include "core/stringTable.h"
#include "game/processList.h"
#include "zph/ea/zphEA_Light.h"
#include "zph/ea/zphEA_ParticleEmitter.h"

namespace
{
// Runs light effects from script datablocks through a server and client in one process, then
// inspects the adapters and lights on the client's ghost. A test declares its datablocks, starts
// an effectron at a fixed point, plays a few frames and looks up each adapter by the effect name
// its wrapper gives. One test instead drives an adapter by hand with no connection, to make a
// single entry fail. The started server object is kept by the fixture so that it can be removed
// before the base class shuts down.
class LightAdapterTest : public KitTest
{
protected:
   void TearDown() override
   {
      // The pointer clears itself if the effectron has already been deleted, so this also holds
      // when a test failed before starting one.
      if (mStarted)
         mStarted->deleteObject();
      KitTest::TearDown();
   }

   /// Starts the effectron at a point on the server, plays a few frames on the client and
   /// returns the client's ghost.
   zphEffectron* startAndPlay(const char* effectron)
   {
      // Builds the script arguments, such as PairFx, "0 0 10", "spot". The last one names the
      // point that the wrappers refer to in posConstraint. The server's object is handed back
      // through mStarted.
      zphEffectron* ghost =
         startOnLocalClient((std::string(effectron) + ", \"0 0 10\", \"spot\"").c_str(), mStarted);
      // Three frames of 32 ms make 96 ms, well inside the 1 s lifetime, so the effects are still
      // running when they are inspected. Without a ghost the loop is skipped and null is returned.
      for (U32 frame = 0; ghost && frame < 3; frame++)
      {
         Sim::advanceTime(32);
         gClientProcessList.advanceClientTime(32);
         exchange(1);
      }
      return ghost;
   }

   // Null when no effect has that name or when its adapter is of another class. The ghost itself
   // must not be null.
   template <class T> static T* effect(zphEffectron* ghost, const char* name)
   {
      return dynamic_cast<T*>(ghost->findNamedEffect(StringTable->insert(name)));
   }

   // The effectron on the server. Its ghost is only returned, never kept here.
   SimObjectPtr<zphEffectron> mStarted;
};

// Shared by the tests below, each of which adds its own wrappers. GlowPair leaves out entry 1 on
// purpose, so a gap between two used entries is covered.
const char* const Lights = R"(
datablock zphLightData(GlowKit) { color = "1 0.5 0 1"; radius = 5; };
datablock qfLightObjectData(GlowObject) { Radius = 5; };
datablock zphVolumeLightData(GlowBeam) { SubdivideU = 4; SubdivideV = 4; };
datablock zphMultiLightData(GlowPair) { lights[0] = GlowKit; lights[2] = GlowObject; };
)";

TEST_F(LightAdapterTest, AMultiLightWithEntriesZeroAndTwoMakesTwoLights)
{
   run(std::string(Lights) + R"(
datablock zphEffectWrapperData(WPair) { effect = GlowPair; effectName = "PairLamp"; posConstraint = "spot";
   lifetime = 1; };
datablock zphEffectronData(PairFx) { duration = 1; addEffect = WPair; };
)");
   zphEffectron* ghost = startAndPlay("PairFx");
   ASSERT_NE(ghost, nullptr);
   zphEA_MultiLight* pair = effect<zphEA_MultiLight>(ghost, "PairLamp");
   ASSERT_NE(pair, nullptr);
   // Entries keep the index they have in the datablock; the gap is not closed up. The kind follows
   // from the class of each entry's datablock.
   EXPECT_EQ(pair->getKind(0), zphEA_MultiLight::KitLight);
   EXPECT_EQ(pair->getKind(1), zphEA_MultiLight::Empty);
   EXPECT_EQ(pair->getKind(2), zphEA_MultiLight::ObjectLight);
   EXPECT_EQ(pair->getKind(3), zphEA_MultiLight::Empty);
   ASSERT_NE(dynamic_cast<zphLight*>(pair->getLight(0)), nullptr);
   qfLightObject* object = dynamic_cast<qfLightObject*>(pair->getLight(2));
   ASSERT_NE(object, nullptr);
   // Local to the client: never ghosted.
   EXPECT_TRUE(object->isClientObject());
   EXPECT_FALSE(object->isGhostable());
   // The light sits at the point given when the effectron was started.
   EXPECT_EQ(pair->getLight(0)->getPosition(), Point3F(0, 0, 10));
}

TEST_F(LightAdapterTest, AFailedEntryIsNamedByItsIndexAndTheOthersRun)
{
   run(Lights);
   // Without a connection to a server the kit light cannot register; the light object can.
   zphEA_MultiLight adapter;
   // The entries come from the datablock, so it has to be set before ea_start().
   adapter.ea_set_datablock(dynamic_cast<SimDataBlock*>(Sim::findObject("GlowPair")));
   // One failed entry does not fail the start as a whole.
   EXPECT_TRUE(adapter.ea_start());
   EXPECT_TRUE(printed("zphEA_MultiLight::ea_start() -- light[0] failed to register."));
   EXPECT_FALSE(printed("zphEA_MultiLight::ea_start() -- light[2] failed to register."));
   // A failed entry looks the same as one that was never filled, so a null light must be expected
   // at any index.
   EXPECT_EQ(adapter.getKind(0), zphEA_MultiLight::Empty);
   EXPECT_EQ(adapter.getLight(0), nullptr);
   EXPECT_NE(adapter.getLight(2), nullptr);
}

TEST_F(LightAdapterTest, ScaleTwoFadesTheKitAndVolumeLightsToTwoAndScalesTheVhnLight)
{
   // No wrapper has a fade time, so the fade stands at 1 and only scaleFactor 2 can change what
   // the lights receive.
   run(std::string(Lights) + R"(
datablock zphEffectWrapperData(WKit) { effect = GlowKit; effectName = "KitLamp"; posConstraint = "spot";
   lifetime = 1; scaleFactor = 2; };
datablock zphEffectWrapperData(WBeam) { effect = GlowBeam; effectName = "BeamLamp"; posConstraint = "spot";
   lifetime = 1; scaleFactor = 2; };
datablock zphEffectWrapperData(WVhn) { effect = GlowObject; effectName = "VhnLamp"; posConstraint = "spot";
   lifetime = 1; scaleFactor = 2; };
datablock zphEffectronData(ScaledFx) { duration = 1; addEffect = WKit; addEffect = WBeam; addEffect = WVhn; };
)");
   zphEffectron* ghost = startAndPlay("ScaledFx");
   ASSERT_NE(ghost, nullptr);
   zphEA_Light* kit = effect<zphEA_Light>(ghost, "KitLamp");
   zphEA_VolumeLight* beam = effect<zphEA_VolumeLight>(ghost, "BeamLamp");
   zphEA_VHNLight* vhn = effect<zphEA_VHNLight>(ghost, "VhnLamp");
   ASSERT_TRUE(kit && beam && vhn);
   ASSERT_NE(kit->getLight(), nullptr);
   // Full fade 1 times scale 2. The result is not clamped to 1.
   EXPECT_FLOAT_EQ(kit->getLight()->getFade(), 2.0f);
   ASSERT_NE(beam->getLight(), nullptr);
   EXPECT_FLOAT_EQ(beam->getLight()->getFadeFactor(), 2.0f);
   // Shows that the light was built from the effect's datablock and not from defaults.
   EXPECT_EQ(beam->getLight()->getSubdivideU(), 4);
   ASSERT_NE(vhn->getLight(), nullptr);
   // Here the factor 2 goes into the object's scale instead, and the fade stays at 1.
   EXPECT_FLOAT_EQ(vhn->getLight()->getFadeFactor(), 1.0f);
   EXPECT_EQ(vhn->getLight()->getScale(), Point3F(2, 2, 2));
   // The base colour is the datablock's own; the factor of 2 is not multiplied into it.
   EXPECT_EQ(kit->getBaseColor(), ColorF(1, 0.5f, 0, 1));
}

TEST_F(LightAdapterTest, AVhnLightTakesTheEmitterOfTheEffectItsDatablockNames)
{
   // Three lights differ only in the effect they name: one that is a particle emitter, one that
   // exists but is a light, and one that does not exist. Each inherits its radius from GlowObject.
   run(std::string(Lights) + R"(
datablock ParticleData(GlowMote) { lifetimeMS = 300; };
datablock ParticleEmitterData(GlowJet) { particles = "GlowMote"; ejectionPeriodMS = 10; };
datablock qfLightObjectData(TiedObject : GlowObject) { emitterEffectName = "JetSource"; };
datablock qfLightObjectData(MisTiedObject : GlowObject) { emitterEffectName = "KitSource"; };
datablock qfLightObjectData(LooseObject : GlowObject) { emitterEffectName = "NoSuchSource"; };
datablock zphEffectWrapperData(WJetSource) { effect = GlowJet; effectName = "JetSource"; posConstraint = "spot";
   lifetime = 1; };
datablock zphEffectWrapperData(WKitSource) { effect = GlowKit; effectName = "KitSource"; posConstraint = "spot";
   lifetime = 1; };
datablock zphEffectWrapperData(WTied) { effect = TiedObject; effectName = "TiedLamp"; posConstraint = "spot";
   lifetime = 1; };
datablock zphEffectWrapperData(WMisTied) { effect = MisTiedObject; effectName = "MisTiedLamp";
   posConstraint = "spot"; lifetime = 1; };
datablock zphEffectWrapperData(WLoose) { effect = LooseObject; effectName = "LooseLamp"; posConstraint = "spot";
   lifetime = 1; };
datablock zphEffectronData(TiedFx) { duration = 1; addEffect = WJetSource; addEffect = WKitSource;
   addEffect = WTied; addEffect = WMisTied; addEffect = WLoose; };
)");
   zphEffectron* ghost = startAndPlay("TiedFx");
   ASSERT_NE(ghost, nullptr);
   zphEA_ParticleEmitter* jet = effect<zphEA_ParticleEmitter>(ghost, "JetSource");
   // The emitter must exist before the comparison, or the tied lamp could match by both sides
   // being null.
   ASSERT_TRUE(jet && jet->getEmitter());
   const char* const lamps[] = {"TiedLamp", "MisTiedLamp", "LooseLamp"};
   // In step with lamps: only the first name leads to an emitter.
   ParticleEmitter* const expected[] = {jet->getEmitter(), nullptr, nullptr};
   for (U32 i = 0; i < 3; i++)
   {
      zphEA_VHNLight* lamp = effect<zphEA_VHNLight>(ghost, lamps[i]);
      // A name that leads to no emitter must not cost the lamp its light; it runs untied.
      ASSERT_TRUE(lamp && lamp->getLight()) << lamps[i];
      EXPECT_EQ(lamp->getLight()->getParticleEmitter(), expected[i]) << lamps[i];
   }
}
} // namespace
