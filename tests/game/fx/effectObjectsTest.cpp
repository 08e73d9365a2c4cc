// The client-side effect objects and their datablocks: each takes only its own kind of
// datablock (by console type and on the object). And the submerge overlay's grid for a
// viewport.
#include "../../console/simTestFixture.h"
#include "../../printedLines.h"
#include "game/fx/debris.h"
#include "game/fx/explosion.h"
#include "game/fx/particleEmitter.h"
#include "game/fx/splash.h"
#include "game/fx/submergeOverlay.h"
#include <cmath>

namespace
{
class EffectObjectsTest : public SimTest, protected PrintedLines
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      start();
      // One datablock of each kind, used by the tests as the right or the wrong partner. Soot
      // comes before Smoke, which names it.
      run("datablock ExplosionData(Boom) { category = \"fx\"; };"
          "datablock DebrisData(Shard) { category = \"fx\"; };"
          "datablock ParticleData(Soot) { category = \"fx\"; };"
          "datablock ParticleEmitterData(Smoke) { particles = \"Soot\"; };"
          "datablock SplashData(Splosh) { category = \"fx\"; };");
   }
   void TearDown() override
   {
      // Undoes SetUp in reverse, so the simulation stops before the base fixture is taken down.
      stop();
      SimTest::TearDown();
   }

   template <class T> static T* find(const char* name)
   {
      // The lookup's result is ignored, so this null is what a caller gets when nothing is found.
      T* object = nullptr;
      Sim::findObject(name, object);
      return object;
   }

   /// Registers the effect with the datablock; the result of the registration.
   static bool add(GameBase* effect, const char* dataBlock)
   {
      // Looking the name up as GameBaseData, the common base, lets a datablock of the wrong kind
      // through the compiler and leaves the mismatch to the run-time check. When registration
      // returns false the effect still belongs to the caller, which therefore uses plain delete
      // and not deleteObject.
      effect->setDataBlock(find<GameBaseData>(dataBlock));
      return effect->registerObject();
   }
};

} // namespace

TEST_F(EffectObjectsTest, EachKindTakesOnlyItsOwnDatablock)
{
   Explosion* explosion = new Explosion;
   explosion->setInitialState(Point3F(1, 2, 3), Point3F(0, 0, 1), 0.5f);
   EXPECT_FALSE(add(explosion, "Shard"));
   delete explosion;
   Debris* debris = new Debris;
   EXPECT_FALSE(add(debris, "Boom"));
   delete debris;
   Splash* splash = new Splash;
   EXPECT_FALSE(add(splash, "Smoke"));
   delete splash;
   ParticleEmitter* emitter = new ParticleEmitter;
   EXPECT_FALSE(add(emitter, "Splosh"));
   delete emitter;
}

TEST_F(EffectObjectsTest, EachPointerTypeTakesItsClassAndNamesItWhenItRefusesAName)
{
   struct PointerType
   {
      S32 type;
      const char* className;
      const char* accepted;
   };
   for (const PointerType& c : {PointerType{TypeExplosionDataPtr, "ExplosionData", "Boom"},
                                PointerType{TypeDebrisDataPtr, "DebrisData", "Shard"},
                                PointerType{TypeParticleEmitterDataPtr, "ParticleEmitterData", "Smoke"},
                                PointerType{TypeSplashDataPtr, "SplashData", "Splosh"}})
   {
      void* pointer = nullptr;
      const char* name[] = {c.accepted};
      Con::setData(c.type, &pointer, 0, 1, name);
      EXPECT_EQ(pointer, Sim::findObject(c.accepted)) << c.className;
      // The same pointer is used again while it still holds the accepted object, so the null
      // expected below proves that a refused name clears the old value instead of leaving it.
      const char* wrong[] = {"Nothing"};
      Con::setData(c.type, &pointer, 0, 1, wrong);
      EXPECT_TRUE(printed(std::string("Object 'Nothing' is not a member of the '") + c.className +
                          "' data block class"))
         << c.className;
      EXPECT_EQ(pointer, nullptr);
   }
}

TEST(SubmergeOverlay, TheGridRepeatsAWholeNumberOfTimesAcrossTheView)
{
   struct Case
   {
      S32 width, height;
      F32 repeat;
      U32 columns;
   };
   // The repeat is width over height with the fraction dropped: 1920 / 1080 is 1.78 and gives 1,
   // 2560 / 1080 is 2.37 and gives 2. A view taller than wide gives 0, and so does a height of 0,
   // which must not be divided by. Each repeat brings 50 columns, while the rows stay at 50.
   for (const Case& c : {Case{1024, 768, 1.0f, 50}, Case{1920, 1080, 1.0f, 50}, Case{2560, 1080, 2.0f, 100},
                         Case{768, 1024, 0.0f, 0}, Case{800, 0, 0.0f, 0}})
   {
      const SubmergeOverlay::Grid grid = SubmergeOverlay::setup(c.width, c.height, 0);
      EXPECT_EQ(grid.horizontalRepeat, c.repeat) << c.width << "x" << c.height;
      EXPECT_EQ(grid.columns, c.columns) << c.width << "x" << c.height;
      EXPECT_EQ(grid.rows, 50u);
   }
   // At time 0 the corners lie unbent; later the picture has slid and the wave has moved.
   const SubmergeOverlay::Grid start = SubmergeOverlay::setup(1024, 768, 0);
   EXPECT_EQ(SubmergeOverlay::warp(start, 0.0f), 0.0f);
   EXPECT_NEAR(SubmergeOverlay::warp(start, 1.0f), 1.0f, 1e-5);
   // After 4000 ms the coordinate 0 is moved by the wave and the slide together: 0.02 * sin(8) is
   // about 0.0198, and with the drift of 0.1 that makes 0.1198.
   const SubmergeOverlay::Grid later = SubmergeOverlay::setup(1024, 768, 4000);
   EXPECT_FLOAT_EQ(later.phase, 8.0f);
   EXPECT_FLOAT_EQ(later.drift, 0.1f);
   EXPECT_NEAR(SubmergeOverlay::warp(later, 0.0f), 0.02f * std::sin(8.0f) + 0.1f, 1e-5);
}
