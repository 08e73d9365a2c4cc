// Explosions without a window: the datablock's repairs and its wire form, calcExplosionCoverage,
// the refusal of links that lead back, and on a local connection the explosion's life in 32 ms
// ticks (its delay, its shape's life, the debris it throws, its size keys, its light), the
// camera shake's falloff, and a delayed explosion's sound heard through the wave writer.
#include "../../audioConfig.h"
#include "effectWorld.h"
#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "core/bitStream.h"
#include "game/effectGenerators.h"
#include "game/fx/particleEmitter.h"
#include "ts/tsShapeInstance.h"
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
class ExplosionTest : public EffectWorldTest
{
protected:
   void SetUp() override
   {
      EffectWorldTest::SetUp();
      // Plain sets neither a delay nor a shape, and its 1024 ms are exactly 32 ticks. The tests
      // use it as the ordinary explosion and as the target of a link.
      run("datablock ExplosionData(Plain) { lifetimeMS = 1024; };");
   }
};

// One repair: the text of the datablock's body, the line expected in the console, and the one
// field whose repaired value is read back. A star in the warning stands for a part that is not
// compared.
struct Repair
{
   const char* fields;
   const char* warning;
   const char* field;
   const char* value;
};
} // namespace

TEST_F(ExplosionTest, TheDatablocksRepairsSayWhatTheyChange)
{
   // Repairs move a value to the limit it broke: debrisThetaMin 50 comes down to the maximum 40,
   // lifetimeVariance 200 to the lifetime 100, lightStartRadius 30 to 20. In explosionScale only
   // the component that is 0 becomes 0.01.
   const Repair repairs[] = {
      {"explosionScale = \"0 1 1\";", "ExplosionData(Fixed)::onAdd: ExplosionScale components must be >= 0.01",
       "explosionScale", "0.01 1 1"},
      {"debrisNum = 5000;", "ExplosionData(Fixed) debrisNum > 1000", "debrisNum", "1000"},
      {"playSpeed = 0;", "ExplosionData(Fixed) playSpeed < 0.05", "playSpeed", "0.05"},
      {"delayMS = -1;", "ExplosionData(Fixed) delayMS < 0", "delayMS", "0"},
      {"debrisThetaMin = 50; debrisThetaMax = 40;", "ExplosionData(Fixed) debrisThetaMin > debrisThetaMax",
       "debrisThetaMin", "40"},
      {"debrisPhiMax = 400;", "ExplosionData(Fixed) debrisPhiMax > 360.0", "debrisPhiMax", "360"},
      {"debrisVelocity = 0;", "ExplosionData(Fixed) debrisVelocity < 0.1", "debrisVelocity", "0.1"},
      {"lifetimeMS = 0;", "ExplosionData(Fixed) lifetimeMS < 1", "lifetimeMS", "1"},
      {"lifetimeMS = 100; lifetimeVariance = 200;", "ExplosionData(Fixed) lifetimeVariance > lifetimeMS",
       "lifetimeVariance", "100"},
      {"delayMS = 50; delayVariance = 60;", "ExplosionData(Fixed) delayVariance > delayMS", "delayVariance", "50"},
      {"debrisNumVariance = -3;", "ExplosionData(Fixed) debrisNumVariance < 0", "debrisNumVariance", "0"},
      {"offset = -1;", "ExplosionData(Fixed) offset < 0.0", "offset", "0"},
      {"lightStartRadius = 30;", "ExplosionData - Fixed(*) - invalid value for lightStartRadius: Must be between 0 and 20",
       "lightStartRadius", "20"},
   };
   for (const Repair& r : repairs)
   {
      sLines.clear();
      run(std::string("datablock ExplosionData(Fixed) { ") + r.fields + " };");
      bool found = false;
      const std::string want = r.warning;
      // Without a star a printed line must match as a whole. With one, the text before the star
      // must open the line, and the text from two characters after the star, past the closing
      // parenthesis, may stand anywhere in it. For Fixed(*) that means the line opens with
      // "ExplosionData - Fixed(" and holds " - invalid value for lightStartRadius" with the rest.
      const size_t star = want.find('*');
      for (const PrintedLine& line : sLines)
         found = found || (star == std::string::npos ? line.text == want
                                                     : line.text.compare(0, star, want, 0, star) == 0 &&
                                                          line.text.find(want.substr(star + 2)) != std::string::npos);
      EXPECT_TRUE(found) << r.warning;
      EXPECT_EQ(eval(std::string("Fixed.") + r.field), r.value) << r.fields;
      run("Fixed.delete();");
   }
}

TEST_F(ExplosionTest, AValueThatIsNoNumberTakesTheRepairOrTheDefault)
{
   ExplosionData* data = new ExplosionData;
   // NaN fails every ordered comparison, so a test that only asks whether a value is too small
   // would let it pass. playSpeed ends at the same 0.05 that a written 0 is raised to.
   data->playSpeed = NAN;
   data->offset = INFINITY;
   data->camShakeAmp.x = NAN;
   data->debrisThetaMax = NAN;
   ASSERT_TRUE(data->registerObject());
   EXPECT_EQ(data->playSpeed, 0.05f);
   EXPECT_EQ(data->offset, 0.0f);
   EXPECT_EQ(data->camShakeAmp, Point3F(1, 1, 1));
   EXPECT_EQ(data->debrisThetaMax, 180.0f);
   data->deleteObject();
}

TEST_F(ExplosionTest, TheWireFormKeepsItsResolution)
{
   // Several values lie off the grid of the wire form, so that the loss shows: 100 and 1000 ms are
   // no multiples of 32, 2.25 has a second decimal and 2.555 a third.
   run("datablock ExplosionData(Sent) { explosionShape = \"" + at("blast.dts") +
       "\"; playSpeed = 0.5; delayMS = 100; lifetimeMS = 1000;"
       " debrisVelocity = 2.25; explosionScale = \"1.5 2 2.555\"; times[1] = 0.5; sizes[1] = \"3 3 3\";"
       " lightStartRadius = 10; lightStartColor = \"0.5 0.25 1 0.5\"; offset = 0.75; particleDensity = 20000; };");
   ExplosionData* sent = nullptr;
   ASSERT_TRUE(Sim::findObject("Sent", sent));
   U8 bytes[1024] = {};
   BitStream out(bytes, sizeof(bytes));
   sent->packData(&out);
   BitStream in(bytes, sizeof(bytes));
   ExplosionData received;
   received.unpackData(&in);
   EXPECT_STREQ(received.explosionShapeName, sent->explosionShapeName);
   EXPECT_EQ(received.playSpeed, 0.5f);
   EXPECT_EQ(received.delayMS, 96) << "times travel in 32 ms units";
   // 1000 / 32 is 31.25, cut to 31 units, which is 992 ms. In the same way 100 ms becomes 3 units,
   // or 96 ms.
   EXPECT_EQ(received.lifetimeMS, 992);
   // The velocity is cut to tenths and the scale below to hundredths: 2.25 arrives as 2.2 and
   // 2.555 as 2.55, neither rounded up.
   EXPECT_EQ(received.debrisVelocity, 2.2f);
   EXPECT_EQ(received.explosionScale, Point3F(1.5f, 2.0f, 2.55f));
   // A key time travels as a fraction of 255, cut downward: 0.5 * 255 is 127.5 and becomes 127.
   EXPECT_EQ(received.times[1], 127.0f / 255.0f);
   EXPECT_EQ(received.sizes[1], Point3F(3, 3, 3));
   EXPECT_EQ(received.sizes[2], Point3F(1, 1, 1)) << "keys after the first at 1 are not sent";
   // The range of 0 to 20 is spread over 255 steps of about 0.078, and the check allows one step
   // of error.
   EXPECT_NEAR(received.lightStartRadius, 10.0f, 20.0f / 255.0f);
   // Written with alpha 0.5, the colour arrives with 1, so its alpha does not survive the trip.
   EXPECT_EQ(received.lightStartColor.alpha, 1.0f);
   EXPECT_EQ(received.offset, 0.75f);
   // Saturating matters: 20000 cut to its low 14 bits would come out as 20000 - 16384 = 3616, a
   // plausible but wrong density.
   EXPECT_EQ(received.particleDensity, 16383) << "saturated at its 14 bits";
}

TEST_F(ExplosionTest, CoverageNeedsAServerObjectAndAClearRay)
{
   // A failed lookup gives 1, the same answer as a clear ray, so a script can tell the two apart
   // only by the console line.
   EXPECT_EQ(eval("calcExplosionCoverage(\"0 0 0\", 999999, 0)"), "1");
   EXPECT_TRUE(printed("calcExplosionCoverage: couldn't find object: 999999"));
   run("new SceneObject(Loose);");
   EXPECT_EQ(eval("calcExplosionCoverage(\"0 0 0\", Loose, 0)"), "1");
   EXPECT_TRUE(printed("calcExplosionCoverage: object is on the client, or not in the container system"));

   // A crate behind a wall: the ray to it is blocked, the one from a unit above is clear; a
   // ceiling just above the point blocks that way too.
   copyShape("losplain.dts");
   run("datablock StaticShapeData(BoxData) { shapeFile = \"" + at("losplain.dts") +
       "\"; };"
       "new StaticShape(Target) { dataBlock = BoxData; position = \"10 0 0\"; };"
       "new StaticShape(Wall) { dataBlock = BoxData; position = \"5 0 0\"; scale = \"0.1 3 0.25\"; };");
   const std::string mask = std::to_string(U32(StaticShapeObjectType));
   // One clear ray of the two is enough for 1. The wall, scaled to a quarter of its height, stops
   // the direct ray but lies below the one that starts a unit higher.
   EXPECT_EQ(eval("calcExplosionCoverage(\"0 0 0\", Target, " + mask + ")"), "1");
   // At z 0.9 the ceiling lies between the point and the start of the upper ray, so that ray is
   // lost too. The wall still stops the lower one, and the result drops to 0.
   run("new StaticShape(Ceiling) { dataBlock = BoxData; position = \"0 0 0.9\"; scale = \"2 2 0.1\"; };");
   EXPECT_EQ(eval("calcExplosionCoverage(\"0 0 0\", Target, " + mask + ")"), "0");
   // The target's own box never blocks its rays.
   EXPECT_EQ(eval("calcExplosionCoverage(\"10 0 5\", Target, " + mask + ")"), "1");
}

TEST_F(ExplosionTest, WithoutAConnectionToAServerNoEffectObjectRegisters)
{
   run("datablock DebrisData(Shard) { lifetime = 1; };"
       "datablock SplashData(Splosh) { lifetimeMS = 100; };"
       "new Explosion(E) { dataBlock = Plain; };"
       "new Debris(D) { dataBlock = Shard; };"
       "new Splash(S) { dataBlock = Splosh; };");
   // No connect() comes before this, so each registration must fail. The three isObject answers
   // are joined into one string, and 000 means that none of the names exists.
   EXPECT_EQ(eval("isObject(E) @ isObject(D) @ isObject(S)"), "000");
}

TEST_F(ExplosionTest, LinksThatLeadBackAreRefusedOnceAndMakeNoExplosion)
{
   // A loop can be closed only once both ends exist, so the last link of each is set on a finished
   // datablock. Ring points at itself; Thrower leads to Shard and Shard back to Thrower. Fine
   // leads into that second loop but is no part of it.
   run("datablock ExplosionData(Ring) { lifetimeMS = 100; };"
       "Ring.subExplosion[2] = Ring;"
       "datablock DebrisData(Shard) { lifetime = 1; };"
       "datablock ExplosionData(Thrower) { debris = Shard; };"
       "Shard.explosion = Thrower;"
       "datablock ExplosionData(Fine) { subExplosion[0] = Plain; debris = Shard; };");
   connect();
   for (const char* name : {"Ring", "Thrower"})
   {
      ExplosionData* data = nullptr;
      ASSERT_TRUE(Sim::findObject(name, data));
      // Anything printed while declaring and connecting is dropped, so the count of one below
      // belongs to this preload alone.
      sLines.clear();
      char error[256] = "";
      EXPECT_FALSE(data->preload(false, error)) << name;
      // The message names the datablock through which the loop returns: Ring for the link to
      // itself, Shard for Thrower.
      const std::string refusal = std::string("ExplosionData(") + name + ") refers back to itself through " +
                                  (std::string(name) == "Ring" ? "Ring" : "Shard");
      EXPECT_STREQ(error, refusal.c_str());
      EXPECT_EQ(countPrinted(refusal), 1u);
      EXPECT_TRUE(data->isRefused());
      EXPECT_EQ(explodeAt(data, Point3F(0, 0, 0)), nullptr) << name;
   }
   // A link that reaches a refused datablock without coming back is not a cycle of its own.
   ExplosionData* fine = nullptr;
   // From Fine the links enter Thrower and Shard, which lead round without ever reaching Fine
   // again. The search has to end all the same and report nothing.
   ASSERT_TRUE(Sim::findObject("Fine", fine));
   EXPECT_EQ(fine->findCycle(), nullptr);
   EXPECT_TRUE(inConnection<Explosion>().empty());
}

TEST_F(ExplosionTest, AChainOfSubExplosionsStopsAtSixteen)
{
   // Twenty explosions, each starting the next at once: no cycle, but a chain.
   run("datablock ExplosionData(Link19) { lifetimeMS = 100; };");
   // Built from the end backward, because each datablock names the next one, which must exist
   // already.
   for (S32 i = 18; i >= 0; i--)
      run("datablock ExplosionData(Link" + std::to_string(i) + ") { lifetimeMS = 100; subExplosion[0] = Link" +
          std::to_string(i + 1) + "; };");
   connect();
   ExplosionData* first = nullptr;
   ASSERT_TRUE(Sim::findObject("Link0", first));
   // No frame runs here: without a delay each explosion starts the one below it inside its own
   // registration, so this single call builds the whole chain. Links 0 to 16 appear, 17 to 19 do
   // not.
   ASSERT_NE(explodeAt(first, Point3F(0, 0, 0)), nullptr);
   EXPECT_EQ(inConnection<Explosion>().size(), 17u) << "the first and sixteen below it";
}

TEST_F(ExplosionTest, ItExplodesInTheFirstTickPastItsDelayAndAtOnceWithoutOne)
{
   run("datablock ExplosionData(Later) { delayMS = 100; lifetimeMS = 2000; };");
   connect();
   SimObjectPtr<Explosion> now = explodeAt(clientData<ExplosionData>("Plain"), Point3F(0, 0, 0));
   ASSERT_FALSE(now.isNull());
   EXPECT_TRUE(now->hasExploded()) << "a delay of 0 explodes inside onAdd";
   SimObjectPtr<Explosion> later = explodeAt(clientData<ExplosionData>("Later"), Point3F(0, 0, 0));
   ASSERT_FALSE(later.isNull());
   // The ticks end at 32, 64, 96 and 128 ms. 96 is still short of the delay of 100, so the fourth
   // is the first that may explode it.
   for (U32 tick = 1; tick <= 4; tick++)
   {
      frame();
      EXPECT_EQ(later->hasExploded(), tick == 4) << "tick at " << tick * 32 << " ms";
   }
   EXPECT_EQ(later->getCurrentTime(), 128u);

   // A shapeless explosion goes at its life, counted from its creation.
   while (!now.isNull() && now->getCurrentTime() < 2000)
      frame();
   // The loop's bound of 2000, well past Plain's 1024 ms, turns an explosion that never ends into
   // a failure here and not an endless loop.
   EXPECT_TRUE(now.isNull());
}

TEST_F(ExplosionTest, AnExplosionWhoseDelayReachesItsLifeGoesUnexploded)
{
   // The life runs out in the tick at 416 ms, the first past 400, and the delay only in the one at
   // 512 ms, so the removal comes before the explosion could happen.
   run("datablock ExplosionData(Late) { delayMS = 500; lifetimeMS = 400; };");
   connect();
   SimObjectPtr<Explosion> late = explodeAt(clientData<ExplosionData>("Late"), Point3F(0, 0, 0));
   ASSERT_FALSE(late.isNull());
   while (!late.isNull())
   {
      EXPECT_FALSE(late->hasExploded());
      frame();
   }
}

TEST_F(ExplosionTest, TheShapesAmbientSequenceAtHalfSpeedLivesFourSeconds)
{
   // lifetimeMS is left unset because the shape decides here: 4000 ms at half speed means that the
   // sequence itself takes 2000 ms.
   run("datablock ExplosionData(Shaped) { explosionShape = \"" + at("blast.dts") +
       "\"; playSpeed = 0.5; explosionScale = \"2 2 2\"; };");
   connect();
   SimObjectPtr<Explosion> explosion = explodeAt(clientData<ExplosionData>("Shaped"), Point3F(3, 4, 5));
   ASSERT_FALSE(explosion.isNull());
   ASSERT_NE(explosion->getShapeInstance(), nullptr);
   EXPECT_EQ(explosion->getEndingTime(), 4000u);
   EXPECT_EQ(explosion->getScale(), Point3F(2, 2, 2));
   EXPECT_EQ(explosion->getPosition(), Point3F(3, 4, 5));
   // 124 ticks reach 3968 ms and the 125th reaches 4000, so the explosion goes in the tick that
   // equals its ending time, not in the one after.
   frame(124);
   ASSERT_FALSE(explosion.isNull()) << "alive at 3968 ms";
   frame();
   EXPECT_TRUE(explosion.isNull()) << "gone at 4000 ms";
}

TEST_F(ExplosionTest, TheDebrisCountSpreadsOverItsVariance)
{
   // The count is drawn from 3 - 5 = -2 up to 3 + 5 = 8, and anything below 1 throws nothing.
   run("datablock DebrisData(Shard) { lifetime = 1; };"
       "datablock ExplosionData(Spray) { debris = Shard; debrisNum = 3; debrisNumVariance = 5; };");
   connect();
   ExplosionData* spray = clientData<ExplosionData>("Spray");
   U32 least = 100;
   U32 most = 0;
   bool none = false;
   for (S32 seed = 1; seed <= 60; seed++)
   {
      // Seeding the explosions' own generator makes each round repeatable. The many seeds are
      // needed for both the top count of 8 and a round without debris to turn up.
      EffectGenerators::explosion().setSeed(seed * 7919);
      SimObjectPtr<Explosion> explosion = explodeAt(spray, Point3F(0, 0, 10));
      ASSERT_FALSE(explosion.isNull());
      const U32 pieces = inConnection<Debris>().size();
      least = getMin(least, pieces);
      most = getMax(most, pieces);
      none = none || pieces == 0;
      // inConnection returns a list of its own, so deleting pieces while walking it does not
      // disturb the loop. They must go before the next round, whose count would otherwise include
      // them.
      for (Debris* piece : inConnection<Debris>())
      {
         EXPECT_EQ(piece->getPosition(), Point3F(0, 0, 10.5f)) << "half a unit above the centre";
         EXPECT_NEAR(piece->getVelocity().len(), 2.0f, 1e-5f);
         piece->deleteObject();
      }
      explosion->deleteObject();
   }
   EXPECT_EQ(most, 8u);
   EXPECT_TRUE(none) << "negative counts give none";
}

TEST_F(ExplosionTest, TheSizeKeysBlendAndEqualTimesGiveTheLaterKey)
{
   run("datablock ExplosionData(Growing) { lifetimeMS = 1024; times[0] = 0; times[1] = 0.5; times[2] = 1;"
       " times[3] = 1; sizes[0] = \"1 1 1\"; sizes[1] = \"3 3 3\"; sizes[2] = \"0 0 0\"; sizes[3] = \"5 5 5\"; };");
   connect();
   SimObjectPtr<Explosion> explosion = explodeAt(clientData<ExplosionData>("Growing"), Point3F(0, 0, 0));
   ASSERT_FALSE(explosion.isNull());
   // 256 of 1024 ms is 0.25, halfway between the keys at 0 and 0.5, so the sizes 1 and 3 blend to
   // 2. The test calls updateSizes itself before it reads the scale.
   frame(8); // a quarter of the life
   explosion->updateSizes();
   EXPECT_EQ(explosion->getScale(), Point3F(2, 2, 2));
   // 768 ms is 0.75, halfway from 3 to 0, which is 1.5. Key 3 shares the time 1 with key 2 and
   // must not pull the size toward 5 before then.
   frame(16); // three quarters
   explosion->updateSizes();
   EXPECT_EQ(explosion->getScale(), Point3F(1.5f, 1.5f, 1.5f));

   // Two equal key times give the later key.
   run("datablock ExplosionData(Sudden) { lifetimeMS = 1024; times[1] = 0; sizes[1] = \"4 4 4\"; };");
   SimObjectPtr<Explosion> sudden = explodeAt(clientData<ExplosionData>("Sudden"), Point3F(0, 0, 0));
   ASSERT_FALSE(sudden.isNull());
   // No frame has passed, and the first two keys share the time 0. Blending by the distance
   // between them would divide by zero, so the later key is taken as it stands.
   sudden->updateSizes();
   EXPECT_EQ(sudden->getScale(), Point3F(4, 4, 4));

   // A per-instance copy keeps the keys.
   run("new ScriptObject(Source);");
   ExplosionData* growing = nullptr;
   ASSERT_TRUE(Sim::findObject("Growing", growing));
   // The leading $$ marks the value as one to be worked out for each copy, and
   // cloneWithSubstitutions puts the resulting 2048 into the new datablock.
   run("Growing.setFieldValue(\"lifetimeMS\", \"$$ 2048\");");
   ExplosionData* copy = growing->cloneWithSubstitutions(Sim::findObject("Source"));
   ASSERT_NE(copy, growing);
   EXPECT_EQ(copy->lifetimeMS, 2048);
   for (U32 i = 0; i < ExplosionData::KeyCount; i++)
   {
      EXPECT_EQ(copy->times[i], growing->times[i]);
      EXPECT_EQ(copy->sizes[i], growing->sizes[i]);
   }
   // The test owns the copy and has not registered it, so plain delete is used and not
   // deleteObject.
   delete copy;
}

TEST_F(ExplosionTest, ItsLightGrowsAndChangesColourOverItsLife)
{
   run("datablock ExplosionData(Bright) { lifetimeMS = 1024; lightStartRadius = 2; lightEndRadius = 10;"
       " lightStartColor = \"1 0 0 1\"; lightEndColor = \"0 0 1 1\"; };");
   connect();
   SimObjectPtr<Explosion> explosion = explodeAt(clientData<ExplosionData>("Bright"), Point3F(1, 2, 3));
   ASSERT_FALSE(explosion.isNull());
   EXPECT_TRUE(Sim::getLightSet()->isMember(explosion));
   // 512 of 1024 ms is one half: the radius, on its way from 2 to 10, stands at 6, red has fallen
   // from 1 to 0.5 and blue has risen to 0.5.
   frame(16); // half the life
   LightManager lights;
   explosion->registerLights(&lights, false);
   EXPECT_EQ(explosion->getLight().radius, 6.0f);
   EXPECT_EQ(explosion->getLight().colour.red, 0.5f);
   EXPECT_EQ(explosion->getLight().colour.blue, 0.5f);
   EXPECT_EQ(explosion->getLight().position, Point3F(1, 2, 3));
   EXPECT_EQ(explosion->getLight().type, LightRecord::Point);
}

TEST_F(ExplosionTest, TheEmittersOutliveTheExplosion)
{
   // Only emitter[1] is set, so slot 0 must stay null and not be filled by moving the other up.
   // The explosion lives 320 ms and a particle 2000 ms, so after 13 frames (416 ms) the explosion
   // is gone while the trail still has particles.
   run("datablock ParticleData(Soot) { lifetimeMS = 2000; };"
       "datablock ParticleEmitterData(Smoke) { particles = \"Soot\"; ejectionPeriodMS = 10; };"
       "datablock ExplosionData(Smoky) { lifetimeMS = 320; emitter[1] = Smoke; particleEmitter = Smoke;"
       " particleDensity = 12; };");
   connect();
   SimObjectPtr<Explosion> explosion = explodeAt(clientData<ExplosionData>("Smoky"), Point3F(0, 0, 0));
   ASSERT_FALSE(explosion.isNull());
   EXPECT_EQ(explosion->getEmitter(0), nullptr);
   SimObjectPtr<ParticleEmitter> trail = explosion->getEmitter(1);
   ASSERT_FALSE(trail.isNull());
   frame(3);
   EXPECT_GT(trail->getLiveCount(), 0);
   frame(10);
   EXPECT_TRUE(explosion.isNull());
   ASSERT_FALSE(trail.isNull());
   EXPECT_TRUE(trail->getDeleteWhenEmpty());
}

TEST(ExplosionShakeTest, TheShakeFallsOffWithDistanceAndStopsAtTheRadius)
{
   struct Case
   {
      F32 distance, radius;
      bool shakes;
      F32 factor;
   };
   // At distance 0 the amplitude is unchanged, and a radius of 0 shakes nothing. The radius itself
   // already lies outside, as 10 of 10 gives false. At half the radius only 1/36 is left, far
   // below a linear fall, with x and z scaled alike.
   for (const Case& c : {Case{0, 10, true, 1.0f}, Case{5, 10, true, 1.0f / 36.0f}, Case{10, 10, false, 0},
                         Case{11, 10, false, 0}, Case{1, 0, false, 0}})
   {
      Point3F amplitude;
      EXPECT_EQ(Explosion::shakeAmplitude(Point3F(1, 2, 3), c.distance, c.radius, amplitude), c.shakes)
         << c.distance;
      if (c.shakes)
      {
         EXPECT_FLOAT_EQ(amplitude.x, c.factor);
         EXPECT_FLOAT_EQ(amplitude.z, 3.0f * c.factor);
      }
   }
}

namespace
{
/// Explosions heard through OpenAL Soft's wave writer in real time: one 32 ms client frame for
/// each 32 ms of the clock, while the device mixes into a mono 22050 Hz file that is read back
/// once it closes.
class ExplosionSoundSlowTest : public ExplosionTest
{
protected:
   void SetUp() override
   {
      ExplosionTest::SetUp();
      std::filesystem::copy_file(std::string(VELMAR_TEST_DATA) + "/sounds/tone440.wav", at("tone440.wav"));
      ResourceManager->setModPathsFromText(mScratch.c_str());
      mRecording = at("heard.wav");
      // The configuration and the recording's path must be in place before initDriver opens the
      // device. 110 samples are 5 ms at 22050 Hz, which sets how finely the start of a sound can
      // be placed in the file.
      useWaveConfig(at("alsoft-wave.conf"), mRecording, false, 110);
      ASSERT_TRUE(Audio::initDriver());
   }

   void TearDown() override
   {
      // loudness() may have closed the driver already, so this can be its second shutdown in a
      // test. When a test stops early, it is the only one.
      Audio::shutdownDriver();
      unsetenv("ALSOFT_CONF");
      ExplosionTest::TearDown();
   }

   /// Client frames at the pace of the clock for ms.
   static void framesFor(U32 ms)
   {
      // A frame runs only once its full 32 ms have passed, so the game does not get ahead of the
      // clock. If a sleep runs long, the inner loop catches up with several frames. The end is
      // rounded up to whole frames: 600 ms take 19 of them, 608 ms.
      const U32 start = Platform::getRealMilliseconds();
      U32 played = 0;
      while (played < ms)
      {
         std::this_thread::sleep_for(std::chrono::milliseconds(2));
         while (played + ProcessList::TickMs <= Platform::getRealMilliseconds() - start)
         {
            frame();
            played += ProcessList::TickMs;
         }
      }
   }

   /// The RMS of each 5 ms window of the recording, once the device is closed.
   std::vector<F64> loudness()
   {
      // The file is complete only when the device has closed, so this must come before the
      // reading.
      Audio::shutdownDriver();
      const std::vector<S16> samples = readRecording(mRecording);
      std::vector<F64> windows;
      const size_t window = 110; // 5 ms at 22050 Hz
      // A last window of fewer than 110 samples is dropped.
      for (size_t w = 0; w + window <= samples.size(); w += window)
      {
         // Summed as F64, because 110 squares of full-scale samples come to about 1.2e11, far too
         // much for 32 bits.
         F64 sum = 0;
         for (size_t i = 0; i < window; i++)
            sum += F64(samples[w + i]) * F64(samples[w + i]);
         windows.push_back(std::sqrt(sum / window));
      }
      return windows;
   }

   std::string mRecording;
};
} // namespace

// A quiet marker tone and a delayed explosion's loud one start in the same frame: the
// explosion's sound is heard from the tick it explodes in (128 ms on), within a frame either
// way of the clock.
TEST_F(ExplosionSoundSlowTest, ADelayedExplosionsSoundStartsInTheTickItExplodes)
{
   run("datablock AudioDescription(Flat) { volume = 1; is3D = false; };"
       "datablock AudioDescription(Quiet) { volume = 0.1; is3D = false; };"
       "datablock AudioProfile(Boom) { filename = \"" + at("tone440.wav") + "\"; description = Flat; };"
       "datablock AudioProfile(Marker) { filename = \"" + at("tone440.wav") + "\"; description = Quiet; };"
       "datablock ExplosionData(Loud) { soundProfile = Boom; delayMS = 100; lifetimeMS = 1000; };");
   connect();
   // The datablocks are prepared before anything plays, so that none of this work falls between
   // the marker and the explosion.
   ExplosionData* loud = clientData<ExplosionData>("Loud");
   clientData<AudioProfile>("Marker");
   clientData<AudioProfile>("Boom");
   // The marker shows in the recording when the explosion was created, so the delay can be
   // measured inside the file without knowing when the file itself began. Nothing slow may come
   // between the two calls.
   ASSERT_NE(eval("alxPlay(Marker)"), "0");
   ASSERT_NE(explodeAt(loud, Point3F(0, 0, 0)), nullptr);
   framesFor(600);

   const std::vector<F64> windows = loudness();
   // The tone at half scale has an RMS of some 11,585, the marker's (a tenth of its volume)
   // some 185; together they are well over 6,000 whatever their phases. The device mixes every
   // 5 ms, so a sound starts in the recording within 5 ms of when it was played.
   size_t marker = windows.size(), boom = windows.size();
   // Finds the first window past each threshold; the size of the list means not found. A window
   // above 6000 is also above 100, so the marker is never found later than the explosion and the
   // unsigned subtraction below cannot wrap.
   for (size_t w = 0; w < windows.size(); w++)
   {
      if (marker == windows.size() && windows[w] > 100.0)
         marker = w;
      if (boom == windows.size() && windows[w] > 6000.0)
         boom = w;
   }
   ASSERT_LT(marker, windows.size()) << "the marker was heard";
   ASSERT_LT(boom, windows.size()) << "the explosion was heard";
   // Four windows, or 20 ms, after the marker the explosion must still be silent; a loud window
   // here would mean that its sound began when it was created.
   EXPECT_LT(windows[marker + 4], 1000.0) << "the marker alone is quiet";
   const F64 after = F64(boom - marker) * 5.0;
   // The tick at 128 ms with one frame of 32 ms allowed either way gives the limits 96 and 160.
   EXPECT_GE(after, 96.0);
   EXPECT_LE(after, 160.0);
}
