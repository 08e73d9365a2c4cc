// Effect wrappers and phrases without a performance around them: the timing a wrapper derives
// from its datablock (lifetime bias, time factor, residue), when it runs once and when never,
// its visibility curve, its constraint definitions, the exec condition pairs, and a phrase's
// late start, loops and durations. The effect is a console message, which never needs a stop.
#include "kitTest.h"

#include "zph/ea/zphEA_Event.h"
#include "zph/zphEffectVector.h"
#include "zph/zphEffectWrapper.h"
#include "../game/testShapeData.h"

namespace
{
// Drives wrappers and phrases by hand, with explicit offsets and time steps in place of a running
// game. A script creates the wrapper datablock, a wrapper takes its timing in init(), and
// prepareTiming(), start() and update() then follow in that order; update() takes the time passed
// since the last call, not an absolute time. Tests with constraints also build a constraint
// manager from the datablock's definitions before init() is given it. Phrases create their own
// wrappers from a list of datablocks and are asked about absolute times through expired() and
// recycle().
class EffectWrapperTest : public KitTest
{
protected:
   // The message datablock must exist before a test body runs, because the script in wrapperData()
   // refers to it by name.
   void SetUp() override
   {
      KitTest::SetUp();
      run("datablock zphConsoleMessageData(WrapperMsg) { message = \"m\"; };");
   }

   /// A wrapper datablock of the console message with these fields.
   static zphEffectWrapperData* wrapperData(const std::string& name, const std::string& fields)
   {
      // Fields are pasted into the script as they are, so each needs its own semicolon. The result
      // is null when no wrapper datablock of that name came out of the script.
      run("datablock zphEffectWrapperData(" + name + ") { effect = WrapperMsg; " + fields + " };");
      return dynamic_cast<zphEffectWrapperData*>(Sim::findObject(name.c_str()));
   }

   /// A plain wrapper (the base answers) initialised with the datablock at the time factor.
   static zphEffectWrapper* wrapper(zphEffectWrapperData* data, F32 timeFactor = 1.0f)
   {
      // The caller deletes the wrapper. data must not be null, and prepareTiming() is left to the
      // caller, who needs it before start().
      zphEffectWrapper* effect = new zphEffectWrapper;
      effect->init(nullptr, data, nullptr, timeFactor, data->getTiming());
      return effect;
   }
};

struct BiasCase
{
   const char* name;
   const char* fields;
   // Values expected from the wrapper straight after init(), with no prepareTiming() in between.
   F32 lifetime, fadeIn, fadeOut;
};

class LifetimeBiasTest : public EffectWrapperTest, public testing::WithParamInterface<BiasCase>
{
};

TEST_P(LifetimeBiasTest, ScalesAPositiveLifetimeAndBothFades)
{
   zphEffectWrapperData* data = wrapperData("Bias", GetParam().fields);
   ASSERT_NE(data, nullptr);
   zphEffectWrapper* effect = wrapper(data);
   EXPECT_FLOAT_EQ(effect->getTiming().lifetime, GetParam().lifetime);
   EXPECT_FLOAT_EQ(effect->getTiming().fadeInTime, GetParam().fadeIn);
   EXPECT_FLOAT_EQ(effect->getTiming().fadeOutTime, GetParam().fadeOut);
   delete effect;
}

// A bias of 0.5 turns 4, 1 and 2 into 2, 0.5 and 1. A lifetime of -1 means endless and is not
// scaled, since -0.5 would be no sensible length, but its fades still are.
const BiasCase sBiasCases[] = {
   {"Finite", "lifetimeBias = 0.5; lifetime = 4; fadeInTime = 1; fadeOutTime = 2;", 2.0f, 0.5f, 1.0f},
   {"InfiniteKeepsItsLifetime", "lifetimeBias = 0.5; lifetime = -1; fadeInTime = 1; fadeOutTime = 2;", -1.0f, 0.5f,
    1.0f},
   // A residue fades instead of the effect: the effective fade-out is 0.
   {"ResidueTakesTheFadeOut", "lifetime = 4; fadeOutTime = 1; residueLifetime = 2;", 4.0f, 0.0f, 0.0f},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LifetimeBiasTest, testing::ValuesIn(sBiasCases),
                         [](const testing::TestParamInfo<BiasCase>& info) { return std::string(info.param.name); });

TEST_F(EffectWrapperTest, ADatablockTakenInPlaceKeepsItsEffect)
{
   // A local client unpacks the server's datablock into the same object and preloads it.
   zphEffectWrapperData* data = wrapperData("InPlace", "lifetime = 2;");
   ASSERT_TRUE(data && data->effect);
   SimDataBlock* effect = data->effect;
   U8 bytes[1024];
   BitStream out(bytes, sizeof(bytes));
   data->packData(&out);
   BitStream in(bytes, S32(out.getPosition() + 1));
   data->unpackData(&in);
   char error[256] = "";
   // Unpacking leaves the effect as an id, and preload() turns it back into a pointer. The first
   // argument, false, asks for the client's side of the work.
   ASSERT_TRUE(data->preload(false, error)) << error;
   EXPECT_EQ(data->effect, effect);
}

TEST_F(EffectWrapperTest, ResidueFadeIsTheFadeOutTime)
{
   zphEffectWrapperData* data = wrapperData("Residue", "lifetime = 4; fadeOutTime = 1; residueLifetime = 2;");
   // The datablock's own timing already has the fade moved over: 1 goes to the residue and 0 stays
   // with the effect.
   EXPECT_FLOAT_EQ(data->getTiming().fadeOutTime, 0.0f);
   EXPECT_FLOAT_EQ(data->getTiming().residueFadeTime, 1.0f);
}

TEST_F(EffectWrapperTest, TimeFactorStretchesEveryTimeAndTheEndFollows)
{
   zphEffectWrapper* effect = wrapper(wrapperData("Slow", "delay = 1; lifetime = 3; fadeOutTime = 1;"), 2.0f);
   effect->prepareTiming();
   // Delay and lifetime give (1 + 3) * 2 = 8, and the fade-out adds 1 * 2, so the effect ends at
   // 10: still running at 9.5, done after 0.5 more.
   EXPECT_FLOAT_EQ(effect->getStopTime(), 8.0f);
   EXPECT_FLOAT_EQ(effect->getFullLifetime(), 8.0f);
   ASSERT_TRUE(effect->start(0.0f));
   effect->update(9.5f);
   EXPECT_FALSE(effect->isDone());
   effect->update(0.5f);
   EXPECT_TRUE(effect->isDone());
   delete effect;
}

TEST_F(EffectWrapperTest, AnEffectReachedPastItsEndRunsOnceWithinASecondElseNever)
{
   zphEffectWrapperData* data = wrapperData("Short", "lifetime = 1;");
   // With a lifetime of 1, an offset of 2.5 is 1.5 seconds past the end and gives no update, while
   // 1.5 is 0.5 past it and gives one. The answer of start() is not checked, as the count is what
   // tells the cases apart.
   for (const auto& [offset, updates] : {std::pair<F32, U32>{2.5f, 0}, {1.5f, 1}})
   {
      zphEffectWrapper* effect = wrapper(data);
      effect->prepareTiming();
      effect->start(offset);
      effect->update(0.1f);
      EXPECT_EQ(effect->getUpdateCount(), updates) << offset;
      delete effect;
   }
}

TEST_F(EffectWrapperTest, VisibilityKeysShapeTheFade)
{
   // Each key is time:value, and a space or a tab may separate keys; the \t here reaches the
   // script as a real tab. The updates below land on 0.5, 1 and 2 seconds.
   zphEffectWrapper* effect = wrapper(wrapperData("Visible", "lifetime = 3; visibilityKeys = \"0:0 1:1\t2:0\";"));
   effect->prepareTiming();
   ASSERT_TRUE(effect->start(0.0f));
   EXPECT_FLOAT_EQ(effect->getFade(), 0.0f);
   effect->update(0.5f);
   EXPECT_GT(effect->getFade(), 0.0f);
   EXPECT_LT(effect->getFade(), 1.0f);
   effect->update(0.5f);
   EXPECT_FLOAT_EQ(effect->getFade(), 1.0f);
   effect->update(1.0f);
   EXPECT_FLOAT_EQ(effect->getFade(), 0.0f);
   delete effect;
}

TEST_F(EffectWrapperTest, TheGeneralConstraintPlacesAndOrients)
{
   // The general constraint wins over posConstraint, so "target" is not used. The aim is left at
   // its default, the camera.
   zphEffectWrapperData* data = wrapperData("Placed", "constraint = \"caster\"; posConstraint = \"target\";");
   EXPECT_STREQ(data->getPosDef().sourceName, "caster");
   EXPECT_STREQ(data->getOrientDef().sourceName, "caster");
   EXPECT_STRCASEEQ(data->getAimDef().sourceName, "camera");
}

TEST_F(EffectWrapperTest, AnUndefinedEaseIsRefused)
{
   zphEffectWrapperData* data = wrapperData("Eased", "fadeInEase = \"2 1\"; fadeOutEase = \"0.2 0.8\";");
   EXPECT_TRUE(printed("zphEffectWrapperData(Eased) fadeInEase invalid"));
   // The refused pair falls back to 0 and 1, a straight line with no easing at either end. The
   // valid fade-out pair beside it is kept.
   EXPECT_EQ(data->getTiming().fadeInEase, Point2F(0, 1));
   EXPECT_EQ(data->getTiming().fadeOutEase, Point2F(0.2f, 0.8f));
}

TEST_F(EffectWrapperTest, ExecPairsNeedTheirOnBitsAndNoneOfTheOffBits)
{
   zphEffectWrapperData* single = wrapperData("Pair", "execConditions[0] = 1; execOffConditions[0] = 2;");
   // 0x5 has the required bit 1 and lacks the forbidden bit 2. 0x3 has both, and the forbidden one
   // decides.
   EXPECT_TRUE(single->testExecConditions(0x5));
   EXPECT_FALSE(single->testExecConditions(0x3));
   // Pair 0 fails and pair 1 is empty: pairs 2 and 3 are never looked at.
   zphEffectWrapperData* stopped =
      wrapperData("Stopped", "execConditions[0] = 1; execConditions[2] = 4; execOffConditions[2] = 0;");
   // State 0x4 would satisfy pair 2, so a false here shows that the empty pair 1 ended the search.
   EXPECT_FALSE(stopped->testExecConditions(0x4));
   // Without any pair set there is no condition to fail, so even an empty state passes.
   EXPECT_TRUE(wrapperData("Open", "")->testExecConditions(0));
}

TEST_F(EffectWrapperTest, ALatePhraseCountsItsMissedLoopsAndStartsInsideTheCurrentOne)
{
   Vector<zphEffectBaseData*> effects;
   effects.push_back(wrapperData("Looped", "lifetime = 5;"));
   zphPhrase phrase(true, true);
   // A duration of 2 at time factor 0.5 makes each of the 3 loops last 1 second. Starting 2.5
   // seconds late skips two whole loops and enters the third at 0.5.
   phrase.init(&effects, 2.0f, nullptr, 0.5f, 3, 0, 0.0f);
   phrase.start(0.0f, 2.5f);
   EXPECT_EQ(phrase.getLoopsStarted(), 3);
   ASSERT_EQ(phrase.getCurrentEffects()->count(), 1u);
   EXPECT_FLOAT_EQ((*phrase.getCurrentEffects()->getWrappers())[0]->getElapsed(), 0.5f);
   // The third loop is the last one allowed, so there is nothing left to recycle into.
   EXPECT_FALSE(phrase.recycle(2.5f));
}

TEST_F(EffectWrapperTest, TotalDurationCoversTheLongestEffect)
{
   int row = 0;
   // The first row ends at 1 + 2 + 0.5 = 3.5, short of the phrase's 4 seconds. An endless effect
   // has no end of its own, so it counts as the phrase's 4 seconds plus its fade-out of 0.5.
   for (const auto& [fields, total] : {std::pair<std::string, F32>{"delay = 1; lifetime = 2; fadeOutTime = 0.5;", 3.5f},
                                      {"lifetime = -1; fadeOutTime = 0.5;", 4.5f}})
   {
      Vector<zphEffectBaseData*> effects;
      // Each row gets a datablock of its own name, so neither sees the other's fields.
      effects.push_back(wrapperData("Total" + std::to_string(row++), fields));
      zphPhrase phrase(true, false);
      phrase.init(&effects, 4.0f, nullptr, 1.0f, 1, 0, 0.0f);
      phrase.start(0.0f, 0.0f);
      EXPECT_FLOAT_EQ(phrase.getEnd(), total) << fields;
   }
}

TEST_F(EffectWrapperTest, APhraseWithZeroDurationExpiresAtOnceAndNegativeNever)
{
   Vector<zphEffectBaseData*> effects;
   // The effect list is empty, which leaves the duration alone to decide. Even a zero duration has
   // not expired at the start time itself, only after it.
   for (const auto& [duration, expired] : {std::pair<F32, bool>{0.0f, true}, {-1.0f, false}})
   {
      zphPhrase phrase(true, true);
      phrase.init(&effects, duration, nullptr, 1.0f, 1, 0, 0.0f);
      phrase.start(0.0f, 0.0f);
      EXPECT_FALSE(phrase.expired(0.0f));
      EXPECT_EQ(phrase.expired(0.001f), expired);
      EXPECT_EQ(phrase.expired(1e6f), expired);
   }
}

TEST_F(EffectWrapperTest, AZeroLengthLoopThatNeverEndsRebuildsItsEffectsEveryStep)
{
   Vector<zphEffectBaseData*> effects;
   effects.push_back(wrapperData("Every", "lifetime = 5;"));
   zphPhrase phrase(true, true);
   // Duration 0 with -1 loops: each later time finds the loop over, and there is always another
   // one to start.
   phrase.init(&effects, 0.0f, nullptr, 1.0f, -1, 0, 0.0f);
   phrase.start(0.0f, 0.0f);
   for (F32 now = 0.032f; now < 0.2f; now += 0.032f)
   {
      ASSERT_TRUE(phrase.expired(now));
      ASSERT_TRUE(phrase.recycle(now));
   }
   // The loop steps from 0.032 to 0.192, which is six recycles on top of the first start. Seven
   // messages show that each loop made new wrappers, since one with a lifetime of 5 would still be
   // running.
   EXPECT_EQ(phrase.getLoopsStarted(), 7);
   EXPECT_EQ(countPrinted("ConsoleMessage: \"m\""), 7u);
}
TEST_F(EffectWrapperTest, LifeConditionTwoWithADisabledSourceNeverRuns)
{
   zphEffectWrapperData* data =
      wrapperData("Living", "lifetime = 5; lifeConditions = $zph::ENABLED; lifeConstraint = \"caster\";");
   for (const auto& [state, runs] : {std::pair<ShapeBase::DamageState, bool>{ShapeBase::Disabled, false},
                                     {ShapeBase::Enabled, true}})
   {
      TestShape* shape = newTestShape();
      ASSERT_TRUE(shape->registerObject());
      shape->setDamageState(state);
      zphConstraintMgr manager;
      // The name has to be known before the definitions are built into constraints, and the shape
      // is attached to it before init(), so that start() finds the life constraint's object with
      // its damage state.
      manager.addPredefinedName(zphConstraintMgr::ObjectSource, StringTable->insert("caster"));
      Vector<zphConstraintDef> definitions;
      data->gatherConstraintDefs(definitions);
      manager.buildConstraints(definitions, true);
      manager.setReferenceObject(StringTable->insert("caster"), shape);
      zphEffectWrapper* effect = new zphEffectWrapper;
      effect->init(nullptr, data, &manager, 1.0f, data->getTiming());
      effect->prepareTiming();
      effect->start(0.0f);
      // The check comes straight after start() with no update: an unmet life condition finishes
      // the effect there and then.
      EXPECT_EQ(effect->isDone(), !runs) << state;
      delete effect;
      // The manager lives to the end of the loop body, past the shape's deletion, so its reference
      // to the shape is dropped first.
      manager.invalidateReference(manager.getConstraintId(data->getLifeDef()));
      shape->deleteObject();
   }
}
/// A wrapper that records the scope statuses it is given.
class ScopeRecorder : public zphEffectWrapper
{
public:
   // Only records and does not call the base, so the list holds the calls in the order they came.
   void ea_set_scope_status(bool inScope) override { statuses.push_back(inScope); }
   std::vector<bool> statuses;
};

TEST_F(EffectWrapperTest, AnInvalidPositionConstraintGivesScopeTrueThenFalseEveryUpdate)
{
   zphEffectWrapperData* data = wrapperData("Unplaced", "lifetime = 5; posConstraint = \"spot\";");
   zphConstraintMgr manager;
   manager.addPredefinedName(zphConstraintMgr::PointSource, StringTable->insert("spot"));
   Vector<zphConstraintDef> definitions;
   data->gatherConstraintDefs(definitions);
   // The name is known but no point has been given for it yet, which is what makes the position
   // constraint invalid.
   manager.buildConstraints(definitions, true);
   ScopeRecorder* effect = new ScopeRecorder;
   effect->init(nullptr, data, &manager, 1.0f, data->getTiming());
   effect->prepareTiming();
   ASSERT_TRUE(effect->start(0.0f));
   effect->update(0.1f);
   effect->update(0.1f);
   // The first false comes from start(), then each of the two updates adds true followed by false.
   EXPECT_EQ(effect->statuses, (std::vector<bool>{false, true, false, true, false}));
   EXPECT_EQ(effect->getStoredUpdatedPosition(), Point3F(0, 0, 0));
   // Once the point is given, the effect stays in scope at it.
   manager.setReferencePoint(StringTable->insert("spot"), Point3F(1, 2, 3), Point3F(0, 0, 1));
   // Cleared so that the next check sees the calls of one update only.
   effect->statuses.clear();
   effect->update(0.1f);
   EXPECT_EQ(effect->statuses, (std::vector<bool>{true}));
   EXPECT_EQ(effect->getStoredUpdatedPosition(), Point3F(1, 2, 3));
   delete effect;
}
} // namespace

namespace
{
// A local game hands the server's own datablock its network form in place (the object is not
// added again): the wrapper finds its effect again and keeps the adapter that plays it, and one
// whose effect is gone fails its preload with the id.
TEST_F(EffectWrapperTest, ADatablockTakingItsTransferInPlaceKeepsItsEffect)
{
   zphEffectWrapperData* data = wrapperData("InPlace", "lifetime = 2;");
   ASSERT_NE(data, nullptr);
   SimDataBlock* effect = data->effect;
   // The adapter is looked up from the effect, so it is remembered too: losing it would leave the
   // wrapper with an effect it cannot play.
   const zphEffectAdapterDesc* descriptor = data->getDescriptor();
   ASSERT_NE(descriptor, nullptr);
   std::vector<U8> bytes(4096);
   BitStream out(bytes.data(), S32(bytes.size()));
   data->packData(&out);
   BitStream in(bytes.data(), S32(bytes.size()));
   data->unpackData(&in);
   char error[256] = "";
   ASSERT_TRUE(data->preload(false, error)) << error;
   EXPECT_EQ(data->effect, effect);
   EXPECT_EQ(data->getDescriptor(), descriptor);

   // Reading the same bytes a second time puts the datablock back to holding an id that waits for
   // preload().
   BitStream again(bytes.data(), S32(bytes.size()));
   data->unpackData(&again);
   // The id is read before the deletion, since the pointer is dead afterwards and the expected
   // message needs it in hex.
   const SimObjectId id = effect->getId();
   effect->deleteObject();
   EXPECT_FALSE(data->preload(false, error));
   char expected[128];
   std::snprintf(expected, sizeof(expected), "zphEffectWrapperData::preload() -- bad datablockId: 0x%x (effect)", id);
   EXPECT_STREQ(error, expected);
}
} // namespace
