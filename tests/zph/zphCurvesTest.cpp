// The kit's curves (the Hermite basis, key-framed curves, the ease curves, each total over bad
// arguments), the effect-list wire form and the transform modifier bases.
#include "kitTest.h"
#include "zph/ce/zphAnimCurve.h"
#include "zph/ce/zphEffectList.h"
#include "zph/xm/zphXfmModifier.h"
#include "zph/zphEffectWrapper.h"
#include <cmath>

namespace
{
// Pins curve evaluation, effect-list packing and modifier behaviour to figures that can be worked
// out by hand. A key curve must be sorted after its last added key before it evaluates to anything
// but 0. The list and modifier tests let the fixture's run() execute a datablock script, fetch the
// objects by name with Sim::findObject, then pack them into a BitStream and unpack the same bytes
// into another object. Key curves are compared exactly, ease curves to 1e-6 where a sine enters.
class CurvesTest : public KitTest
{
};

/// evalEaseCurve in double, for the parts where libm's sine enters.
double easeReference(double t, double a, double b)
{
   // Single-precision pi and its reciprocal, carried in double, so that s * pi * inversePi comes
   // back to s. n scales the three parts to end at 1; for 0.2 and 0.8 it is 1.6.
   const double pi = 3.1415927410125732, inversePi = 0.31830987732601135, n = b - a + 1;
   if (t <= a)
   {
      // At t = a the sine is 0 and the result is a / n, 0.2 / 1.6 = 0.125, where the straight part
      // takes over. Pass a = 0 only with t above 0, or this is 0 / 0.
      const double s = t / a;
      return a * (s * pi + std::sin((s - 1) * pi)) * inversePi / n;
   }
   if (t <= b)
      return (2 * t - a) / n;
   // s runs from 0 at t = b to pi at t = 1, so this part starts at (2 * b - a) / n, 0.875 for 0.2
   // and 0.8, and ends at n / n = 1.
   const double f = 1 - b, s = (t - b) * pi / f;
   return (f * (s + std::sin(s)) * inversePi + 2 * b - a) / n;
}

class SlowWrapper : public zphEffectWrapper
{
public:
   SlowWrapper() { mTimeFactor = 0.5f; }
};
} // namespace

TEST_F(CurvesTest, TheHermiteBasisAtItsMiddle)
{
   zphHermiteEval hermite;
   Point2F value;
   // Both points come before both tangents: x is 0.5 * 4 + 0.125 * 1 and y is 0.5 * 8 - 0.125 * 1.
   hermite.evaluate(value, Point2F(0, 0), Point2F(4, 8), Point2F(1, 0), Point2F(0, 1), 0.5f);
   // h00 = h01 = 0.5, h10 = 0.125, h11 = -0.125.
   EXPECT_EQ(value, Point2F(2.125f, 3.875f));
   Point3F slope;
   hermite.derivative(slope, Point3F(0, 0, 0), Point3F(1, 2, 3), 0.0f);
   EXPECT_EQ(slope, Point3F(1, 0, 0)) << "the start tangent";
}

TEST_F(CurvesTest, AKeyCurveHoldsItsEndsAndReadsZeroUntilSorted)
{
   zphAnimCurve curve;
   // The keys go in out of order, so key 2 having time 2 further down shows that sort() moved
   // them.
   curve.addKey(2, 20);
   curve.addKey(0, 0);
   curve.addKey(1, 10);
   EXPECT_EQ(curve.evaluate(1.0f), 0.0f) << "not sorted yet";
   curve.sort();
   EXPECT_EQ(curve.evaluate(-5.0f), 0.0f);
   EXPECT_EQ(curve.evaluate(1.0f), 10.0f);
   EXPECT_EQ(curve.evaluate(2.0f), 20.0f);
   EXPECT_EQ(curve.evaluate(7.0f), 20.0f);
   EXPECT_EQ(curve.evaluate(std::nanf("")), 0.0f);
   // Catmull-Rom tangents (5 and 10 in y) on the first segment.
   EXPECT_EQ(curve.evaluate(0.5f), 4.375f);
   EXPECT_EQ(curve.getKeyTime(2), 2.0f);
   EXPECT_EQ(curve.getKeyValue(3), 0.0f);
   // Adding a key drops the sorted state even when the key belongs at the end.
   curve.addKey(3, 30);
   EXPECT_EQ(curve.evaluate(2.5f), 0.0f);

   // Two keys at one time: the later one holds from there.
   zphAnimCurve steps;
   steps.addKey(0, 0);
   steps.addKey(1, 5);
   steps.addKey(1, 9);
   steps.addKey(2, 9);
   steps.sort();
   EXPECT_EQ(steps.evaluate(1.0f), 9.0f);
   // The two keys at 1 enclose a segment of zero length, and a time just before it must not pick
   // up a division by that length.
   EXPECT_TRUE(std::isfinite(steps.evaluate(0.999f)));
}

struct CurveRow
{
   F32 x, value;
};

TEST_F(CurvesTest, KeyCurvesAndEaseCurvesGiveTheirFigures)
{
   zphAnimCurve two;
   two.addKey(0, 0);
   two.addKey(1, 10);
   two.sort();
   // Both tangents are (10 - 0) / 2 = 5. At 0.25 the end value weighs 0.15625 and the tangents
   // 0.140625 and -0.046875, which gives 1.5625 + 0.46875 = 2.03125.
   for (const CurveRow& row : {CurveRow{0.25f, 2.03125f}, {0.5f, 5.0f}, {0.75f, 7.96875f}})
      EXPECT_EQ(two.evaluate(row.x), row.value) << row.x;

   zphAnimCurve three;
   for (const Point2F& key : {Point2F(2, 20), Point2F(0, 0), Point2F(1, 10)})
      three.addKey(key.x, key.y);
   for (const F32 x : {-1.0f, 0.5f, 1.0f, 1.5f, 2.0f})
      EXPECT_EQ(three.evaluate(x), 0.0f) << "before sorting, at " << x;
   three.sort();
   for (const CurveRow& row :
        {CurveRow{-1, 0}, {0.5f, 4.375f}, {1, 10}, {1.5f, 15.625f}, {2, 20}, {3, 20}})
      EXPECT_EQ(three.evaluate(row.x), row.value) << row.x;

   struct EaseRow
   {
      F32 a, b, t, value;
   };
   // Rows at t = a and t = b pin the joints between the parts. Bounds 0 and 1 leave only the
   // straight part, (2 * 0.3 - 0) / 2 = 0.3, while 1 and 0 make the scale b - a + 1 zero and must
   // give t back.
   const EaseRow rows[] = {
      {0.2f, 0.8f, 0.1f, 0.0227113f}, {0.2f, 0.8f, 0.2f, 0.125f},     {0.2f, 0.8f, 0.5f, 0.5f},
      {0.2f, 0.8f, 0.8f, 0.875f},     {0.2f, 0.8f, 0.9f, 0.977289f},  {0.2f, 0.8f, 0.95f, 0.996885f},
      {0.0f, 0.9f, 0.5f, 0.526316f},  {0.0f, 0.9f, 0.9f, 0.947368f},  {0.0f, 0.9f, 0.95f, 0.990437f},
      {0.0f, 1.0f, 0.3f, 0.3f},       {0.0f, 1.0f, 0.77f, 0.77f},     {1.0f, 0.0f, 0.4f, 0.4f},
   };
   for (const EaseRow& row : rows)
      EXPECT_NEAR(evalEaseCurve(row.t, row.a, row.b), row.value, 1e-6) << row.t << " on " << row.a << " .. " << row.b;
}

TEST_F(CurvesTest, TheEaseCurvesRunFromStartToEndAndStayInRange)
{
   EXPECT_EQ(evalEaseCurve(0.5f, 0.2f, 0.8f), 0.5f);
   EXPECT_EQ(evalEaseCurve(0.0f, 0.2f, 0.8f), 0.0f);
   EXPECT_EQ(evalEaseCurve(1.0f, 0.2f, 0.8f), 1.0f);
   for (const F32 t : {0.05f, 0.1f, 0.9f, 0.95f})
      EXPECT_NEAR(evalEaseCurve(t, 0.2f, 0.8f), easeReference(t, 0.2f, 0.8f), 1e-6) << t;
   // No ease-in: a straight line up to 0.9, then the ease-out.
   EXPECT_EQ(evalEaseCurve(0.45f, 0.0f, 0.9f), 0.9f / 1.9f);
   EXPECT_NEAR(evalEaseCurve(0.95f, 0.0f, 0.9f), easeReference(0.95, 0.0, 0.9f), 1e-6);
   // Outside 0..1 and for NaN the ends; a curve without room is the identity.
   EXPECT_EQ(evalEaseCurve(-1.0f, 0.2f, 0.8f), 0.0f);
   EXPECT_EQ(evalEaseCurve(3.0f, 0.2f, 0.8f), 1.0f);
   EXPECT_EQ(evalEaseCurve(std::nanf(""), 0.2f, 0.8f), 0.0f);
   EXPECT_EQ(evalEaseCurve(0.3f, 2.0f, 0.5f), 0.3f);
   // The second and third arguments are the values at t = 0 and t = 1, and the eased fraction is
   // spread between them.
   EXPECT_EQ(evalEaseCurve2(0.0f, 0.001f, 4.0f, 0.2f, 0.8f), 0.001f);
   EXPECT_EQ(evalEaseCurve2(1.0f, 0.001f, 4.0f, 0.2f, 0.8f), 4.0f);
   EXPECT_EQ(evalEaseCurve2(0.5f, 0.001f, 4.0f, 0.2f, 0.8f), 0.001f + (4.0f - 0.001f) * 0.5f);
}

TEST_F(CurvesTest, EffectListsTravelAsIdsThatWaitBesideTheirPointers)
{
   run("datablock zphEffectBaseData(First) { category = \"kit\"; };"
       "datablock zphEffectBaseData(Second) { category = \"kit\"; };");
   zphEffectBaseData* first = dynamic_cast<zphEffectBaseData*>(Sim::findObject("First"));
   zphEffectBaseData* second = dynamic_cast<zphEffectBaseData*>(Sim::findObject("Second"));
   ASSERT_TRUE(first && second);
   U8 bytes[64] = {};
   {
      zphEffectDataList empty;
      BitStream out(bytes, sizeof(bytes));
      packEffectDataList(&out, empty, false, nullptr, "effects");
      EXPECT_EQ(out.getBitPosition(), 10);
      EXPECT_EQ(bytes[0] | (bytes[1] & 3), 0);
   }
   zphEffectDataList list;
   list.effects.push_back(first);
   list.effects.push_back(nullptr);
   list.effects.push_back(second);
   BitStream out(bytes, sizeof(bytes));
   packEffectDataList(&out, list, false, nullptr, "effects");
   // The count takes 10 bits, a set slot 14 and the null slot a single bit, so a null keeps its
   // place in the order.
   EXPECT_EQ(out.getBitPosition(), 10 + 14 + 1 + 14);

   zphEffectDataList received;
   // Starting with a pointer in slot 0 makes the null found there after unpacking prove that the
   // old contents were replaced.
   received.effects.push_back(first);
   BitStream in(bytes, S32(out.getPosition()));
   ASSERT_TRUE(unpackEffectDataList(&in, received));
   ASSERT_EQ(received.ids.size(), 3u);
   EXPECT_EQ(received.ids[0], first->getId());
   EXPECT_EQ(received.ids[1], 0u);
   EXPECT_EQ(received.ids[2], second->getId());
   ASSERT_EQ(received.effects.size(), 3u);
   EXPECT_EQ(received.effects[0], nullptr) << "ids never sit in pointer slots";

   // A datablock received and not yet preloaded sends the ids it holds.
   U8 again[64] = {};
   BitStream repacked(again, sizeof(again));
   packEffectDataList(&repacked, received, true, nullptr, "effects");
   // The 39 bits leave one bit of the fifth byte unwritten, so both buffers start zeroed to make
   // whole bytes comparable.
   EXPECT_EQ(0, std::memcmp(again, bytes, out.getPosition()));

   // A count the packet cannot hold is refused before anything is made.
   U8 hostile[4] = {0xFF, 0x03, 0, 0};
   // The ten count bits are all set, 1023, and two bytes leave 6 bits after them, too few even at
   // one bit a slot.
   BitStream bad(hostile, 2);
   EXPECT_FALSE(unpackEffectDataList(&bad, received));
   EXPECT_TRUE(received.ids.empty());
}

TEST_F(CurvesTest, TheModifierBasesCreateNothingAndKeepTheirTimeFactor)
{
   run("datablock zphXM_BaseData(Steady) { ignoreTimeFactor = true; };"
       "datablock zphXM_BaseData(Follows) { category = \"kit\"; };");
   // echo joins its arguments without a separator: the flags are 1, 2, 4 and 8, then 7 for the
   // first three together and 15 for all four.
   EXPECT_EQ(run("echo($zphXfmMod::POS, $zphXfmMod::ORI, $zphXfmMod::POS2, $zphXfmMod::SCALE,"
                 " $zphXfmMod::ALL_BUT_SCALE, $zphXfmMod::ALL);"),
             "1248715\n");
   zphXM_BaseData* steady = dynamic_cast<zphXM_BaseData*>(Sim::findObject("Steady"));
   zphXM_BaseData* follows = dynamic_cast<zphXM_BaseData*>(Sim::findObject("Follows"));
   ASSERT_TRUE(steady && follows);
   SlowWrapper wrapper;
   EXPECT_EQ(steady->create(&wrapper, true), nullptr);
   // The temporary modifier dies with this statement while steady is used again below, so a
   // modifier must not delete a registered datablock.
   EXPECT_EQ(zphXM_Base(steady, &wrapper).getTimeFactor(), 1.0f);
   EXPECT_EQ(zphXM_Base(follows, &wrapper).getTimeFactor(), 0.5f);
   // A per-effect copy goes with its modifier.
   zphXM_Base* modifier = new zphXM_Base(new zphXM_BaseData(*steady, true), &wrapper);
   zphXM_Params params;
   params.position.set(1, 2, 3);
   modifier->updateParams(0.032f, 1.0f, params);
   EXPECT_EQ(params.position, Point3F(1, 2, 3));
   delete modifier;

   U8 bytes[64];
   BitStream out(bytes, sizeof(bytes));
   steady->packData(&out);
   zphXM_BaseData received;
   BitStream in(bytes, S32(out.getPosition()));
   received.unpackData(&in);
   EXPECT_TRUE(received.ignoreTimeFactor);

   zphXM_BaseData* pointer = nullptr;
   Con::addVariable("$test::modifier", TypezphXM_BaseDataPtr, &pointer);
   run("datablock zphChoreographerData(NotAModifier) { category = \"kit\"; }; $test::modifier = NotAModifier;");
   EXPECT_TRUE(printed("Object 'NotAModifier' is not a member of the 'zphXM_BaseData' data block class"));
}
