// Debris without a window: the datablock's validation table and its wire form, and on a local
// connection a piece's flight (against the float32 reference of debrisReference.py), its speed
// cap, its random draws in their order, its bounces off the terrain tests' flat ground with
// the actions once they are used up, its end, and what useRadiusMass scales.
#include "effectWorld.h"
#include "core/bitStream.h"
#include "game/fx/particleEmitter.h"
#include "math/mRandom.h"
#include <cmath>

namespace
{
// The cases share this one way of throwing a piece from C++. Most need a connected client first,
// because the effects join the client's connection when they register.
class DebrisTest : public EffectWorldTest
{
protected:
   /// A piece of the datablock at the position with the velocity, registered.
   static Debris* throwPiece(DebrisData* data, const Point3F& position, const Point3F& velocity)
   {
      // The datablock and the start state go in before registration, unlike the script route,
      // where new registers the piece first and init follows. A later tick may delete a registered
      // piece, so tests that run frames past its end hold it in a SimObjectPtr, which turns null
      // then.
      Debris* piece = new Debris;
      piece->setDataBlock(data);
      piece->init(position, velocity);
      EXPECT_TRUE(piece->registerObject());
      return piece;
   }
};

// One row of the table: the script text of the datablock's body, the warnings that must be
// printed, and the fields read back afterwards as console strings, so numbers are compared as text
// such as "0.2".
struct Validation
{
   const char* fields;
   std::vector<const char*> warnings;
   std::vector<std::pair<const char*, const char*>> values;
};
} // namespace

TEST_F(DebrisTest, TheValidationTableInItsOrder)
{
   // A repair is either a fixed replacement (lifetime 2000 becomes 3) or a limit (velocity -20000
   // becomes -10000, velocityVariance 2 beside velocity 1 becomes 1). The spin row depends on
   // sequence: the minimum becomes 19999, one under the written maximum of 20000, although that
   // maximum itself ends as 0.
   const Validation cases[] = {
      {"lifetime = 2000;", {"DebrisData(Chip)::onAdd: lifetime invalid"}, {{"lifetime", "3"}}},
      {"numBounces = -1;", {"DebrisData(Chip)::onAdd: numBounces invalid"}, {{"numBounces", "3"}}},
      {"velocity = 1; velocityVariance = 2;", {"DebrisData(Chip)::onAdd: velocityVariance invalid"},
       {{"velocityVariance", "1"}}},
      {"minSpinSpeed = 30000; maxSpinSpeed = 20000;",
       {"DebrisData(Chip)::onAdd: minSpinSpeed invalid", "DebrisData(Chip)::onAdd: maxSpinSpeed invalid"},
       {{"minSpinSpeed", "19999"}, {"maxSpinSpeed", "0"}}},
      {"friction = 11;", {"DebrisData(Chip)::onAdd: friction invalid"}, {{"friction", "0.2"}}},
      {"elasticity = -11;", {"DebrisData(Chip)::onAdd: elasticity invalid"}, {{"elasticity", "0.2"}}},
      {"lifetimeVariance = 5;", {"DebrisData(Chip)::onAdd: lifetimeVariance invalid"}, {{"lifetimeVariance", "0"}}},
      {"numBounces = 3; bounceVariance = 5;", {"DebrisData(Chip)::onAdd: bounceVariance invalid"},
       {{"bounceVariance", "0"}}},
      {"velocity = -20000;", {"DebrisData(Chip)::onAdd: velocity invalid"}, {{"velocity", "-10000"}}},
   };
   for (const Validation& c : cases)
   {
      // Lines left from the row before could otherwise satisfy this row's search.
      sLines.clear();
      run(std::string("datablock DebrisData(Chip) { ") + c.fields + " };");
      for (const char* warning : c.warnings)
         EXPECT_TRUE(printed(warning)) << c.fields << ": " << warning;
      for (const auto& [field, value] : c.values)
         EXPECT_EQ(eval(std::string("Chip.") + field), value) << c.fields;
      // Every row reuses the name Chip, so the datablock must be gone before the next one is
      // declared.
      run("Chip.delete();");
   }

   // A value that is no number fails its test and takes the replacement.
   DebrisData* data = new DebrisData;
   // Written straight to the members, so the values reach onAdd without passing through script
   // text. The object has no name, hence the empty parentheses in the expected warning.
   data->lifetime = NAN;
   data->maxSpinSpeed = NAN;
   data->gravModifier = INFINITY;
   sLines.clear();
   ASSERT_TRUE(data->registerObject());
   EXPECT_TRUE(printed("DebrisData()::onAdd: lifetime invalid"));
   EXPECT_EQ(data->lifetime, 3.0f);
   EXPECT_EQ(data->maxSpinSpeed, 0.0f);
   EXPECT_EQ(data->minSpinSpeed, -1.0f);
   EXPECT_EQ(data->gravModifier, 1.0f);
   data->deleteObject();
}

TEST_F(DebrisTest, TheWireFormSendsEveryFieldWholeAndTheLinksAsIds)
{
   // Smoke and Pop are declared before Sent, which refers to them by name. Only emitters[1] is
   // filled, so one slot travels empty and one with an id.
   run("datablock ParticleData(Soot) { lifetimeMS = 100; };"
       "datablock ParticleEmitterData(Smoke) { particles = \"Soot\"; };"
       "datablock ExplosionData(Pop) { lifetimeMS = 100; };"
       "datablock DebrisData(Sent) { shapeFile = \"" + at("crate.dts") +
       "\"; texture = \"spark\"; render2D = true; emitters[1] = Smoke; explosion = Pop; elasticity = 0.7;"
       " friction = 0.123; numBounces = 4; bounceVariance = 2; minSpinSpeed = -5; maxSpinSpeed = 5;"
       " gravModifier = 0.25; terminalVelocity = 12.5; velocity = 3; velocityVariance = 1; lifetime = 7;"
       " lifetimeVariance = 0.5; useRadiusMass = true; baseRadius = 0.3; explodeOnMaxBounce = true;"
       " snapOnMaxBounce = true; fade = false; ignoreWater = false; };");
   DebrisData* sent = nullptr;
   ASSERT_TRUE(Sim::findObject("Sent", sent));
   U8 bytes[1024] = {};
   BitStream out(bytes, sizeof(bytes));
   sent->packData(&out);
   BitStream in(bytes, sizeof(bytes));
   // The receiver is a plain stack object that is never registered, so no validation in onAdd
   // touches the values between unpackData and the comparisons.
   DebrisData received;
   received.emitterIds[0] = 77; // an absent emitter leaves its id as it was
   received.unpackData(&in);
   EXPECT_STREQ(received.shapeName, sent->shapeName);
   EXPECT_STREQ(received.textureName, "spark");
   EXPECT_TRUE(received.render2D);
   EXPECT_EQ(received.emitterIds[0], 77);
   EXPECT_EQ(received.emitterIds[1], S32(Sim::findObject("Smoke")->getId()));
   EXPECT_EQ(received.explosionId, S32(Sim::findObject("Pop")->getId()));
   // Exact equality is meant: 0.123 has no short binary form, so a field squeezed into fewer bits
   // would come back changed and fail.
   EXPECT_EQ(received.friction, 0.123f);
   EXPECT_EQ(received.numBounces, 4);
   EXPECT_EQ(received.bounceVariance, 2);
   EXPECT_EQ(received.minSpinSpeed, -5.0f);
   EXPECT_EQ(received.gravModifier, 0.25f);
   EXPECT_EQ(received.terminalVelocity, 12.5f);
   EXPECT_EQ(received.lifetimeVariance, 0.5f);
   EXPECT_TRUE(received.useRadiusMass);
   EXPECT_EQ(received.baseRadius, 0.3f);
   // The three bounce flags go true, false, true, so a reader that slipped by one flag would show
   // up here.
   EXPECT_TRUE(received.explodeOnMaxBounce);
   EXPECT_FALSE(received.staticOnMaxBounce);
   EXPECT_TRUE(received.snapOnMaxBounce);
   EXPECT_FALSE(received.fade);
   EXPECT_FALSE(received.ignoreWater);
   // Reader and writer must stop at the same bit. If one field were read too wide or too narrow,
   // whatever follows in a shared stream would be misread.
   EXPECT_EQ(out.getBitPosition(), in.getBitPosition());
}

TEST_F(DebrisTest, APieceFallsAsTheReferenceAndTheTickCopiesTheFrameBefore)
{
   run("datablock DebrisData(Faller) { lifetime = 2; };");
   connect();
   run("new Debris(Piece) { dataBlock = Faller; }; Piece.init(\"0 0 1000\", \"0 0 0\");");
   SimObjectPtr<Debris> piece = dynamic_cast<Debris*>(Sim::findObject("Piece"));
   ASSERT_FALSE(piece.isNull());
   EXPECT_EQ(eval("Piece.lifetime"), "2");
   // Printed by debrisReference.py.
   const struct
   {
      // Gravity is added to the velocity before the velocity moves the piece: the first frame
      // drops 9.81 * 0.032 * 0.032, about 0.010045, and n frames drop that times n(n+1)/2. For
      // frame 10 that is 55 * 0.010045, about 0.5525, so 999.4475. The comparison is exact, so
      // float32 rounding, and with it the order of the operations, matters.
      U32 frame;
      F32 z;
   } heights[] = {{1, 999.9899291992188f}, {2, 999.9698486328125f}, {10, 999.4474487304688f}, {50, 987.1920166015625f}};
   U32 at = 0;
   F32 previous = 1000.0f;
   for (const auto& h : heights)
   {
      while (at < h.frame)
      {
         // Taken before the frame runs, this is the rendered height that the coming tick copies
         // into the object's own position.
         previous = piece->getRenderPosition().z;
         frame();
         at++;
      }
      EXPECT_EQ(piece->getRenderPosition().z, h.z) << "frame " << h.frame;
      // The tick runs before the frame's advance: the object stands where the last frame left it.
      EXPECT_EQ(piece->getPosition().z, previous) << "frame " << h.frame;
   }
   // The lifetime is used up in the advance of frame 63; the next tick deletes the piece.
   frame(63 - at);
   // 2 s divided by 0.032 s is 62.5, so 62 frames leave 0.016 s and the 63rd uses up the rest. The
   // remainder is held at exactly 0, not below, and the piece survives until the next tick.
   ASSERT_FALSE(piece.isNull());
   EXPECT_EQ(piece->getLifetime(), 0.0f);
   frame();
   EXPECT_TRUE(piece.isNull());
}

TEST_F(DebrisTest, ACappedPieceNeverFallsFasterThanItsCapAndOneFramesPull)
{
   run("datablock DebrisData(Capped) { lifetime = 5; terminalVelocity = 5; };");
   connect();
   SimObjectPtr<Debris> piece = throwPiece(clientData<DebrisData>("Capped"), Point3F(0, 0, 1000), Point3F(0, 0, 0));
   F32 fastest = 0.0f;
   // 100 frames are 3.2 s, inside the 5 s lifetime, so the piece exists throughout. Free fall
   // would pass 5 units per second in frame 16 (16 * 0.314 is 5.02), which leaves 84 frames to
   // test the cap.
   for (U32 i = 0; i < 100; i++)
   {
      frame();
      fastest = getMax(fastest, piece->getVelocity().len());
   }
   // The limit comes before a frame's gravity is added, so the speed can end a frame at up to 5 +
   // 0.314. The check after this one wants it above 5, which would fail if the cap came last.
   EXPECT_LE(fastest, 5.0f + 9.81f * 0.032f + 1e-5f);
   EXPECT_GT(fastest, 5.0f);
}

TEST_F(DebrisTest, TheRandomDrawsComeInTheirOrder)
{
   run("datablock DebrisData(Spun) { lifetime = 3; lifetimeVariance = 1; numBounces = 5; bounceVariance = 2;"
       " minSpinSpeed = 10; maxSpinSpeed = 100; velocity = 7; velocityVariance = 3; };");
   connect();
   DebrisData* data = clientData<DebrisData>("Spun");
   // Seeding directly before the throw matters: a draw by anything in between would shift the
   // sequence that mirror repeats from the same seed.
   MRandom::setScriptSeed(1234);
   SimObjectPtr<Debris> piece = throwPiece(data, Point3F(0, 0, 50), Point3F(0, 3, 4));
   MRandomLCG mirror(1234);
   // The draw from 0 to 1 is stretched to -1 to 1, which gives a lifetime of 2 to 4 s.
   const F32 lifetime = 3.0f + 1.0f * (2.0f * mirror.randF() - 1.0f);
   // A variance of 2 allows 2 * 2 + 1 = 5 outcomes, so the count lies in 3 to 7. The cast to U32
   // keeps the remainder from being negative.
   const S32 bounces = 5 + S32(U32(mirror.randI()) % 5u) - 2;
   const F32 spinX = 10.0f + 90.0f * mirror.randF();
   const F32 spinZ = (10.0f + 90.0f * mirror.randF()) * (0.1f + 0.4f * mirror.randF());
   const F32 speed = 7.0f + mirror.randFRange(-3.0f, 3.0f);
   EXPECT_EQ(piece->getLifetime(), lifetime);
   EXPECT_EQ(piece->getBounces(), bounces);
   EXPECT_EQ(piece->getSpin(), Point3F(spinX, 0.0f, spinZ));
   // Only the creator's direction is kept.
   EXPECT_NEAR(piece->getVelocity().len(), speed, 1e-5f);
   // The thrown velocity (0, 3, 4) has length 5, which is dropped for the drawn speed of 4 to 10;
   // the ratio of its parts, 4 to 3, must survive.
   EXPECT_NEAR(piece->getVelocity().z / piece->getVelocity().y, 4.0f / 3.0f, 1e-5f);
}

TEST_F(DebrisTest, UseRadiusMassScalesByTheBaseRadiusOnlyDownward)
{
   struct Case
   {
      F32 baseRadius;
      F32 radius, k;
   };
   // In both rows k is baseRadius divided by the radius: 0.1 / 0.2 is 0.5 and 0.5 / 0.5 is 1. With
   // k at 0.5 the elasticity 0.8 becomes 0.4, the friction 0.4 becomes 0.2 and the spin 100
   // becomes 50.
   for (const Case& c : {Case{0.1f, 0.2f, 0.5f}, Case{0.5f, 0.5f, 1.0f}})
   {
      // Equal spin limits take the randomness out, so the spin before scaling is exactly 100.
      run("datablock DebrisData(Light) { useRadiusMass = true; elasticity = 0.8; friction = 0.4;"
          " minSpinSpeed = 100; maxSpinSpeed = 100; baseRadius = " +
          std::to_string(c.baseRadius) + "; };");
      if (!mClient)
         connect();
      SimObjectPtr<Debris> piece = throwPiece(clientData<DebrisData>("Light"), Point3F(0, 0, 50), Point3F(0, 0, 0));
      EXPECT_FLOAT_EQ(piece->getRadius(), c.radius);
      EXPECT_FLOAT_EQ(piece->getElasticity(), 0.8f * c.k);
      EXPECT_FLOAT_EQ(piece->getFriction(), 0.4f * c.k);
      EXPECT_FLOAT_EQ(piece->getSpin().x, 100.0f * c.k);
      // The piece goes before its datablock, and the name Light is then free for the next pass.
      piece->deleteObject();
      run("Light.delete();");
   }
}

TEST_F(DebrisTest, TheEmittersTakeTheirFixedSizeKeys)
{
   F32 sizes[Debris::SizeKeys];
   // With the argument 2 the first three keys climb by 1 and the rest hold the third. Emitter 1
   // stays one unit below emitter 0 in every key.
   Debris::emitterSizes(0, 2.0f, sizes);
   const F32 first[] = {1, 2, 3, 3, 3, 3, 3, 3};
   for (U32 i = 0; i < Debris::SizeKeys; i++)
      EXPECT_EQ(sizes[i], first[i]) << i;
   Debris::emitterSizes(1, 2.0f, sizes);
   const F32 second[] = {0, 1, 2, 2, 2, 2, 2, 2};
   for (U32 i = 0; i < Debris::SizeKeys; i++)
      EXPECT_EQ(sizes[i], second[i]) << i;

   run("datablock ParticleData(Soot) { lifetimeMS = 500; };"
       "datablock ParticleEmitterData(Smoke) { particles = \"Soot\"; ejectionPeriodMS = 10; };"
       "datablock DebrisData(Smoking) { emitters[0] = Smoke; emitters[1] = Smoke; lifetime = 0.2; };");
   connect();
   SimObjectPtr<Debris> piece = throwPiece(clientData<DebrisData>("Smoking"), Point3F(0, 0, 50), Point3F(1, 0, 0));
   // The emitter is held apart from the piece, because it must still be reachable once the piece
   // is deleted.
   SimObjectPtr<ParticleEmitter> trail = piece->getEmitter(0);
   ASSERT_FALSE(trail.isNull());
   ASSERT_NE(piece->getEmitter(1), nullptr);
   frame(3);
   EXPECT_GT(trail->getLiveCount(), 0) << "the piece trails particles along its path";
   // 0.2 s is 6.25 frames, so the seventh uses up the lifetime and the eighth tick deletes the
   // piece. By then 256 ms have passed, less than the 500 ms a particle lives, so the trail still
   // has particles to finish.
   frame(5);
   EXPECT_TRUE(piece.isNull());
   ASSERT_FALSE(trail.isNull()) << "its emitters finish their particles";
   EXPECT_TRUE(trail->getDeleteWhenEmpty());
}

TEST_F(DebrisTest, WhenTheBouncesAreUsedUpItRestsSnapsOrExplodes)
{
   run("datablock ExplosionData(Pop) { lifetimeMS = 500; };"
       "datablock DebrisData(Rests) { staticOnMaxBounce = true; lifetime = 5; };"
       "datablock DebrisData(Snaps) { snapOnMaxBounce = true; numBounces = 2; lifetime = 5; maxSpinSpeed = 500;"
       " minSpinSpeed = 400; };"
       "datablock DebrisData(Pops) { explodeOnMaxBounce = true; explosion = Pop; lifetime = 5; };"
       "datablock DebrisData(Fizzles) { explodeOnMaxBounce = true; lifetime = 5; };");
   flatGround();
   connect();

   // Thrown down from 2 units up: the first ray that meets the ground rebounds it.
   SimObjectPtr<Debris> rests = throwPiece(clientData<DebrisData>("Rests"), Point3F(0, 0, 2), Point3F(1, 0, -10));
   // The pieces start 4 units apart in x, which later tells whose explosion was found.
   SimObjectPtr<Debris> snaps = throwPiece(clientData<DebrisData>("Snaps"), Point3F(4, 0, 2), Point3F(0, 0, -10));
   SimObjectPtr<Debris> pops = throwPiece(clientData<DebrisData>("Pops"), Point3F(8, 0, 2), Point3F(0, 0, -10));
   SimObjectPtr<Debris> fizzles = throwPiece(clientData<DebrisData>("Fizzles"), Point3F(12, 0, 2), Point3F(0, 0, -10));
   U32 frames = 0;
   // At 10 units per second a frame covers 0.32 units and a little more under gravity, so the
   // ground 2 units below is met in about six frames. The limit of 20 ends the loop if it never
   // is.
   while (!rests->isStatic() && frames++ < 20)
      frame();
   ASSERT_TRUE(rests->isStatic());
   // Reflected, its slide cut by the friction and all of it by the elasticity.
   EXPECT_GT(rests->getVelocity().z, 0.0f);
   // The slide began at 1 and must have lost some of it. The piece rests by its static flag, not
   // by its velocity, which still holds the rebound.
   EXPECT_LT(rests->getVelocity().x, 1.0f);
   EXPECT_GE(rests->getRenderPosition().z, -0.01f);
   const Point3F still = rests->getRenderPosition();
   // These frames also give the two exploding pieces the tick in which they are deleted.
   frame(3);
   EXPECT_EQ(rests->getRenderPosition(), still) << "a static piece moves no more";

   // Those that explode are gone in the next tick, with an explosion only where one is named.
   EXPECT_TRUE(pops.isNull());
   EXPECT_TRUE(fizzles.isNull());
   // Pop lives 500 ms, longer than the few frames since the impact, so its explosion still exists
   // to be counted.
   ASSERT_EQ(inConnection<Explosion>().size(), 1u);
   EXPECT_NEAR(inConnection<Explosion>()[0]->getPosition().x, 8.0f, 1e-4f);

   // The snapping one lies flat after its second bounce: its up axis is the world's.
   while (snaps->getBounces() > 0 && frames++ < 400)
      frame();
   ASSERT_LE(snaps->getBounces(), 0);
   // Column 2 of the matrix is the z axis. The piece has been spinning at 400 to 500 on its way,
   // so an upright axis comes from the snap and not from never having turned.
   const Point3F up = snaps->getRenderTransform().getColumn(2);
   EXPECT_NEAR(up.z, 1.0f, 1e-5f);
}

TEST_F(DebrisTest, ItFadesOverTheLastSecondOfItsLife)
{
   run("datablock DebrisData(Fading) { lifetime = 1.5; };"
       "datablock DebrisData(Solid) { lifetime = 1.5; fade = false; };");
   connect();
   SimObjectPtr<Debris> fading = throwPiece(clientData<DebrisData>("Fading"), Point3F(0, 0, 500), Point3F(0, 0, 0));
   SimObjectPtr<Debris> solid = throwPiece(clientData<DebrisData>("Solid"), Point3F(0, 0, 500), Point3F(0, 0, 0));
   // 0.32 s are gone and 1.18 s remain, more than the last second, so the alpha is still 1.
   frame(10);
   EXPECT_EQ(fading->getFadeAlpha(), 1.0f);
   // After 30 frames, 0.96 s, some 0.54 s remain. The alpha equals the seconds left, while the
   // piece with fade off stays at 1 with the same time left.
   frame(20);
   EXPECT_EQ(fading->getFadeAlpha(), fading->getLifetime());
   EXPECT_LT(fading->getFadeAlpha(), 1.0f);
   EXPECT_EQ(solid->getFadeAlpha(), 1.0f);
}
