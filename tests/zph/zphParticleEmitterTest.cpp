// The kit's shaped emitters: particles per ejection, the directions of the shapes after their
// alignment with the emitter vector, motion along a transform path, and the edge cases of the
// emission (an empty particle list, a period of 0 in a copy, a ground ray that hits nothing).
#include "kitTest.h"

#include "math/mQuat.h"
#include "math/mRandom.h"
#include "zph/ce/zphParticleEmitter.h"
#include "zph/ce/zphParticleEmitterData.h"

#include <cmath>
#include <memory>
#include <string>

namespace
{
// Fixture for the shaped emitters. Its helpers are used in a fixed order: declare() makes and
// preloads a datablock, emitterOf() builds an emitter on it, emit() feeds it time, and particles()
// lists the result for checking.
class ShapedEmitterTest : public KitTest
{
protected:
   void SetUp() override
   {
      KitTest::SetUp();
      // Mote lives 1000 ms, longer than the time any test here gives its emitters, so no particle
      // expires before it is counted. PathOne, PathTwo and PathThree are unit segments on the x, y
      // and z axes; Slide is ten units along x.
      run("new SimGroup(ClientMissionCleanup);"
          "datablock ParticleData(Mote) { lifetimeMS = 1000; };"
          "datablock zphPathData(PathOne) { points = \"0 0 0 1 0 0\"; };"
          "datablock zphPathData(PathTwo) { points = \"0 0 0 0 1 0\"; };"
          "datablock zphPathData(PathThree) { points = \"0 0 0 0 0 1\"; };"
          "datablock zphPathData(Slide) { points = \"0 0 0 10 0 0\"; };");
      // The seed is fixed so that draws from the script generator repeat from run to run.
      MRandom::scriptGenerator().setSeed(1376312589);
   }

   /// Declares the datablock and prepares it as a client does.
   template <class D> static D* declare(const char* className, const char* name, const std::string& fields)
   {
      // The caller's fields come last, so they replace the values set before them: the live cap
      // test passes its own period and particle list this way. With the default period of 10 ms
      // and no variance, a particle count is the emitted time divided by 10, times the particles
      // per ejection.
      run(std::string("datablock ") + className + "(" + name + ") { particles = \"Mote\"; velocityVariance = 0;" +
          " ejectionPeriodMS = 10; " + fields + " };");
      // D and className must name the same class. Otherwise the cast gives null, which is recorded
      // as a failure and returned, so callers that go on to use the pointer assert on it first.
      D* data = dynamic_cast<D*>(Sim::findObject(name));
      EXPECT_NE(data, nullptr) << name;
      char error[256] = "";
      if (data)
      {
         // Passing false selects the client side of preload, where names in the fields are
         // resolved; the buffer receives the reason if it fails.
         EXPECT_TRUE(data->preload(false, error)) << error;
      }
      return data;
   }

   template <class E> static E* emitterOf(ParticleEmitterData* data)
   {
      // The datablock is given before the object is registered, since registering sets the emitter
      // up from it. E has to be the kind that belongs to the datablock, as a datablock of another
      // kind is refused. Once registered, the emitter is disposed of with deleteObject(), not with
      // delete.
      E* emitter = new E;
      EXPECT_TRUE(emitter->onNewDataBlock(data));
      EXPECT_TRUE(emitter->registerObject());
      return emitter;
   }

   static std::vector<const Particle*> particles(const ParticleEmitter* emitter)
   {
      // The pointers are borrowed from the emitter's live list, in list order. They hold until the
      // emitter next emits, advances or is deleted.
      std::vector<const Particle*> out;
      for (const Particle* p = emitter->getLiveParticles(); p; p = p->next)
         out.push_back(p);
      return out;
   }

   /// Emits for ms at the origin with the identity transform.
   static void emit(zphParticleEmitter* emitter, U32 ms)
   {
      emitter->emitParticlesWithTransform(MatrixF(true), Point3F(0, 0, 0), Point3F(0, 0, 0), ms);
   }
};

struct PerEjection
{
   const char* label;
   const char* paths;
   // Counts the paths that are found, not the names listed: "PathTwo Nowhere" lists two, but
   // Nowhere is no datablock, so one particle per ejection is expected.
   U32 perEjection;
};

TEST_F(ShapedEmitterTest, ThePathKindEmitsOneParticlePerPathAndEjection)
{
   const PerEjection rows[] = {
      {"three paths", "PathOne PathTwo PathThree", 3},
      {"one known of two", "PathTwo Nowhere", 1},
   };
   for (const PerEjection& row : rows)
   {
      // overrideAdvance keeps new particles from being aged within the emission, so they are
      // examined where they started.
      zphParticleEmitterPathData* data = declare<zphParticleEmitterPathData>(
         "zphParticleEmitterPathData", "Spray", std::string("overrideAdvance = true; paths = \"") + row.paths + "\";");
      ASSERT_NE(data, nullptr);
      zphParticleEmitterPath* emitter = emitterOf<zphParticleEmitterPath>(data);
      emit(emitter, 30);
      // 30 ms at a 10 ms period is three ejections: 9 particles for three paths, 3 for the single
      // known one.
      EXPECT_EQ(emitter->getLiveCount(), S32(3 * row.perEjection)) << row.label;
      // Each particle starts on its path: on the path's own axis.
      for (const Particle* p : particles(emitter))
      {
         // Counts the components that differ from zero. A point such as (0.5, 0, 0) gives 1 and
         // the origin, where all three paths begin, gives 0, hence a bound of at most one.
         const U32 onAxes = (p->basePosition.x != 0) + (p->basePosition.y != 0) + (p->basePosition.z != 0);
         EXPECT_LE(onAxes, 1u) << row.label;
      }
      // The emitter goes before the datablock it uses, and both go before the next row declares
      // Spray again.
      emitter->deleteObject();
      data->deleteObject();
   }
}

TEST_F(ShapedEmitterTest, TheDefaultVectorEmitsAlongUp)
{
   // No vector is given, so this checks the default direction; the speed of 5 must appear wholly
   // in z.
   zphParticleEmitterVectorData* data =
      declare<zphParticleEmitterVectorData>("zphParticleEmitterVectorData", "Jet", "ejectionVelocity = 5;");
   zphParticleEmitterVector* emitter = emitterOf<zphParticleEmitterVector>(data);
   emit(emitter, 20);
   ASSERT_EQ(emitter->getLiveCount(), 2);
   for (const Particle* p : particles(emitter))
   {
      EXPECT_NEAR(p->velocity.x, 0.0f, 1e-6f);
      EXPECT_NEAR(p->velocity.y, 0.0f, 1e-6f);
      EXPECT_NEAR(p->velocity.z, 5.0f, 1e-5f);
   }
   EXPECT_EQ(emitter->getNormalVector(), Point3F(0, 0, 1));
}

TEST_F(ShapedEmitterTest, AVectorNearTheEndOfTheFloatRangeKeepsItsDirection)
{
   // Its length overflows in floats: the direction is found in doubles, and a turned copy whose
   // components overflow falls back to up; no particle is placed at no number.
   zphParticleEmitterData* data =
      declare<zphParticleEmitterData>("zphParticleEmitterData", "FarAim", "ejectionVelocity = 5; vector = \"3e38 3e38 0\";");
   zphParticleEmitter* emitter = emitterOf<zphParticleEmitter>(data);
   emit(emitter, 20);
   // 0.70710677 is 1 / sqrt(2), the unit direction of two equal components. The components
   // themselves fit a float, whose limit is about 3.4e38, but their squares do not.
   EXPECT_NEAR(emitter->getNormalVector().x, 0.70710677f, 1e-6f);
   EXPECT_NEAR(emitter->getNormalVector().y, 0.70710677f, 1e-6f);
   EXPECT_EQ(emitter->getNormalVector().z, 0.0f);
   MatrixF turned;
   // Half a radian about z makes one component 3e38 * (cos 0.5 + sin 0.5), about 4.07e38, which is
   // past the float limit. That is what leads to the fallback checked below.
   AngAxisF(Point3F(0, 0, 1), 0.5f).setMatrix(&turned);
   emitter->emitParticlesWithTransform(turned, Point3F(0, 0, 0), Point3F(0, 0, 0), 20);
   EXPECT_EQ(emitter->getNormalVector(), Point3F(0, 0, 1));
   // The list holds the particles of both emissions, so the positions made with the fallback
   // direction are checked along with the earlier ones.
   for (const Particle* p : particles(emitter))
      EXPECT_TRUE(std::isfinite(p->position.x) && std::isfinite(p->position.y) && std::isfinite(p->position.z));
   emitter->deleteObject();
}

TEST_F(ShapedEmitterTest, ACopyWithoutParticlesOrPeriodStillEnds)
{
   zphParticleEmitterVectorData* data =
      declare<zphParticleEmitterVectorData>("zphParticleEmitterVectorData", "Jet", "overrideAdvance = true;");
   // A copy that skipped the repairs: its period of 0 counts as 1 ms.
   zphParticleEmitterVectorData* rapid = new zphParticleEmitterVectorData(*data, true);
   rapid->ejectionPeriodMS = 0;
   // The variance is cleared too, so the period is the same for each ejection and the count is
   // exact: 25 ms at 1 ms gives 25.
   rapid->periodVarianceMS = 0;
   zphParticleEmitterVector* emitter = emitterOf<zphParticleEmitterVector>(rapid);
   emit(emitter, 25);
   EXPECT_EQ(emitter->getLiveCount(), 25);

   zphParticleEmitterVectorData* empty = new zphParticleEmitterVectorData(*data, true);
   // The blocks and their ids are both emptied, so neither list offers a particle to choose. With
   // particles, the 100 ms below would make ten ejections.
   empty->particleDataBlocks.clear();
   empty->dataBlockIds.clear();
   zphParticleEmitterVector* silent = emitterOf<zphParticleEmitterVector>(empty);
   emit(silent, 100);
   EXPECT_EQ(silent->getLiveCount(), 0);
}

struct ConeCase
{
   const char* label;
   const char* vector;
   // The unit direction that the vector text stands for; the two must agree, as the velocities are
   // measured against this one.
   Point3F along;
};

TEST_F(ShapedEmitterTest, TheConeOpensAboutTheEmitterVector)
{
   // The last two rows are parallel to z, where a cross product with the z axis vanishes and gives
   // no axis to turn about.
   const ConeCase rows[] = {
      {"along x", "1 0 0", Point3F(1, 0, 0)},
      {"along -y", "0 -1 0", Point3F(0, -1, 0)},
      {"down", "0 0 -1", Point3F(0, 0, -1)},
      {"up", "0 0 1", Point3F(0, 0, 1)},
   };
   // About 0.99939. A dot product of unit vectors at or above this means an angle of at most two
   // degrees.
   const F32 cosOfTwoDegrees = std::cos(2.0f * 3.1415927f / 180.0f);
   for (const ConeCase& row : rows)
   {
      zphParticleEmitterConeData* data = declare<zphParticleEmitterConeData>(
         "zphParticleEmitterConeData", "Fan",
         std::string("ejectionVelocity = 5; spreadMin = 0; spreadMax = 2; vector = \"") + row.vector + "\";");
      zphParticleEmitterCone* emitter = emitterOf<zphParticleEmitterCone>(data);
      emit(emitter, 200);
      ASSERT_EQ(emitter->getLiveCount(), 20) << row.label;
      for (const Particle* p : particles(emitter))
      {
         // A copy, because normalize() works in place and the particle is const. The speed is
         // checked first, while the length is still there.
         Point3F direction = p->velocity;
         EXPECT_NEAR(direction.len(), 5.0f, 1e-4f) << row.label;
         direction.normalize();
         // Within the half angle of the 2-degree apex (and so never beside or behind).
         EXPECT_GE(mDot(direction, row.along), cosOfTwoDegrees - 1e-6f) << row.label;
      }
      emitter->deleteObject();
      data->deleteObject();
   }
}

TEST_F(ShapedEmitterTest, TheDiscPlacesARingAcrossTheVector)
{
   zphParticleEmitterDiscData* data = declare<zphParticleEmitterDiscData>(
      "zphParticleEmitterDiscData", "Ring", "ejectionVelocity = 1; radiusMin = 2; radiusMax = 2.25; vector = \"0 1 0\";");
   zphParticleEmitterDisc* emitter = emitterOf<zphParticleEmitterDisc>(data);
   // 500 ms at 10 ms makes 50 ejections, and the first particle is still within its 1000 ms of
   // life when they are counted.
   emitter->emitParticlesWithTransform(MatrixF(true), Point3F(0, 0, 0), Point3F(0, 0, 0), 500);
   ASSERT_EQ(emitter->getLiveCount(), 50);
   // The starting values lie outside any expected radius, so the first particle replaces both.
   // Checking the two extremes afterwards bounds all 50.
   F32 smallest = 1e9f, largest = 0.0f;
   for (const Particle* p : particles(emitter))
   {
      // Ejected along the axis, placed on the ring about it; the radial vector stays with it.
      EXPECT_NEAR(p->sparePoint.y, 0.0f, 1e-5f);
      // With y near zero, the length of the radial vector is the distance from the axis.
      const F32 radius = p->sparePoint.len();
      smallest = std::min(smallest, radius);
      largest = std::max(largest, radius);
      EXPECT_NEAR(p->velocity.y, 1.0f, 1e-5f);
   }
   EXPECT_GE(smallest, 2.0f - 1e-4f);
   EXPECT_LE(largest, 2.25f + 1e-4f);
}

TEST_F(ShapedEmitterTest, ATransformPathCarriesTheParticleOverItsLife)
{
   // Without ejection velocity, and without ageing during the emission, the path alone accounts
   // for the movement measured below.
   zphParticleEmitterVectorData* data = declare<zphParticleEmitterVectorData>(
      "zphParticleEmitterVectorData", "Jet", "ejectionVelocity = 0; overrideAdvance = true; pathsTransform = \"Slide\";");
   zphParticleEmitterVector* emitter = emitterOf<zphParticleEmitterVector>(data);
   // A path name that was not found would leave the particle still, so the count is settled first.
   ASSERT_EQ(emitter->getTransformPathCount(), 1u);
   // Turned by the emission transform: a quarter turn about z sends the path along +y.
   MatrixF turn;
   AngAxisF(Point3F(0, 0, 1), 3.1415927f / 2.0f).setMatrix(&turn);
   emitter->emitParticlesWithTransform(turn, Point3F(0, 0, 0), Point3F(0, 0, 0), 10);
   ASSERT_EQ(emitter->getLiveCount(), 1);
   emitter->advanceTime(0.25f);
   emitter->advanceTime(0.25f);
   const Particle* p = emitter->getLiveParticles();
   // Two steps of 0.25 s make 0.5 s. As Mote lives one second, this is also half its life, and
   // half of Slide's ten units is the 5 expected next.
   EXPECT_NEAR(p->spareFloat, 0.5f, 1e-5f);
   // The sum of the magnitudes accepts either sign; together with x near zero it puts the whole 5
   // units on the y axis.
   EXPECT_NEAR(std::fabs(p->basePosition.x) + std::fabs(p->basePosition.y), 5.0f, 1e-3f);
   EXPECT_NEAR(p->basePosition.x, 0.0f, 1e-3f);
}

TEST_F(ShapedEmitterTest, AGroundRayThatHitsNothingKeepsThePoint)
{
   zphParticleEmitterPathData* data = declare<zphParticleEmitterPathData>(
      "zphParticleEmitterPathData", "Spray", "paths = \"PathOne\"; groundConform = true; groundConformHeight = 2;");
   zphParticleEmitterPath* emitter = emitterOf<zphParticleEmitterPath>(data);
   // The point comes back exactly as given, so the height of 2 is not added when there is no
   // ground to measure it from.
   EXPECT_EQ(emitter->conformToGround(Point3F(1, 2, 3), Point3F(10, 20, 30)), Point3F(1, 2, 3));
   // The miss must not drop particles either: five ejections on one path give five.
   emit(emitter, 50);
   EXPECT_EQ(emitter->getLiveCount(), 5);
}
} // namespace

namespace
{
struct CallbackCount
{
   const char* className;
   S32 calls;
};

TEST_F(ShapedEmitterTest, EachKindRunsTheDatablockCallbackItsOwnNumberOfTimes)
{
   const CallbackCount rows[] = {
      {"zphParticleEmitterVectorData", 3},
      {"zphParticleEmitterConeData", 3},
      {"zphParticleEmitterPathData", 3},
      {"zphParticleEmitterDiscData", 2},
   };
   for (const CallbackCount& row : rows)
   {
      // The function exists before an emitter takes the datablock, and the counter is zeroed last,
      // so calls made while declaring are not counted.
      run(std::string("function ") + row.className + "::onNewDataBlock(%this, %obj) { $CountedCalls++; }" +
          "datablock " + row.className + "(Counted) { particles = \"Mote\"; paths = \"PathOne\"; };" +
          "$CountedCalls = 0;");
      GameBaseData* data = dynamic_cast<GameBaseData*>(Sim::findObject("Counted"));
      ASSERT_NE(data, nullptr) << row.className;
      // This emitter is never registered, so the pointer owns it and frees it at the end of the
      // row.
      std::unique_ptr<zphParticleEmitter> emitter;
      // The prefix "zphParticleEmitter" has 18 characters, so index 18 is the first letter of the
      // kind: V, C, P or, by default, D. A new row needs a letter of its own here.
      switch (row.className[18])
      {
      case 'V': emitter.reset(new zphParticleEmitterVector); break;
      case 'C': emitter.reset(new zphParticleEmitterCone); break;
      case 'P': emitter.reset(new zphParticleEmitterPath); break;
      default: emitter.reset(new zphParticleEmitterDisc); break;
      }
      // Emitters are client objects, on which the callback does nothing; counted here on one
      // that is not.
      emitter->setNetFlags(0);
      EXPECT_TRUE(emitter->onNewDataBlock(data)) << row.className;
      EXPECT_EQ(eval("$CountedCalls"), std::to_string(row.calls)) << row.className;
      // Another kind's datablock is refused.
      run("datablock zphParticleEmitterData(Plain) { particles = \"Mote\"; };");
      // Plain is of the base datablock class, which is not enough for a shaped emitter; the
      // refusal is a false return.
      EXPECT_FALSE(emitter->onNewDataBlock(dynamic_cast<GameBaseData*>(Sim::findObject("Plain")))) << row.className;
      // Both names are declared again by the next row.
      run("Counted.delete(); Plain.delete();");
   }
}
} // namespace

namespace
{
TEST_F(ShapedEmitterTest, AKindThatEjectsSeveralParticlesStopsAtTheLiveCap)
{
   // Three paths make three particles an ejection; 70 s of long-lived particles would be some
   // 210,000 of them.
   run("datablock ParticleData(LongMote) { lifetimeMS = 100000; };");
   // The period and particle list given here replace those that declare() writes first. LongMote
   // lives 100 s, longer than the 70 s emitted, so no particle dies and makes room.
   zphParticleEmitterPathData* data = declare<zphParticleEmitterPathData>(
      "zphParticleEmitterPathData", "CappedPaths", "paths = \"PathOne PathTwo PathThree\"; ejectionPeriodMS = 1;"
                                                   " particles = \"LongMote\";");
   ASSERT_NE(data, nullptr);
   zphParticleEmitterPath* emitter = emitterOf<zphParticleEmitterPath>(data);
   for (U32 second = 0; second < 70; second++)
      emit(emitter, 1000);
   // The count must equal the cap exactly, so the limit has to hold for single particles and not
   // just between ejections of three.
   EXPECT_EQ(emitter->getLiveCount(), S32(ParticleEmitter::MaxLiveParticles));
   emitter->deleteObject();
}
} // namespace
