// The player's water effects on its client, with the null audio device: a player falling into a
// water block (surface at z 0) splashes once where it meets the surface, plays the splash sound
// and starts its bubbles; one entering too flatly does not splash. Under water the
// breathing loop plays while it stands and the moving-bubbles loop joins it while it runs; out
// of the water both stop.
#include "soundWorldTest.h"
#include "game/fx/particleEmitter.h"
#include "game/fx/splash.h"
#include <vector>

namespace
{
class PlayerWaterTest : public SoundWorldTest
{
protected:
   void SetUp() override
   {
      SoundWorldTest::SetUp();
      copyShape("player.dts");
      copyShape("floor.dts");
      run("datablock AudioDescription(Once) { volume = 1; };"
          "datablock AudioDescription(Looping) { volume = 1; isLooping = true; };"
          "datablock AudioProfile(Splashing) { filename = \"" + at("tone440.wav") + "\"; description = Once; };"
          "datablock AudioProfile(Breathing) { filename = \"" + at("tone440.wav") + "\"; description = Looping; };"
          "datablock AudioProfile(Bubbling) { filename = \"" + at("tone440.wav") + "\"; description = Looping; };"
          "datablock SplashData(Drops) { category = \"tests\"; };"
          "datablock ParticleData(SprayKind) { lifetimeMS = 1000; };"
          "datablock ParticleEmitterData(Spray) { particles = \"SprayKind\"; };"
          "datablock ParticleData(BubblesKind) { lifetimeMS = 1000; };"
          "datablock ParticleEmitterData(Bubbles) { particles = \"BubblesKind\"; };"
          "datablock StaticShapeData(FloorData) { shapeFile = \"" + at("floor.dts") + "\"; };"
          "datablock PlayerData(Diver) { shapeFile = \"" + at("player.dts") + "\"; splash = Drops; density = 10;"
          "   splashEmitter[0] = Spray; splashEmitter[1] = Spray; splashEmitter[2] = Bubbles;"
          "   impactWaterHard = Splashing; waterBreathSound = Breathing; movingBubblesSound = Bubbling; };"
          "new WaterBlock(Pool) { position = \"-50 -50 -20\"; scale = \"100 100 20\"; };"
          "Pool.setScopeAlways();");
   }

   void TearDown() override { endWorld("Pool.delete(); if (isObject(Floor)) Floor.delete(); if (isObject(P)) P.delete();"); }

   /// The ghost of the player P, made at the position and driven by an AI connection, after the
   /// script then has run.
   Player* ghostedPlayer(const char* position, const std::string& then = "")
   {
      run(std::string("new Player(P) { dataBlock = Diver; position = \"") + position +
          "\"; }; P.setScopeAlways(); $ai = aiConnect(\"Driver\"); $ai.setControlObject(P);" + then);
      connectLocally();
      exchange(3);
      return ghostOf<Player>(dynamic_cast<NetObject*>(Sim::findObject("P")));
   }

   /// Server and client ticks, a packet each way after each.
   void play(U32 ticks)
   {
      for (U32 i = 0; i < ticks; i++)
      {
         tick();
         gClientProcessList.advanceClientTime(ProcessList::TickMs);
         exchange(1);
      }
   }

   /// Every object of the class that exists.
   template <class T> static std::vector<T*> all()
   {
      std::vector<T*> found;
      for (SimObjectId id = DynamicObjectIdFirst; id < Sim::peekNextObjectId(); id++)
         if (T* object = dynamic_cast<T*>(Sim::findObject(id)))
            found.push_back(object);
      return found;
   }

   /// The client's emitter of the datablock (the player's ghost makes one per splash emitter).
   static std::vector<ParticleEmitter*> emittersOf(const char* dataBlock)
   {
      std::vector<ParticleEmitter*> found;
      SimObject* data = Sim::findObject(dataBlock);
      for (ParticleEmitter* emitter : all<ParticleEmitter>())
         if (emitter->getDataBlock() == data)
            found.push_back(emitter);
      return found;
   }
};
} // namespace

TEST_F(PlayerWaterTest, FallingInSplashesOnceAtTheSurfaceAndStartsTheBubbles)
{
   Player* ghost = ghostedPlayer("0 0 3");
   ASSERT_NE(ghost, nullptr);
   ASSERT_EQ(emittersOf("Spray").size(), 2u);
   ASSERT_EQ(emittersOf("Bubbles").size(), 1u);
   U32 entered = 0;
   for (U32 n = 1; n <= 40 && !entered; n++)
   {
      play(1);
      if (!all<Splash>().empty())
         entered = n;
      else
      {
         EXPECT_EQ(Audio::getSourceCount(), 0u) << "tick " << n;
         EXPECT_EQ(emittersOf("Bubbles")[0]->getLastPosition(), Point3F(0.0f, 0.0f, 0.0f)) << "tick " << n;
      }
   }
   // From 3 up, the feet reach the surface after about 0.55 s.
   ASSERT_GT(entered, 14u);
   ASSERT_LT(entered, 22u);
   const std::vector<Splash*> splashes = all<Splash>();
   ASSERT_EQ(splashes.size(), 1u);
   EXPECT_NEAR(splashes[0]->getInitialPosition().x, 0.0f, 1e-4f);
   EXPECT_NEAR(splashes[0]->getInitialPosition().y, 0.0f, 1e-4f);
   EXPECT_NEAR(splashes[0]->getInitialPosition().z, 0.0f, 1e-4f);
   EXPECT_EQ(splashes[0]->getInitialNormal(), Point3F(0.0f, 0.0f, 1.0f));
   EXPECT_EQ(Audio::getSourceCount(), 1u) << "the hard splash sound (entered faster than 3)";
   // The bubbles follow the body down; the spray runs along the surface.
   EXPECT_LT(emittersOf("Bubbles")[0]->getLastPosition().z, 0.0f);
   for (ParticleEmitter* spray : emittersOf("Spray"))
      EXPECT_NEAR(spray->getLastPosition().z, 0.0f, 1e-4f);

   const SimObjectId first = splashes[0]->getId();
   for (U32 n = 0; n < 10; n++)
   {
      play(1);
      for (Splash* splash : all<Splash>())
         EXPECT_EQ(splash->getId(), first) << "once in, no more splashes";
   }
}

TEST_F(PlayerWaterTest, OnlyASteepEnoughEntrySplashes)
{
   struct Case
   {
      const char* name;
      const char* velocity;
      bool splashes;
   };
   // Just above the surface, in one tick the fall adds 0.64 down: 1.14 down at 10 across is
   // below the 45 / 360 share of the speed a splash needs; 3.64 down is well above it.
   const Case cases[] = {{"flat", "10 0 -0.5", false}, {"steep", "10 0 -3", true}};
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      Player* ghost = ghostedPlayer("0 0 0.01", std::string("P.setVelocity(\"") + c.velocity + "\");");
      ASSERT_NE(ghost, nullptr);
      bool splashed = false;
      for (U32 n = 0; n < 10; n++)
      {
         play(1);
         splashed = splashed || !all<Splash>().empty();
      }
      EXPECT_LT(ghost->getPosition().z, -0.5f) << "it went in";
      EXPECT_EQ(splashed, c.splashes);
      closeLocalGame(mClient, mServer);
      run("P.delete();");
   }
}

TEST_F(PlayerWaterTest, UnderWaterTheBreathingLoopPlaysAndTheBubblesLoopWhileMoving)
{
   // Heavier than water, the player stands on a floor 10 down.
   run("new StaticShape(Floor) { dataBlock = FloorData; position = \"0 0 -10\"; }; Floor.setScopeAlways();");
   Player* ghost = ghostedPlayer("0 0 -10");
   ASSERT_NE(ghost, nullptr);
   struct Phase
   {
      const char* name;
      const char* script;
      U32 loops;
   };
   const Phase phases[] = {
      {"standing under water", "", 1},
      {"running under water", "$ai.setMove(\"y\", 1);", 2},
      {"standing again", "$ai.setMove(\"y\", 0);", 1},
      {"out of the water", "P.setTransform(\"0 0 30 1 0 0 0\");", 0},
   };
   for (const Phase& phase : phases)
   {
      run(phase.script);
      play(20);
      EXPECT_EQ(Audio::getSourceCount(), phase.loops) << phase.name;
   }
}
