// The transform modifiers on a record of their own: the weight over delay, fades and bias, the
// class each datablock creates, what each kind does to position, orientation, second position
// and scale, the path conform modifier on a path whose figures come from data/pathReference.py,
// the datablocks' refusals and what their network form carries to a client.
#include "kitTest.h"
#include "zph/ce/zphPathData.h"
#include "zph/ea/zphEA_Event.h"
#include "zph/xm/zphXM_Motion.h"
#include "zph/xm/zphXM_Offset.h"
#include "zph/xm/zphXM_PathConform.h"
#include "zph/zphEffectWrapper.h"
#include "math/mQuat.h"
#include "math/mathUtils.h"
#include <cmath>
#include <memory>

namespace
{
/// A wrapper whose time factor a test sets, and whose modifiers it can see.
class TestWrapper : public zphEffectWrapper
{
public:
   // Sets the factor directly, so a test can build a wrapper without calling init; the tests that
   // need a wrapper's own timing call init as well.
   explicit TestWrapper(F32 timeFactor = 1.0f) { mTimeFactor = timeFactor; }
   // The index goes straight into the wrapper's list, so callers keep to entries the list holds;
   // an entry no modifier was created for reads as null.
   zphXM_Base* modifier(U32 i) const { return mModifiers[i]; }
};

// Each test declares its wrapper before the modifiers made for it, so the modifiers are destroyed
// first and the wrapper passed to create outlives them.
class XfmModifierTest : public KitTest
{
protected:
   // Gives null both when no object has the name and when the object is of another class, so a
   // null check covers a refused declaration and a wrong type alike.
   template <class Data = zphXM_BaseData> static Data* data(const char* name)
   {
      return dynamic_cast<Data*>(Sim::findObject(name));
   }

   /// The modifier the datablock creates for the wrapper (owned by the caller).
   static std::unique_ptr<zphXM_Base> make(const char* name, zphEffectWrapper* wrapper)
   {
      // The check has to be EXPECT and not ASSERT, because ASSERT returns without a value and this
      // function returns one. A missing datablock therefore comes back as a null pointer after the
      // failure is noted.
      zphXM_BaseData* block = data(name);
      EXPECT_NE(block, nullptr) << name;
      return std::unique_ptr<zphXM_Base>(block ? block->create(wrapper, true) : nullptr);
   }

   /// A record at (0, 0, 100), unturned, aiming at the origin.
   static zphXM_Params casterParams()
   {
      // The fields not set here keep their defaults, on which the expected values rely: identity
      // orientation and a second position at the origin, which is the point aimed at.
      zphXM_Params params;
      params.position.set(0, 0, 100);
      return params;
   }

   /// The datablock's network form read into a fresh object of its class and preloaded.
   template <class Data> static bool receive(Data* source, Data& received, char error[256])
   {
      std::vector<U8> bytes(4096);
      BitStream out(bytes.data(), S32(bytes.size()));
      source->packData(&out);
      // The reader is given the written length plus one byte rather than the whole buffer, so a
      // read that goes well beyond the data runs out of packet instead of finding zeros.
      BitStream in(bytes.data(), S32(out.getPosition() + 1));
      received.unpackData(&in);
      // unpackData returns nothing, so this result and the text in error are how a test learns
      // that the received fields were refused.
      return received.preload(false, error);
   }

   static bool finite(const zphXM_Params& params)
   {
      // One sum stands in for a check of each term: a NaN or an infinity in any of them leaves the
      // total NaN or infinite. Of scale and second position only one component is sampled.
      F32 sum = params.position.x + params.position.y + params.position.z + params.scale.x + params.position2.z;
      for (U32 i = 0; i < 16; i++)
         sum += params.orientation[i];
      return std::isfinite(sum);
   }
};

void expectNear(const Point3F& got, const Point3F& expected, F32 tolerance, const std::string& what)
{
   // The tolerance applies to each axis by itself, not to the distance between the points. A NaN
   // component fails too, as no comparison with it holds.
   EXPECT_NEAR(got.x, expected.x, tolerance) << what;
   EXPECT_NEAR(got.y, expected.y, tolerance) << what;
   EXPECT_NEAR(got.z, expected.z, tolerance) << what;
}

struct WeightRow
{
   // The shockwave rows reuse this pair, with the expected height in place of a weight.
   F32 elapsed, weight;
};
} // namespace

TEST_F(XfmModifierTest, TheWeightRisesHoldsAndFallsOverTheBiasedSpans)
{
   // Timed starts at 2, is full at 3, begins to fall at 5 (delay 2 plus lifetime 3, which includes
   // the fade-in) and is gone at 6. A bias of 2 stretches the fades and the lifetime but not the
   // delay: full at 4, falling from 8, gone at 10.
   run("datablock zphXM_SpinData(Timed) { delay = 2; fadeInTime = 1; lifetime = 3; fadeOutTime = 1; };"
       "datablock zphXM_SpinData(Biased : Timed) { lifetimeBias = 2; };"
       "datablock zphXM_SpinData(Unbiased : Timed) { lifetimeBias = 0; };"
       "datablock zphXM_SpinData(Negative : Timed) { lifetimeBias = -3; };");
   TestWrapper wrapper;
   // The rows sit on and beside the edges of the spans. In Timed, 5.25 is a quarter into the one
   // second fade-out, hence 0.75; in Biased, 9 is halfway through a fade-out of two seconds, hence
   // 0.5.
   const std::pair<const char*, std::vector<WeightRow>> tables[] = {
      {"Timed", {{1.9f, 0}, {2, 0}, {2.5f, 0.5f}, {3, 1}, {4.99f, 1}, {5.25f, 0.75f}, {6, 0}}},
      {"Biased", {{1.9f, 0}, {3, 0.5f}, {4, 1}, {7.9f, 1}, {9, 0.5f}, {10, 0}}},
      // A bias not above 0 counts as 1.
      {"Unbiased", {{2.5f, 0.5f}, {5.25f, 0.75f}, {6, 0}}},
      {"Negative", {{2.5f, 0.5f}, {4.99f, 1}, {6, 0}}},
   };
   for (const auto& [name, rows] : tables)
   {
      // The common base is built directly on the datablock, since the weight depends on the timing
      // fields alone and not on the kind of modifier.
      zphXM_WeightedBase weighted(data<zphXM_WeightedBaseData>(name), &wrapper);
      for (const WeightRow& row : rows)
         EXPECT_NEAR(weighted.calcWeight(row.elapsed), row.weight, 1e-6) << name << " at " << row.elapsed;
      // Every ordered comparison with NaN is false, so the weight must come out as 0 when no span
      // can be matched, and not as a NaN that would spread into the record.
      EXPECT_EQ(weighted.calcWeight(std::nanf("")), 0.0f) << name;
   }
}

TEST_F(XfmModifierTest, EachDatablockCreatesTheClassItsFieldsPick)
{
   // A delay, a lifetime or a fade time picks the weighted class, and without them the fixed one
   // is made. aimZOnly and offsetPos2 pick a variant of either. For freezes the mask bits choose:
   // 1 position, 2 orientation, 4 second position, 8 scale, so 7 is all but scale and 15 is
   // everything.
   run("datablock zphXM_SpinData(SpinFixed) { lifetimeBias = 2; fadeInEase = \"0.2 0.8\"; };"
       "datablock zphXM_SpinData(SpinTimed) { delay = 1; };"
       "datablock zphXM_AimData(AimZ) { aimZOnly = true; };"
       "datablock zphXM_AimData(AimZTimed) { aimZOnly = true; fadeInTime = 1; };"
       "datablock zphXM_WorldOffsetData(World2) { offsetPos2 = true; };"
       "datablock zphXM_LocalOffsetData(LocalTimed) { lifetime = 5; };"
       "datablock zphXM_VelocityOffsetData(Velocity2Timed) { offsetPos2 = true; fadeOutTime = 1; };"
       "datablock zphXM_ScaleData(ScaleFixed) { scale = \"1 1 1\"; };"
       "datablock zphXM_FreezeData(FreezePos) { mask = 1; };"
       "datablock zphXM_FreezeData(FreezeOri) { mask = 2; };"
       "datablock zphXM_FreezeData(FreezePos2) { mask = 4; };"
       "datablock zphXM_FreezeData(FreezeSeven) { mask = 7; };"
       "datablock zphXM_FreezeData(FreezeAll) { mask = 15; };");
   TestWrapper wrapper;
   // The second argument is a null pointer used for its type only and never dereferenced; decltype
   // turns it into the target of the cast.
   auto is = [&](const char* name, auto* type) {
      // The modifier is held in a local so that it is still alive when the cast looks at its
      // dynamic type.
      std::unique_ptr<zphXM_Base> modifier = make(name, &wrapper);
      return dynamic_cast<decltype(type)>(modifier.get()) != nullptr;
   };
   EXPECT_TRUE(is("SpinFixed", (zphXM_Spin_fixed*)nullptr)) << "eases and bias do not count as timing";
   EXPECT_TRUE(is("SpinTimed", (zphXM_Spin_weighted*)nullptr));
   EXPECT_TRUE(is("AimZ", (zphXM_Aim_fixed_z*)nullptr));
   EXPECT_TRUE(is("AimZTimed", (zphXM_Aim_weighted_z*)nullptr));
   EXPECT_TRUE(is("World2", (zphXM_WorldOffset2_fixed*)nullptr));
   EXPECT_TRUE(is("LocalTimed", (zphXM_LocalOffset_weighted*)nullptr));
   EXPECT_TRUE(is("Velocity2Timed", (zphXM_VelocityOffset2_weighted*)nullptr));
   EXPECT_TRUE(is("ScaleFixed", (zphXM_Scale_weighted*)nullptr)) << "scale has only its weighted class";
   EXPECT_TRUE(is("FreezePos", (zphXM_Freeze_pos*)nullptr));
   EXPECT_TRUE(is("FreezeOri", (zphXM_Freeze_ori*)nullptr));
   EXPECT_TRUE(is("FreezePos2", (zphXM_Freeze_pos2*)nullptr));
   EXPECT_TRUE(is("FreezeSeven", (zphXM_Freeze_all_but_scale*)nullptr));
   EXPECT_TRUE(is("FreezeAll", (zphXM_Freeze*)nullptr));
}

TEST_F(XfmModifierTest, AWrapperCreatesItsModifiersUpToTheFirstEmptyEntry)
{
   // Entry 2 is left out on purpose while entry 3 is filled, which tells a list that stops at the
   // gap from one that skips over it.
   run("datablock zphConsoleMessageData(ModMsg) { message = \"m\"; };"
       "datablock zphXM_WorldOffsetData(Up) { worldOffset = \"0 0 1\"; };"
       "datablock zphXM_ScaleData(Grow) { scale = \"1 1 1\"; };"
       "datablock zphEffectWrapperData(Moved) { effect = ModMsg; xfmModifiers[0] = Up; xfmModifiers[1] = Grow;"
       " xfmModifiers[3] = Up; };");
   zphEffectWrapperData* wrapperData = data<zphEffectWrapperData>("Moved");
   ASSERT_TRUE(wrapperData);
   TestWrapper wrapper;
   // init is what creates the modifiers, so the list is looked at only afterwards. Neither
   // modifier here needs the objects passed as null.
   wrapper.init(nullptr, wrapperData, nullptr, 1.0f, wrapperData->getTiming());
   EXPECT_NE(wrapper.modifier(0), nullptr);
   EXPECT_NE(wrapper.modifier(1), nullptr);
   EXPECT_EQ(wrapper.modifier(2), nullptr);
   EXPECT_EQ(wrapper.modifier(3), nullptr) << "the empty third entry ends the list";
}

TEST_F(XfmModifierTest, OffsetsMoveInWorldOrOwnFrame)
{
   // HalfNorth alone has timing: 0.5 s into a fade-in of 1 s its weight is 0.5, so an offset of 1
   // moves the record by 0.5.
   run("datablock zphXM_WorldOffsetData(North) { worldOffset = \"0 1 0\"; };"
       "datablock zphXM_LocalOffsetData(Ahead) { localOffset = \"0 1 0\"; };"
       "datablock zphXM_LocalOffsetData(Ahead2) { localOffset = \"0 1 0\"; offsetPos2 = true; };"
       "datablock zphXM_WorldOffsetData(HalfNorth) { worldOffset = \"0 1 0\"; fadeInTime = 1; };");
   TestWrapper wrapper;
   // The second column of an orientation is its forward direction, so this matrix turns the local
   // offset (0, 1, 0) into (1, 0, 0). A world offset must ignore it.
   const MatrixF east = MathUtils::createOrientFromDir(Point3F(1, 0, 0));
   struct Row
   {
      const char* modifier;
      // A reference, so the loop can tell which matrix a row uses by comparing addresses; both
      // matrices are therefore locals that live as long as the rows.
      const MatrixF& orientation;
      F32 elapsed;
      Point3F position, position2;
   };
   const MatrixF identity(true);
   const Row rows[] = {
      {"North", identity, 0.5f, Point3F(0, 1, 100), Point3F(0, 0, 0)},
      {"North", east, 0.5f, Point3F(0, 1, 100), Point3F(0, 0, 0)},
      {"Ahead", identity, 0.5f, Point3F(0, 1, 100), Point3F(0, 0, 0)},
      {"Ahead", east, 0.5f, Point3F(1, 0, 100), Point3F(0, 0, 0)},
      // Without a second position's constraint the offset is added unturned.
      {"Ahead2", east, 0.5f, Point3F(0, 0, 100), Point3F(0, 1, 0)},
      {"HalfNorth", identity, 0.5f, Point3F(0, 0.5f, 100), Point3F(0, 0, 0)},
   };
   for (const Row& row : rows)
   {
      std::unique_ptr<zphXM_Base> modifier = make(row.modifier, &wrapper);
      // A fresh record for each row, because updateParams changes the record in place and offsets
      // would otherwise add up.
      zphXM_Params params = casterParams();
      params.orientation = row.orientation;
      modifier->updateParams(0.032f, row.elapsed, params);
      const std::string what = std::string(row.modifier) + (&row.orientation == &east ? " facing east" : "");
      expectNear(params.position, row.position, 1e-6f, what);
      expectNear(params.position2, row.position2, 1e-6f, what);
   }
}

TEST_F(XfmModifierTest, SpinTurnsAboutItsAxisAndStaysFinite)
{
   // Turn gives no axis and relies on the default, which the check below finds to be z. NoAxis has
   // a length of 0.00005, too short to be normalised sensibly.
   run("datablock zphXM_SpinData(Turn) { spinAngle = 30; spinRate = 90; };"
       "datablock zphXM_SpinData(NoAxis) { spinAxis = \"0 0 0.00005\"; spinRate = 90; };"
       "datablock zphXM_SpinData(Varied) { spinRate = 90; spinRateVariance = 10; };");
   TestWrapper wrapper;
   std::unique_ptr<zphXM_Base> turn = make("Turn", &wrapper);
   zphXM_Params params = casterParams();
   turn->updateParams(0.032f, 0.032f, params);
   const AngAxisF turned(params.orientation);
   // 30 degrees to start with plus 90 degrees a second for 0.032 s is 32.88 degrees, or 0.573864
   // radians.
   EXPECT_NEAR(turned.angle, 0.573864f, 1e-5f);
   expectNear(turned.axis, Point3F(0, 0, 1), 1e-5f, "about z");

   std::unique_ptr<zphXM_Base> still = make("NoAxis", &wrapper);
   params = casterParams();
   still->updateParams(0.032f, 0.032f, params);
   EXPECT_TRUE(params.orientation.isIdentity()) << "an axis of 0.0001 or less spins nothing";

   // A performance at time factor 0 is not divided by; the orientation stays finite.
   TestWrapper stopped(0.0f);
   std::unique_ptr<zphXM_Base> frozen = make("Turn", &stopped);
   params = casterParams();
   // The same record goes through ten updates, the first at elapsed 0, so a NaN from any one of
   // them would stay in the orientation and show in the single check afterwards.
   for (S32 i = 0; i < 10; i++)
      frozen->updateParams(0.032f, 0.032f * i, params);
   EXPECT_TRUE(finite(params));

   // Variances are drawn once per modifier: two effects turn at different rates near 90.
   const F32 first = static_cast<zphXM_Spin_fixed*>(make("Varied", &wrapper).get())->getRate();
   // The temporary modifier lives until the end of the full expression, so the rate is read before
   // it is deleted. The cast is valid because Varied has no timing and so creates the fixed class.
   const F32 second = static_cast<zphXM_Spin_fixed*>(make("Varied", &wrapper).get())->getRate();
   EXPECT_NE(first, second);
   // A variance of 10 allows 10 degrees a second either way of 90, hence 80 to 100.
   for (const F32 rate : {first, second})
      EXPECT_TRUE(rate >= 80.0f && rate <= 100.0f) << rate;
   TestWrapper slow(0.5f);
   // The rate is divided by the wrapper's time factor: 90 / 0.5 = 180.
   EXPECT_EQ(static_cast<zphXM_Spin_fixed*>(make("Turn", &slow).get())->getRate(), 180.0f);
}

TEST_F(XfmModifierTest, AimScaleFreezeAndShockwave)
{
   run("datablock zphXM_AimData(Aim) { aimZOnly = false; };"
       "datablock zphXM_AimData(AimFlat) { aimZOnly = true; };"
       "datablock zphXM_ScaleData(Shrink) { scale = \"-2 -2 -2\"; };"
       "datablock zphXM_FreezeData(Hold) { delay = 0.5; };"
       "datablock zphXM_FreezeData(HoldNothing) { mask = 8; };"
       "datablock zphXM_ShockwaveData(Wave) { rate = 4; };");
   TestWrapper wrapper;
   for (const char* name : {"Aim", "AimFlat"})
   {
      std::unique_ptr<zphXM_Base> aim = make(name, &wrapper);
      zphXM_Params params;
      // The target is straight above a record left at the origin, so the direction has no
      // horizontal part to take a heading from; both variants must still give a usable
      // orientation.
      params.position2.set(0, 0, 50);
      aim->updateParams(0.032f, 0.1f, params);
      expectNear(params.orientation.getColumn(1), Point3F(0, 0, 1), 1e-6f, std::string(name) + " points up");
   }

   std::unique_ptr<zphXM_Base> shrink = make("Shrink", &wrapper);
   zphXM_Params params = casterParams();
   shrink->updateParams(0.032f, 0.1f, params);
   // A change of -2 would take the size below zero, so each axis stops at a small positive floor,
   // which keeps the scale from turning the object inside out or vanishing to zero.
   EXPECT_EQ(params.scale, Point3F(0.00001f, 0.00001f, 0.00001f));

   // The hold begins at 0.5 s, and the position it meets in that update is the one it keeps, so
   // the loop has to run in rising time with one modifier throughout.
   std::unique_ptr<zphXM_Base> hold = make("Hold", &wrapper);
   std::unique_ptr<zphXM_Base> holdNothing = make("HoldNothing", &wrapper);
   for (const F32 elapsed : {0.4f, 0.5f, 0.6f, 0.7f})
   {
      // New records each time mean that a held position can only come from the modifier's own
      // memory, not from what the previous update left in the record.
      zphXM_Params moving = casterParams(), other = casterParams();
      moving.position.x = other.position.x = elapsed;
      hold->updateParams(0.1f, elapsed, moving);
      holdNothing->updateParams(0.1f, elapsed, other);
      // At 0.4 and 0.5 the record keeps its own x; at 0.6 and 0.7 it is put back to 0.5. The limit
      // of 0.55 lies between two samples, so rounding cannot move one across it.
      EXPECT_EQ(moving.position.x, elapsed < 0.55f ? elapsed : 0.5f) << elapsed;
      EXPECT_EQ(other.position.x, elapsed);
   }

   std::unique_ptr<zphXM_Base> wave = make("Wave", &wrapper);
   // The wave leaves height 100 at 4 units a second: 100 - 4 * 0.512 = 97.952. At 30 s it has
   // travelled 120 and stands at -20, so it does not stop at the point it is aimed at.
   for (const WeightRow& row : {WeightRow{0.512f, 97.952f}, {2.0f, 92.0f}, {30.0f, -20.0f}})
   {
      params = casterParams();
      wave->updateParams(0.032f, row.elapsed, params);
      EXPECT_NEAR(params.position.z, row.weight, 1e-4f) << "at " << row.elapsed;
   }
}

TEST_F(XfmModifierTest, PathConformFollowsThePathInTheEffectsFrame)
{
   // Corner has sides of 10 and 30, so the middle point lies a quarter of the way along and, with
   // a lifetime of 2, is reached at 0.5 s. Half names the path twice around a missing one, and
   // Flat has no length at all.
   run("datablock zphPathData(Corner) { points = \"0 0 0 10 0 0 10 30 0\"; lifetime = 2; };"
       "datablock zphPathData(Flat) { points = \"5 5 5 5 5 5\"; };"
       "datablock zphPathData(Empty) { loop = \"cycle\"; };"
       "datablock zphXM_PathConformData(Follow) { paths = \"Corner\"; };"
       "datablock zphXM_PathConformData(Half) { paths = \"Corner Missing Corner\"; pathMult = 0.25; };"
       "datablock zphXM_PathConformData(Turned) { paths = \"Corner\"; orientToPath = true; };"
       "datablock zphXM_PathConformData(Coincident) { paths = \"Flat Empty\"; orientToPath = true; };");
   // A missing name only prints a message, already when the datablock is declared. Half is still
   // created and keeps the two names that were found.
   EXPECT_TRUE(printed("zphEffectWrapperData(Half) unable to find path datablock: Missing"));
   TestWrapper wrapper;
   std::unique_ptr<zphXM_Base> follow = make("Follow", &wrapper);
   std::unique_ptr<zphXM_Base> half = make("Half", &wrapper);
   // The paths are built in start, so it has to come before the first update.
   follow->start(0);
   half->start(0);
   struct Row
   {
      F32 elapsed;
      Point3F position;
   };
   // The path is a curve through its points, not straight lines: at 0.128 s constant speed on a
   // line would give x = 2.56 and y = 0, whereas the curve gives about 1.38 and dips to a negative
   // y.
   for (const Row& row : {Row{0.128f, Point3F(1.376462697982788f, -0.4189918637275696f, 100)},
                          Row{0.512f, Point3F(10.039515495300293f, 0.12336510419845581f, 100)}})
   {
      zphXM_Params params = casterParams();
      follow->updateParams(0.032f, row.elapsed, params);
      expectNear(params.position, row.position, 1e-5f, "at " + std::to_string(row.elapsed));
      zphXM_Params halved = casterParams();
      half->updateParams(0.032f, row.elapsed, halved);
      // Two paths at 0.25 add up to 0.5 of one path. The starting position is taken off both sides
      // first, because the factor applies to the path's offset and not to where the record already
      // was.
      expectNear(halved.position - Point3F(0, 0, 100), (row.position - Point3F(0, 0, 100)) * 0.5f, 1e-5f,
                 "two paths at a quarter");
   }
   // Playing the path leaves the shared datablock's own lifetime as it was declared.
   EXPECT_EQ(data<zphPathData>("Corner")->lifetime, 2.0f);

   // Facing along the path: the second axis follows the tangent, at the corner half the
   // difference of its neighbours, (5, 15, 0).
   std::unique_ptr<zphXM_Base> turned = make("Turned", &wrapper);
   turned->start(0);
   zphXM_Params params = casterParams();
   // At 0.5 s the path stands exactly on the corner point, where the tangent comes from the points
   // on either side.
   turned->updateParams(0.032f, 0.5f, params);
   expectNear(params.orientation.getColumn(1), Point3F(1, 3, 0) / std::sqrt(10.0f), 1e-5f, "along the corner");

   // Coincident points and a datablock without points: finite, the empty one skipped.
   std::unique_ptr<zphXM_Base> coincident = make("Coincident", &wrapper);
   coincident->start(0);
   // The number in the message is the place in the list counted from 0, so 1 is Empty, the second
   // name.
   EXPECT_TRUE(printed("zphXM_PathConform::init_paths() -- paths datablock (1) has no points."));
   EXPECT_EQ(static_cast<zphXM_PathConform*>(coincident.get())->getPathCount(), 1u);
   // Start, middle and a late time on a path of length zero: neither the place along it nor its
   // tangent may become a division by zero, and the offset stays (5, 5, 5) on top of height 100.
   for (const F32 elapsed : {0.0f, 0.5f, 3.0f})
   {
      params = casterParams();
      coincident->updateParams(0.032f, elapsed, params);
      EXPECT_TRUE(finite(params)) << elapsed;
      expectNear(params.position, Point3F(5, 5, 105), 1e-6f, "the first point");
   }
}

TEST_F(XfmModifierTest, ADefaultPathLifetimeStaysWithTheEffect)
{
   // Open gives no lifetime, so the effect supplies it: 4 plus a fade-out of 1 is 5 s, and at 2.5
   // s half of the ten units are covered.
   run("datablock zphConsoleMessageData(PathMsg) { message = \"m\"; };"
       "datablock zphPathData(Open) { points = \"0 0 0 10 0 0\"; };"
       "datablock zphXM_PathConformData(Along) { paths = \"Open\"; };"
       "datablock zphEffectWrapperData(Long) { effect = PathMsg; lifetime = 4; fadeOutTime = 1; };");
   zphEffectWrapperData* wrapperData = data<zphEffectWrapperData>("Long");
   TestWrapper wrapper;
   // Along takes its default lifetime from the wrapper's timing, so the wrapper has to be
   // initialised from Long before the modifier starts.
   wrapper.init(nullptr, wrapperData, nullptr, 1.0f, wrapperData->getTiming());
   std::unique_ptr<zphXM_Base> along = make("Along", &wrapper);
   along->start(0);
   zphXM_Params params;
   along->updateParams(0.032f, 2.5f, params);
   EXPECT_NEAR(params.position.x, 5.0f, 1e-5f) << "halfway through lifetime plus fade-out";
   EXPECT_EQ(data<zphPathData>("Open")->lifetime, 0.0f) << "the shared datablock is not written";
}

TEST_F(XfmModifierTest, DatablocksRefuseWhatTheyCannotUse)
{
   const std::string longText(300, 'a');
   struct Row
   {
      std::string declaration;
      const char* name;
      std::string error;
   };
   // The slot is printed as an unsigned number, so -1 appears as 4294967295 and the one upper
   // limit check refuses negative slots as well.
   const Row rows[] = {
      {"datablock zphXM_PathConformData(TooLong) { paths = \"" + longText + "\"; };", "TooLong",
       "zphEffectWrapperData(TooLong) paths string too long [> 255 chars]"},
      {"datablock zphXM_PathConformData(Blank) { paths = \" \t \"; };", "Blank",
       "zphEffectWrapperData(Blank) invalid paths string.  No datablocks found"},
      {"datablock zphXM_PathConformData(NoneFound) { paths = \"Nope Neither\"; };", "NoneFound",
       "zphEffectWrapperData(NoneFound) unable to find any path datablocks"},
      {"datablock zphXM_MountedImageNodeData(B4) { imageSlot = 4; };", "B4",
       "zphXM_MountedImageNodeData(B4): imageSlot (4) >= MaxMountedImages (4)"},
      {"datablock zphXM_MountedImageNodeData(Minus) { imageSlot = -1; };", "Minus",
       "zphXM_MountedImageNodeData(Minus): imageSlot (4294967295) >= MaxMountedImages (4)"},
   };
   for (const Row& row : rows)
   {
      run(row.declaration);
      // A refused declaration leaves no object behind under its name, so later lookups cannot pick
      // up a half valid datablock.
      EXPECT_EQ(Sim::findObject(row.name), nullptr) << row.name;
      EXPECT_TRUE(printed(row.error)) << row.error;
   }
   // Slot 3 is the highest of the four allowed, and a datablock without a paths field differs from
   // Blank, whose field is set but holds no names.
   run("datablock zphXM_MountedImageNodeData(B3) { imageSlot = 3; };"
       "datablock zphXM_PathConformData(NoPaths) { pathMult = 1; };");
   EXPECT_NE(Sim::findObject("B3"), nullptr);
   EXPECT_NE(Sim::findObject("NoPaths"), nullptr) << "an empty paths field is accepted";

   // A client refuses the slot too.
   zphXM_MountedImageNodeData* b3 = data<zphXM_MountedImageNodeData>("B3");
   // Writing the field from code goes round the check made at declaration, so the bad slot is
   // packed and only the receiver's preload can refuse it.
   b3->imageSlot = 4;
   zphXM_MountedImageNodeData received;
   char error[256] = "";
   EXPECT_FALSE(receive(b3, received, error));
   // The parentheses are empty because a datablock read from a stream has no name.
   EXPECT_STREQ(error, "zphXM_MountedImageNodeData(): imageSlot (4) >= MaxMountedImages (4)");
}

TEST_F(XfmModifierTest, AClientGetsTimingOnlyWhenItIsNotTheDefault)
{
   // Plain sets a bias and an ease but no delay, lifetime or fade, so it counts as having default
   // timing. Delayed inherits those fields and adds a delay, which makes the whole timing block
   // travel.
   run("datablock zphXM_SpinData(Plain) { lifetimeBias = 2; fadeInEase = \"0.2 0.8\"; spinRate = 45; };"
       "datablock zphXM_SpinData(Delayed : Plain) { delay = 1; };"
       "datablock zphXM_SpinData(Clamped) { fadeInTime = 1; fadeInEase = \"-1 3\"; };"
       "datablock zphXM_VelocityOffsetData(Along) { normalize = true; offsetFactor = 0.5; offsetPos2 = true; };"
       "datablock zphPathData(Sent) { points = \"0 0 0 1 1 1\"; };"
       "datablock zphXM_PathConformData(Conform) { paths = \"Sent\"; pathMult = 2; orientToPath = true; };");
   char error[256] = "";
   zphXM_SpinData plain, delayed, clamped;
   ASSERT_TRUE(receive(data<zphXM_SpinData>("Plain"), plain, error)) << error;
   // The source holds a bias of 2; the received object keeps its own default because nothing was
   // sent to overwrite it.
   EXPECT_EQ(plain.lifetimeBias, 1.0f);
   EXPECT_EQ(plain.fadeInEase, Point2F(0, 1));
   EXPECT_EQ(plain.spinRate, 45.0f);
   ASSERT_TRUE(receive(data<zphXM_SpinData>("Delayed"), delayed, error)) << error;
   EXPECT_EQ(delayed.lifetimeBias, 2.0f);
   EXPECT_EQ(delayed.delay, 1.0f);
   // Eases travel as 16-bit fractions, so a value may come back off by up to one step of 1/65535.
   EXPECT_NEAR(delayed.fadeInEase.x, 0.2f, 1.0f / 65535);
   EXPECT_NEAR(delayed.fadeInEase.y, 0.8f, 1.0f / 65535);
   EXPECT_EQ(data<zphXM_SpinData>("Clamped")->fadeInEase, Point2F(0, 1)) << "eases are clamped to 0 .. 1";
   ASSERT_TRUE(receive(data<zphXM_SpinData>("Clamped"), clamped, error)) << error;

   zphXM_VelocityOffsetData along;
   ASSERT_TRUE(receive(data<zphXM_VelocityOffsetData>("Along"), along, error)) << error;
   EXPECT_FALSE(along.normalize) << "normalize stays on the server";
   EXPECT_TRUE(along.offsetPos2);
   EXPECT_EQ(along.offsetFactor, 0.5f);

   zphXM_PathConformData conform;
   ASSERT_TRUE(receive(data<zphXM_PathConformData>("Conform"), conform, error)) << error;
   ASSERT_EQ(conform.getPaths().size(), 1u);
   // Sender and receiver share one set of objects here, so the path id sent resolves to the very
   // same datablock.
   EXPECT_EQ(conform.getPaths()[0], data<zphPathData>("Sent"));
   EXPECT_EQ(conform.pathMult, 2.0f);
   EXPECT_TRUE(conform.orientToPath);

   // A path id count the packet cannot hold is refused before anything is reserved.
   std::vector<U8> bytes(256);
   BitStream out(bytes.data(), S32(bytes.size()));
   // The qualified call writes only the base class part, so the next thing the reader expects is
   // the number of path ids, and the line after supplies an impossible one.
   data<zphXM_PathConformData>("Conform")->zphXM_WeightedBaseData::packData(&out);
   out.write(U32(0xFFFFFFFFu));
   zphXM_PathConformData crafted;
   BitStream in(bytes.data(), S32(out.getPosition() + 1));
   crafted.unpackData(&in);
   EXPECT_FALSE(crafted.preload(false, error));
   EXPECT_STREQ(error, "Invalid packet zphXM_PathConformData::unpackData()");
}

TEST_F(XfmModifierTest, StatementsAreEvaluatedIntoACopyForEachEffect)
{
   // After the escapes are removed the text is a statement in which ## stands for the effect's
   // group index: for index 2 it joins to "0 2 0".
   run("datablock zphXM_WorldOffsetData(ByIndex) { worldOffset = \"$$ \\\"0 \\\" @ ## @ \\\" 0\\\"\"; };"
       "datablock zphPathData(IndexedPath) { points = \"$$ \\\"0 0 0 \\\" @ ## @ \\\" 0 0\\\"\"; };"
       "datablock zphXM_PathConformData(ByPath) { paths = \"IndexedPath\"; };");
   for (const S32 index : {2, 5})
   {
      TestWrapper wrapper;
      // The index is set before the modifier is created, because the statement takes its value
      // from the wrapper.
      wrapper.setGroupIndex(index);
      std::unique_ptr<zphXM_Base> offset = make("ByIndex", &wrapper);
      zphXM_Params params;
      offset->updateParams(0.032f, 0.1f, params);
      EXPECT_EQ(params.position, Point3F(0, F32(index), 0)) << index;
   }
   EXPECT_EQ(data<zphXM_WorldOffsetData>("ByIndex")->offset, Point3F(0, 0, 0)) << "the shared datablock is unchanged";
   // Until a statement is evaluated the path has no points, so the shared datablock keeps a count
   // of 0.
   EXPECT_EQ(data<zphPathData>("IndexedPath")->getPointCount(), 0u);

   // A path's own statements are evaluated into a copy when the paths are built.
   TestWrapper wrapper;
   wrapper.setGroupIndex(4);
   std::unique_ptr<zphXM_Base> conform = make("ByPath", &wrapper);
   conform->start(0);
   // A path without points is skipped when the paths are built, so a count of 1 shows that the
   // copy was evaluated first, here to the two points (0, 0, 0) and (4, 0, 0).
   EXPECT_EQ(static_cast<zphXM_PathConform*>(conform.get())->getPathCount(), 1u);
}
