// Wave modifiers with a generator the test controls: the waveforms, pulses and rests, speed
// changes, riders in step with their wave, the labels and ranges script sees, the creation
// errors, and what the value datablocks carry to a client.
#include "kitTest.h"
#include "math/mQuat.h"
#include "math/mRandom.h"
#include "zph/xm/zphXM_Wave.h"
#include "zph/zphEffectWrapper.h"
#include <cmath>
#include <memory>

namespace
{
/// Gives its values in turn (the last one again when they run out); randF is value * 2^-31.
class FakeRandom : public MRandomGenerator
{
public:
   // At least one value is required, since the last one is repeated for ever and size() - 1 has no
   // meaning for an empty list.
   explicit FakeRandom(std::vector<S32> values) : mValues(std::move(values)) {}
   // Seeding is ignored, so nothing the code under test does can shift the sequence.
   void setSeed(S32) override {}
   // The place moves on only while it is before the last value: {a, b} gives a, b, b and so on.
   S32 randI() override { return mValues[mNext < mValues.size() - 1 ? mNext++ : mNext]; }

private:
   std::vector<S32> mValues;
   size_t mNext = 0;
};

class XfmWaveTest : public KitTest
{
protected:
   void TearDown() override
   {
      // A test hands over the address of a local generator, so the pointer is reset after each
      // test; otherwise the next one would draw from an object that no longer exists.
      zphXM_setRandomGenerator(nullptr);
      KitTest::TearDown();
   }

   // A null result can also mean that the datablock exists but refused to create its modifier,
   // which the creation test relies on.
   static std::unique_ptr<zphXM_Base> make(const char* name)
   {
      zphXM_BaseData* data = dynamic_cast<zphXM_BaseData*>(Sim::findObject(name));
      EXPECT_NE(data, nullptr) << name;
      return std::unique_ptr<zphXM_Base>(data ? data->create(&sWrapper, true) : nullptr);
   }

   static zphXM_Params casterParams()
   {
      zphXM_Params params;
      params.position.set(0, 0, 100);
      return params;
   }

   // Static so that the static make can use it, and so that it outlives the modifiers of every
   // test.
   static zphEffectWrapper sWrapper;
};

zphEffectWrapper XfmWaveTest::sWrapper;

/// Updates every 32 ms from 32 ms on; the record of the update at each time asked for.
std::vector<zphXM_Params> run(zphXM_Base* wave, zphXM_Base* rider, const std::vector<F32>& times)
{
   std::vector<zphXM_Params> records;
   size_t next = 0;
   // Ends only once each time has been recorded, so the times must be in rising order and lie
   // close to a multiple of 0.032.
   for (S32 tick = 1; next < times.size(); tick++)
   {
      // Multiplied from the tick rather than summed, so rounding errors do not build up over long
      // runs.
      const F32 elapsed = F32(tick) * 0.032f;
      // A new record each tick, because a wave that adds to a field would otherwise add to its own
      // earlier result.
      zphXM_Params params;
      params.position.set(0, 0, 100);
      // The wave goes before its rider, which takes the phase and the rest state from it.
      wave->updateParams(0.032f, elapsed, params);
      if (rider)
         rider->updateParams(0.032f, elapsed, params);
      // Half a tick either way finds the nearest update, and the loop lets one update serve
      // several requested times.
      while (next < times.size() && std::fabs(elapsed - times[next]) < 0.016f)
      {
         records.push_back(params);
         next++;
      }
   }
   return records;
}
} // namespace

TEST_F(XfmWaveTest, WaveformsMapThePhase)
{
   // 0x40000000 times 2^-31 is 0.5, the value Noise must then give at every phase.
   FakeRandom random({S32(0x40000000)});
   zphXM_setRandomGenerator(&random);
   struct Row
   {
      S32 kind;
      F32 at0, at25, at50;
   };
   // Phases map to 0 .. 1, with the sine starting at its low point, (1 - cos(2 pi p)) / 2, so a
   // phase of 0.5 is its top. The number 17 is no known kind and must give the sine's values.
   const Row rows[] = {
      {zphXM_Waveform::Sine, 0, 0.5f, 1},     {zphXM_Waveform::None, 0, 0.5f, 1},
      {zphXM_Waveform::Square, 0, 1, 1},      {zphXM_Waveform::Triangle, 0, 0.5f, 1},
      {zphXM_Waveform::Sawtooth, 0, 0.25f, 0.5f}, {zphXM_Waveform::Noise, 0.5f, 0.5f, 0.5f},
      {zphXM_Waveform::One, 1, 1, 1},         {17, 0, 0.5f, 1},
   };
   for (const Row& row : rows)
   {
      const zphXM_Waveform* form = zphXM_Waveform::find(row.kind);
      EXPECT_NEAR(form->evaluate(0.0f), row.at0, 1e-6f) << row.kind;
      EXPECT_NEAR(form->evaluate(0.25f), row.at25, 1e-6f) << row.kind;
      EXPECT_NEAR(form->evaluate(0.5f), row.at50, 1e-6f) << row.kind;
   }
   // The table ends at half a wave, where the square is still high; its low half needs a check of
   // its own.
   EXPECT_EQ(zphXM_Waveform::find(zphXM_Waveform::Square)->evaluate(0.75f), 0.0f);
}

TEST_F(XfmWaveTest, ASineOnAHeightRisesAndFallsAndStartsItsNextPulseAtOnce)
{
   run("datablock zphXM_WaveScalarData(Bob) { parameter = \"pos.z\"; speed = 2; };");
   std::unique_ptr<zphXM_Base> bob = make("Bob");
   // The leading :: picks the helper above, since a plain run inside a test means the fixture's
   // function that executes script.
   const std::vector<zphXM_Params> records = ::run(bob.get(), nullptr, {0.128f, 0.256f, 0.512f});
   // At 2 waves a second, 0.128 s is phase 0.256, where the sine gives 0.518845, added to height
   // 100.
   EXPECT_NEAR(records[0].position.z, 100.518845f, 1e-5f);
   EXPECT_NEAR(records[1].position.z, 100.99858f, 1e-5f) << "near the top a quarter second in (phase 0.512)";
   // The first pulse (one wave) ended at 0.5 s; the rest of no length is skipped and the next
   // pulse begins in the same update.
   EXPECT_NEAR(records[2].position.z, 100.005674f, 1e-5f);
}

TEST_F(XfmWaveTest, PulsesRestsAndSpeedsFollowTheirCounts)
{
   // At one wave a second Pulsed moves for 3 s and rests for 2: it rests from 3 to 5 and again
   // from 8 to 10.
   run("datablock zphXM_WaveScalarData(Pulsed) { waveform = \"sawtooth\"; parameter = \"pos.x\"; op = \"replace\";"
       " wavesPerPulse = 3; wavesPerRest = 2; offDutyT = 0.25; a = 0; b = 1; };"
       "datablock zphXM_WaveScalarData(Steady : Pulsed) { wavesPerRest = 0; };"
       "datablock zphXM_WaveScalarData(Faster : Pulsed) { wavesPerPulse = 1; wavesPerRest = 0; acceleration = 0.5; };");
   std::unique_ptr<zphXM_Base> pulsed = make("Pulsed");
   // The times lie just before and just after each change at 3, 5 and 8 s, so a pulse or rest
   // miscounted by one wave would show.
   const std::vector<F32> times = {0.512f, 2.912f, 3.104f, 4.896f, 5.12f, 7.904f, 8.096f};
   const std::vector<zphXM_Params> records = ::run(pulsed.get(), nullptr, times);
   const bool resting[] = {false, false, true, true, false, false, true};
   for (size_t i = 0; i < times.size(); i++)
      if (resting[i])
         EXPECT_EQ(records[i].position.x, 0.25f) << "offDutyT at " << times[i];
      else
         EXPECT_NEAR(records[i].position.x, times[i] - std::floor(times[i]), 1e-4f) << "the wave at " << times[i];

   std::unique_ptr<zphXM_Base> steady = make("Steady");
   // 399 ticks last about 12.8 s and cross the ends of four pulses, at 3, 6, 9 and 12 s; none may
   // show a rest when the rest has no waves.
   for (S32 tick = 1; tick < 400; tick++)
   {
      zphXM_Params params;
      steady->updateParams(0.032f, tick * 0.032f, params);
      ASSERT_FALSE(static_cast<zphXM_WaveBase*>(steady.get())->isResting()) << tick;
   }

   // Each pulse of one wave multiplies the speed by 1.5, giving 1, 1.5, 2.25 and so on. Thirteen
   // steps reach about 194.6, so the next would pass 200 and is cut to it.
   std::unique_ptr<zphXM_Base> faster = make("Faster");
   zphXM_WaveBase* wave = static_cast<zphXM_WaveBase*>(faster.get());
   std::vector<F32> speeds = {wave->getSpeed()};
   for (S32 tick = 1; tick < 2000 && speeds.size() < 20; tick++)
   {
      zphXM_Params params;
      faster->updateParams(0.032f, tick * 0.032f, params);
      // Only changes are stored, so once the cap is reached the list stops growing and its last
      // entry is the cap.
      if (wave->getSpeed() != speeds.back())
         speeds.push_back(wave->getSpeed());
   }
   ASSERT_GE(speeds.size(), 3u);
   EXPECT_EQ(speeds[0], 1.0f);
   EXPECT_EQ(speeds[1], 1.5f);
   EXPECT_EQ(speeds[2], 2.25f);
   EXPECT_EQ(speeds.back(), 200.0f) << "capped";
}

TEST_F(XfmWaveTest, ARiderMovesInStepAndRestsWithItsWave)
{
   // Lead moves for one second and rests for the next. Follow names no waveform and so takes the
   // wave's sawtooth, stretched to 0 .. 2.
   run("datablock zphXM_WaveScalarData(Lead) { waveform = \"sawtooth\"; parameter = \"pos.x\"; op = \"replace\";"
       " wavesPerPulse = 1; wavesPerRest = 1; offDutyT = 0.5; };"
       "datablock zphXM_WaveRiderScalarData(Follow) { parameter = \"scale\"; op = \"replace\"; a = 0; b = 2;"
       " offDutyT = 0.75; };"
       "datablock zphXM_WaveRiderScalarData(OwnForm) { waveform = \"one\"; parameter = \"vis\"; op = \"replace\"; };");
   std::unique_ptr<zphXM_Base> lead = make("Lead");
   std::unique_ptr<zphXM_Base> follow = make("Follow");
   const std::vector<zphXM_Params> records = ::run(lead.get(), follow.get(), {0.256f, 0.768f, 1.504f, 2.272f});
   EXPECT_NEAR(records[0].scale.x, 2 * records[0].position.x, 1e-5f);
   // Phase 0.256 of the range 0 .. 2 is 0.512, written to all three axes of the scale.
   EXPECT_NEAR(records[0].scale.z, 0.512f, 1e-4f);
   EXPECT_NEAR(records[1].scale.y, 2 * 0.768f, 1e-4f);
   EXPECT_EQ(records[2].position.x, 0.5f) << "the wave rests";
   EXPECT_EQ(records[2].scale, Point3F(1.5f, 1.5f, 1.5f)) << "the rider with it: offDutyT 0.75 of 0 .. 2";
   EXPECT_NEAR(records[3].scale.x, 2 * records[3].position.x, 1e-5f);

   std::unique_ptr<zphXM_Base> own = make("OwnForm");
   zphXM_Params params;
   lead->updateParams(0.032f, 0.256f, params);
   // This form is constant at 1, whereas the wave's own sawtooth would give a small fraction here.
   own->updateParams(0.032f, 0.256f, params);
   EXPECT_EQ(params.visibility, 1.0f) << "its own waveform at the wave's phase";
}

TEST_F(XfmWaveTest, ScriptSeesLabelsAndOrderedRanges)
{
   // The script reads back the canonical label rather than the alias it wrote, a range with its
   // smaller end first, and a single number as both ends.
   run("datablock zphXM_WaveScalarData(Labels) { parameter = \"position2.y\"; op = \"mult\"; wavesPerPulse = \"3 2\";"
       " wavesPerRest = \"3\"; waveform = \"TRIANGLE\"; };");
   EXPECT_EQ(eval("Labels.parameter"), "pos2.y");
   EXPECT_EQ(eval("Labels.op"), "multiply");
   EXPECT_EQ(eval("Labels.waveform"), "triangle");
   EXPECT_EQ(eval("Labels.wavesPerPulse"), "2 3");
   EXPECT_EQ(eval("Labels.wavesPerRest"), "3 3");
}

TEST_F(XfmWaveTest, CreationRefusesWhatItCannotDrive)
{
   // An orientation needs an axis and an op other than the default, which adds. Turn has equal
   // ends, so its angle is 90 degrees at any phase, and an axis of length 2, which has to be
   // normalised.
   run("datablock zphXM_WaveScalarData(NoParam) { speed = 1; };"
       "datablock zphXM_WaveScalarData(NoAxis) { parameter = \"ori\"; op = \"multiply\"; };"
       "datablock zphXM_WaveScalarData(AddOri) { parameter = \"ori\"; axis = \"0 0 1\"; };"
       "datablock zphXM_WaveScalarData(Turn) { parameter = \"ori\"; axis = \"0 0 2\"; op = \"replace\"; a = 90;"
       " b = 90; };");
   struct Row
   {
      const char* name;
      const char* error;
   };
   for (const Row& row : {Row{"NoParam", "zphXM_WaveScalarData::NoParam -- unknown parameter specified."},
                          Row{"NoAxis", "zphXM_WaveScalarData::NoAxis -- axis required."},
                          Row{"AddOri", "zphXM_WaveScalarData::AddOri -- invalid orientation op."}})
   {
      EXPECT_EQ(make(row.name), nullptr) << row.name;
      EXPECT_TRUE(printed(row.error)) << row.error;
   }
   std::unique_ptr<zphXM_Base> turn = make("Turn");
   ASSERT_NE(turn, nullptr);
   zphXM_Params params = casterParams();
   turn->updateParams(0.032f, 0.1f, params);
   MatrixF quarter;
   AngAxisF(Point3F(0, 0, 1), 3.1415927f / 2).setMatrix(&quarter);
   for (S32 i = 0; i < 16; i++)
      EXPECT_NEAR(params.orientation[i], quarter[i], 1e-6f) << "90 degrees about the unit axis, element " << i;
}

TEST_F(XfmWaveTest, AClientGetsTheValuesTheWireCanCarry)
{
   run("datablock zphXM_WaveColorData(Glow) { a = \"0.5 0.25 1 1\"; op = \"add\"; };"
       "datablock zphXM_WaveScalarData(Plain) { parameter = \"vis\"; syncVariances = true; a = 0.5; };"
       "datablock zphXM_WaveScalarData(Varied) { parameter = \"vis\"; aVariance = 0.1; syncVariances = true; };");
   auto receive = [](const char* name, auto& received) {
      std::vector<U8> bytes(1024);
      BitStream out(bytes.data(), S32(bytes.size()));
      dynamic_cast<SimDataBlock*>(Sim::findObject(name))->packData(&out);
      BitStream in(bytes.data(), S32(out.getPosition() + 1));
      received.unpackData(&in);
      char error[256] = "";
      EXPECT_TRUE(received.preload(false, error)) << error;
      return bytes;
   };
   zphXM_WaveColorData glow;
   receive("Glow", glow);
   // Colours travel as bytes: 0.5 * 255 rounds to 128, and 128 / 255 = 0.501961; 0.25 becomes 64 /
   // 255 = 0.25098.
   EXPECT_NEAR(glow.ends.a.red, 0.501961f, 1e-6f);
   EXPECT_NEAR(glow.ends.a.green, 0.25098f, 1e-6f);
   EXPECT_EQ(glow.ends.a.blue, 1.0f);
   EXPECT_EQ(glow.ends.b.alpha, 1.0f);
   zphXM_WaveScalarData plain, varied;
   receive("Plain", plain);
   EXPECT_FALSE(plain.ends.syncVariances) << "no variances: not sent";
   EXPECT_EQ(plain.ends.a, 0.5f);
   receive("Varied", varied);
   EXPECT_TRUE(varied.ends.syncVariances);
   // Unlike colours, scalar values arrive exactly, so equality can be asked for.
   EXPECT_EQ(varied.ends.aVariance, 0.1f);

   // A parameter beyond the table (the wire holds 5 bits) refuses the modifier with its text.
   zphXM_WaveScalarData crafted;
   receive("Plain", crafted);
   // 25 fits in 5 bits, which hold 0 to 31, so reading alone cannot rule it out and create has to.
   crafted.parameter = 25;
   // The lines printed so far are dropped, so the match below can only come from this create.
   sLines.clear();
   EXPECT_EQ(crafted.create(&sWrapper, false), nullptr);
   EXPECT_TRUE(printed("zphXM_WaveScalarData:: -- unknown parameter specified."));
}
