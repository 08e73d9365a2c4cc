// The camera spline: the ring of knots, positions by Catmull-Rom or straight segments, the
// lazy arc-length table, rotation and speed blended by arc length, and the walks by distance
// and time. Expected figures come from a float32 reference (data/cameraSplineReference.py)
// and are compared exactly.
#include "../console/simTestFixture.h"
#include "console/console.h"
#include "game/cameraSpline.h"
#include <cmath>
#include <limits>

namespace
{
using Knot = CameraSpline::Knot;

// Fixture with one spline that the tests fill through add or with knots of their own. Knots are
// made with new and handed over as pointers. The pointer that remove returns is the test's to
// delete, so a test that takes a knot out deletes it itself.
class CameraSplineTest : public SimTest
{
protected:
   /// Appends a knot with the identity rotation.
   void add(F32 x, F32 y, F32 z, F32 speed = 10.0f, S32 type = Knot::Normal, S32 smoothing = Knot::Spline)
   {
      mSpline.pushBack(new Knot(Point3F(x, y, z), QuatF(0, 0, 0, 1), speed, type, smoothing));
   }

   Point3F positionAt(F32 t)
   {
      Knot out;
      mSpline.value(t, &out, true);
      return out.position;
   }

   F32 speedAt(F32 t)
   {
      Knot out;
      mSpline.value(t, &out);
      return out.speed;
   }

   // Empty at the start of each test, because gtest builds a new fixture object for every one. The
   // tests rely on this when they name knots by index from 0.
   CameraSpline mSpline;
};

// Compares with EXPECT_EQ, without tolerance, so even a reordering of float operations in the
// spline that changes the last bit fails here. One check per axis tells which coordinate is off.
void expectPoint(const Point3F& p, F32 x, F32 y, F32 z)
{
   EXPECT_EQ(p.x, x);
   EXPECT_EQ(p.y, y);
   EXPECT_EQ(p.z, z);
}

TEST_F(CameraSplineTest, TheRingLinksBackAndFrontAndIndicesWrapAroundIt)
{
   Knot* a = new Knot;
   Knot* b = new Knot;
   Knot* c = new Knot;
   mSpline.pushBack(b);
   mSpline.pushBack(c);
   // Pushed last but to the front, so the ring runs a, b, c, and the back c links on to a.
   mSpline.pushFront(a);
   ASSERT_EQ(mSpline.size(), 3);
   EXPECT_EQ(mSpline.front(), a);
   EXPECT_EQ(mSpline.back(), c);
   EXPECT_EQ(a->next, b);
   EXPECT_EQ(c->next, a);
   EXPECT_EQ(a->previous, c);
   EXPECT_EQ(mSpline.getKnot(2), c);
   EXPECT_EQ(mSpline.getKnot(3), a) << "the knot count reaches the front again";
   EXPECT_EQ(mSpline.getKnot(-1), c);
   // The largest S32, 2147483647, leaves 1 when divided by 3 and so names b. Adding to such an
   // index before taking the remainder would overflow.
   EXPECT_EQ(mSpline.getKnot(std::numeric_limits<S32>::max()), mSpline.getKnot(std::numeric_limits<S32>::max() % 3));

   // The removed knot comes back unlinked but still alive, so its next can be read before it is
   // deleted.
   EXPECT_EQ(mSpline.remove(a), a);
   EXPECT_EQ(a->next, nullptr);
   EXPECT_EQ(mSpline.front(), b) << "removing the front makes its next the front";
   EXPECT_EQ(b->previous, c);
   delete a;
   // With c gone, b is alone and is its own next; a ring of one knot holds no null link.
   delete mSpline.remove(c);
   EXPECT_EQ(mSpline.front(), b);
   EXPECT_EQ(b->next, b);
   delete mSpline.remove(b);
   EXPECT_TRUE(mSpline.isEmpty());
   EXPECT_EQ(mSpline.getKnot(0), nullptr);
}

// A copied link would point into a ring the copy is not part of. copyKnots further down depends on
// copies starting unlinked, since it pushes them into another spline.
TEST_F(CameraSplineTest, CopiedKnotsKeepTheirValuesButNotTheirLinks)
{
   add(1, 2, 3, 4.0f, Knot::Kink, Knot::Linear);
   add(5, 6, 7);
   const Knot copy(*mSpline.front());
   EXPECT_EQ(copy.next, nullptr);
   EXPECT_EQ(copy.previous, nullptr);
   expectPoint(copy.position, 1, 2, 3);
   EXPECT_EQ(copy.speed, 4.0f);
   EXPECT_EQ(copy.type, Knot::Kink);
   EXPECT_EQ(copy.smoothing, Knot::Linear);
}

TEST_F(CameraSplineTest, TwoSplineKnotsUseThemselvesAsOuterNeighbours)
{
   add(0, 0, 0);
   add(10, 0, 0);
   const Vector<CameraSpline::Distance>& table = mSpline.distanceTable();
   ASSERT_EQ(table.size(), 2u);
   EXPECT_EQ(table[0].parameter, 0.0f);
   EXPECT_EQ(table[0].length, 0.0f);
   EXPECT_EQ(table[1].parameter, 1.0f);
   EXPECT_EQ(table[1].length, 10.0f);
   expectPoint(positionAt(0.5f), 5, 0, 0);
   // Speed 10 for 1000 ms covers 10 units, the whole segment, so the parameter goes from 0 to 1.
   // Twice the time covers 20 units and gives 2.
   EXPECT_EQ(mSpline.advanceTime(0.0f, 1000), 1.0f);
   EXPECT_EQ(mSpline.advanceTime(0.0f, 2000), 2.0f) << "past the back the last segment extrapolates";
   // Negative time walks backwards: 0.5 stands at 5 units, less 10 is -5, and -5 of 10 units is
   // -0.5. The result is not clamped to the ends.
   EXPECT_EQ(mSpline.advanceTime(0.5f, -1000), -0.5f) << "and before the front the first one";
   EXPECT_EQ(mSpline.advanceDist(0.5f, 2.5f), 0.75f);
}

TEST_F(CameraSplineTest, AdvanceTimeDividesTheMillisecondsAsAFloat)
{
   add(0, 0, 0, 1.0f);
   add(10, 0, 0, 1.0f);
   EXPECT_EQ(mSpline.advanceTime(0.0f, 1000), 0.100000001f);
   // One millisecond at speed 1 is 0.001 units of 10, so 0.0001. Dividing the milliseconds by 1000
   // as integers would give 0, and short ticks would never move the camera.
   EXPECT_EQ(mSpline.advanceTime(0.0f, 1), 0.000100000005f);
}

TEST_F(CameraSplineTest, AKnotOfSpeedZeroHoldsTheParameter)
{
   add(0, 0, 0, 0.0f);
   add(10, 0, 0, 0.0f);
   EXPECT_EQ(mSpline.advanceTime(0.5f, 5000), 0.5f);
}

TEST_F(CameraSplineTest, ThreeKnotsBuildTheTableOfTheirArcLength)
{
   add(0, 0, 0);
   add(10, 0, 0);
   add(10, 10, 0);
   const Vector<CameraSpline::Distance>& table = mSpline.distanceTable();
   ASSERT_EQ(table.size(), 23u);
   U32 past = 0;
   // Finds the first entry at or past knot 1. The loop has no bound of its own and ends because
   // the table runs on to parameter 2.
   while (table[past].parameter < 1.0f)
      past++;
   // The entry lies just past 1, not on it, so code that looks for a knot's entry must not test
   // for equality. The last entry, by contrast, is exactly 2.
   EXPECT_EQ(table[past].parameter, 1.00000012f);
   EXPECT_EQ(table[past].length, 10.2027931f);
   EXPECT_EQ(table[21].parameter, 1.99999917f);
   EXPECT_EQ(table[21].length, 20.4055824f);
   EXPECT_EQ(table[22].parameter, 2.0f);
   EXPECT_EQ(table[22].length, 20.4055862f);
   // Parameters must strictly increase, while two entries may share a length.
   for (U32 i = 1; i < table.size(); i++)
   {
      EXPECT_GT(table[i].parameter, table[i - 1].parameter);
      EXPECT_GE(table[i].length, table[i - 1].length);
   }

   // At the middle of a Catmull-Rom segment the result is (-p0 + 9 p1 + 9 p2 - p3) / 16. For x
   // that is (0 + 90 + 90 - 10) / 16 = 10.625, with the back knot standing in as its own p3.
   // Wrapping round to the front for p3 would give 11.25.
   expectPoint(positionAt(1.5f), 10.625f, 5, 0);
   EXPECT_EQ(mSpline.distanceAt(1.5f), 15.3650351f);
   EXPECT_EQ(mSpline.paramAtDistance(15.0f), 1.4708544f);
}

TEST_F(CameraSplineTest, TheEpsilonVariableChoosesWhichStepsGetAnEntry)
{
   // The spline already exists at this point, so the variable has to be read when the table is
   // built. It is set before the first call that needs the table.
   Con::setVariable("$CameraSpline::epsilon", "0");
   add(0, 0, 0);
   add(10, 0, 0);
   add(10, 10, 0);
   EXPECT_EQ(mSpline.distanceTable().size(), 3u) << "only the step past each knot";
   Con::setVariable("$CameraSpline::epsilon", "");
}

TEST_F(CameraSplineTest, EveryChangeOfTheRingRebuildsTheTable)
{
   add(0, 0, 0);
   add(10, 0, 0);
   // This first question builds the table for two knots, which gives the next push something
   // outdated to replace.
   EXPECT_EQ(mSpline.distanceAt(1.0f), 10.0f);
   add(10, 10, 0);
   EXPECT_EQ(mSpline.distanceTable().size(), 23u);
   delete mSpline.remove(mSpline.back());
   EXPECT_EQ(mSpline.distanceTable().size(), 2u);
}

TEST_F(CameraSplineTest, ASingleKnotHasNoLength)
{
   add(3, 4, 5);
   const Vector<CameraSpline::Distance>& table = mSpline.distanceTable();
   // Even one knot yields a start and an end entry, both at parameter 0 and length 0. Lookups then
   // have no length to divide by and must return 0.
   ASSERT_EQ(table.size(), 2u);
   EXPECT_EQ(table[1].parameter, 0.0f);
   EXPECT_EQ(table[1].length, 0.0f);
   EXPECT_EQ(mSpline.distanceAt(0.7f), 0.0f);
   EXPECT_EQ(mSpline.paramAtDistance(3.0f), 0.0f);
   EXPECT_EQ(mSpline.advanceTime(0.0f, 1000), 0.0f);
   expectPoint(positionAt(0.5f), 3, 4, 5);
   EXPECT_EQ(speedAt(0.5f), 10.0f);
}

// Knot 0 is Linear and knot 1 is Spline. Were the segment curved, y at 0.5 would be (0 + 0 + 0 -
// 10) / 16 = -0.625, because knot 2 pulls on it; the straight segment keeps y at 0.
TEST_F(CameraSplineTest, TheFirstKnotsSmoothingAloneShapesTheSegment)
{
   add(0, 0, 0, 1.0f, Knot::Normal, Knot::Linear);
   add(10, 0, 0);
   add(10, 10, 0);
   expectPoint(positionAt(0.3f), 3, 0, 0);
   expectPoint(positionAt(0.5f), 5, 0, 0);
}

TEST_F(CameraSplineTest, AKinkIsItsOwnOuterNeighbour)
{
   add(0, 0, 0);
   add(10, 0, 0, 10.0f, Knot::Kink);
   add(10, 10, 0);
   // The same knots without the kink give x = 10.625. With knot 1 as its own p0 the sum is (-10 +
   // 90 + 90 - 10) / 16 = 10, so the bend before the kink no longer shapes the segment after it.
   expectPoint(positionAt(1.5f), 10, 5, 0);
}

TEST_F(CameraSplineTest, PositionOnlyKnotsTakeSpeedFromTheirNeighboursByArcLength)
{
   add(0, 0, 0, 2.0f);
   add(1, 0, 0, 99.0f, Knot::PositionOnly);
   mSpline.pushBack(new Knot(Point3F(10, 0, 0), QuatF(0, 0, 1, 0), 6.0f, Knot::Normal, Knot::Spline));
   // The middle knot's own 99 is ignored. It lies about 0.115 of the arc length from the front, so
   // the speed is 2 + 0.115 x 4, near 2.46.
   EXPECT_EQ(speedAt(1.0f), 2.46161222f) << "by parameter it would be 4";
   EXPECT_EQ(speedAt(0.5f), 2.04388571f);

   Knot out;
   mSpline.value(2.0f, &out);
   EXPECT_EQ(out.speed, 6.0f);
   EXPECT_TRUE(out.rotation == QuatF(0, 0, 1, 0)) << "the last knot gives its own rotation";
   mSpline.value(0.0f, &out);
   EXPECT_EQ(out.speed, 2.0f);
   EXPECT_TRUE(out.rotation.isIdentity());
   mSpline.value(1.0f, &out);
   // Recovers the blend weight from the expected speed, which runs from 2 to 6. A half-turn is a
   // quarter circle between quaternions, hence w times pi / 2 below. Sine and cosine are computed
   // here, so these checks allow a tolerance.
   const F32 w = (2.46161222f - 2.0f) / 4.0f;
   EXPECT_NEAR(out.rotation.z, std::sin(w * F32(M_PI) / 2.0f), 1e-5) << "a half-turn about z, slerped";
   EXPECT_NEAR(out.rotation.w, std::cos(w * F32(M_PI) / 2.0f), 1e-5);
}

TEST_F(CameraSplineTest, AKnotMadePositionOnlyInPlaceChangesTheBlendAtOnce)
{
   add(0, 0, 0, 2.0f);
   add(1, 0, 0, 99.0f);
   add(10, 0, 0, 6.0f);
   EXPECT_GT(speedAt(0.5f), 10.0f) << "the middle knot's own speed takes part";
   // The result is dropped. The call lets the spline keep whatever it builds for this step, so the
   // type change below has old figures to outdate.
   mSpline.advanceTime(1.0f, 32);
   mSpline.getKnot(1)->type = Knot::PositionOnly;
   EXPECT_EQ(speedAt(0.5f), 2.04388571f) << "the figure of the same ring built so";
   EXPECT_EQ(speedAt(1.0f), 2.46161222f);
   const F32 advanced = mSpline.advanceTime(1.0f, 32);
   // Built with the type already set, this spline has nothing outdated and gives the figure to
   // match.
   CameraSpline fresh;
   fresh.pushBack(new Knot(Point3F(0, 0, 0), QuatF(0, 0, 0, 1), 2.0f, Knot::Normal, Knot::Spline));
   fresh.pushBack(new Knot(Point3F(1, 0, 0), QuatF(0, 0, 0, 1), 99.0f, Knot::PositionOnly, Knot::Spline));
   fresh.pushBack(new Knot(Point3F(10, 0, 0), QuatF(0, 0, 0, 1), 6.0f, Knot::Normal, Knot::Spline));
   EXPECT_EQ(advanced, fresh.advanceTime(1.0f, 32));
}

TEST_F(CameraSplineTest, LookupsGiveTheSameWhateverWasAskedBefore)
{
   // A walk forward in small steps, jumps back and past either end, each against a spline
   // that has answered nothing yet.
   const auto ring = [](CameraSpline& spline) {
      // Heights alternate between 0 and 7 and the speeds all differ, so an answer taken from the
      // wrong segment shows.
      for (S32 i = 0; i < 6; i++)
         spline.pushBack(new Knot(Point3F(F32(i) * 10.0f, F32(i % 2) * 7.0f, 0), QuatF(0, 0, 0, 1), 5.0f + F32(i),
                                  Knot::Normal, Knot::Spline));
   };
   ring(mSpline);
   const F32 keys[] = {0.0f, 0.01f, 0.02f, 0.5f, 0.52f, 1.7f, 0.3f, 4.99f, 5.0f, 7.0f, -1.0f, 2.25f, 2.26f};
   for (F32 t : keys)
   {
      CameraSpline fresh;
      ring(fresh);
      EXPECT_EQ(mSpline.distanceAt(t), fresh.distanceAt(t)) << t;
      // A second untouched spline, because the distanceAt call above has already made the first
      // one answer something.
      CameraSpline freshToo;
      ring(freshToo);
      const F32 d = t * 9.0f;
      EXPECT_EQ(mSpline.paramAtDistance(d), freshToo.paramAtDistance(d)) << d;
   }
}

TEST_F(CameraSplineTest, ParametersThatAreNotFiniteOrHugeReturnAtOnce)
{
   add(0, 0, 0);
   add(10, 0, 0);
   add(10, 10, 0);
   // Marker values: if value writes anything for a NaN, the sevens or the speed 3 change.
   Knot out(Point3F(7, 7, 7), QuatF(0, 0, 0, 1), 3.0f, Knot::Normal, Knot::Spline);
   mSpline.value(std::numeric_limits<F32>::quiet_NaN(), &out);
   expectPoint(out.position, 7, 7, 7);
   EXPECT_EQ(out.speed, 3.0f);
   EXPECT_TRUE(std::isnan(mSpline.advanceTime(std::numeric_limits<F32>::quiet_NaN(), 32)));
   EXPECT_TRUE(std::isinf(mSpline.advanceDist(std::numeric_limits<F32>::infinity(), 1.0f)));

   // 1e9 is a multiple of the count plus one: it names knot 1.
   mSpline.value(1e9f, &out);
   // 1e9 is exact as an F32, and neighbouring floats there are 64 apart, so no fraction is left
   // and the result is the knot itself.
   expectPoint(out.position, 10, 0, 0);
   EXPECT_TRUE(std::isfinite(mSpline.advanceTime(1e9f, 32)));
   // A whole parameter below zero wraps like an index: -1 of three knots is knot 2.
   mSpline.value(-1.0f, &out, true);
   expectPoint(out.position, 10, 10, 0);
}

TEST_F(CameraSplineTest, AnEmptySplineLeavesEverythingAlone)
{
   Knot out(Point3F(1, 2, 3), QuatF(0, 0, 0, 1), 3.0f, Knot::Normal, Knot::Spline);
   mSpline.value(0.5f, &out);
   expectPoint(out.position, 1, 2, 3);
   EXPECT_EQ(mSpline.distanceAt(1.0f), 0.0f);
   EXPECT_EQ(mSpline.paramAtDistance(1.0f), 0.0f);
   // With no knots the parameter comes back unchanged, whatever the time.
   EXPECT_EQ(mSpline.advanceTime(0.25f, 1000), 0.25f);
   EXPECT_TRUE(mSpline.distanceTable().empty());
}
} // namespace

namespace
{
/// A ring of eight knots with turning rotations and differing speeds; knot 5 is "Position Only".
void eightKnots(CameraSpline& spline)
{
   // Speeds and rotations differ from knot to knot, so a blend that takes the wrong neighbour
   // gives another figure. Around knot 5 the blend must run from knot 4 to knot 6.
   for (S32 i = 0; i < 8; i++)
      spline.pushBack(new Knot(Point3F(F32(i) * 10.0f, std::sin(F32(i)) * 20.0f, F32(i % 3) * 4.0f),
                               QuatF(Point3F(0.1f * F32(i), 0.0f, 0.4f * F32(i))), 5.0f + F32(i),
                               i == 5 ? Knot::PositionOnly : Knot::Normal, Knot::Spline));
}

/// A spline that has answered nothing yet, of copies of the knots of another.
void copyKnots(CameraSpline& from, CameraSpline& to)
{
   // Appends in ring order from the front, so indices agree when the target starts empty. Later
   // edits to one ring do not reach the other.
   for (S32 i = 0; i < from.size(); i++)
      to.pushBack(new Knot(*from.getKnot(i)));
}

/// Parameters on every segment, each segment visited twice.
const F32 EverySegment[] = {0.0f, 0.3f, 1.25f, 2.5f, 3.75f, 4.1f, 4.9f, 5.5f, 6.2f, 6.99f, 7.0f,
                            6.5f, 5.2f, 4.4f, 3.1f, 2.0f, 1.6f, 0.8f, 0.31f};

/// Evaluates and advances at every parameter, so that each segment keeps what it built.
void walkEverySegment(CameraSpline& spline)
{
   Knot out;
   for (F32 t : EverySegment)
   {
      // Both calls are needed for their side effects, since evaluating and advancing may each
      // leave something kept for the segment.
      spline.value(t, &out);
      spline.advanceTime(t, 32);
   }
}

/// Every parameter evaluated on both splines gives the same figures bit for bit: the position
/// always, and the rotation, speed and the step of a tick where the curve is the same shape (the
/// arc-length table is built again only when the ring changes).
void expectSameValues(CameraSpline& spline, CameraSpline& fresh, bool sameShape)
{
   for (F32 t : EverySegment)
   {
      SCOPED_TRACE(t);
      Knot a, b;
      spline.value(t, &a);
      fresh.value(t, &b);
      expectPoint(a.position, b.position.x, b.position.y, b.position.z);
      // After a shape edit in place, the walked spline still measures by its old lengths while the
      // fresh one measures by new ones. Rotation, speed and step depend on those lengths and may
      // rightly differ.
      if (!sameShape)
         continue;
      EXPECT_TRUE(a.rotation == b.rotation);
      EXPECT_EQ(a.speed, b.speed);
      EXPECT_EQ(spline.advanceTime(t, 32), fresh.advanceTime(t, 32));
   }
}

TEST_F(CameraSplineTest, AKnotChangedInPlaceIsSeenAtTheNextValue)
{
   struct Case
   {
      const char* what;
      S32 knot;
      bool sameShape;
      void (*edit)(Knot&);
   };
   // Moving a knot, making a kink or straightening a segment alters the curve, so those cases
   // compare positions alone. Making a knot position-only leaves the curve as it is. Doing so to
   // knot 6 puts two such knots side by side, and the blend must then reach from knot 4 to knot 7.
   const Case cases[] = {
      {"a segment's first knot moved", 2, false, [](Knot& k) { k.position.x += 3.0f; }},
      {"a segment's second knot moved", 3, false, [](Knot& k) { k.position.z -= 1.5f; }},
      {"an outer neighbour moved", 0, false, [](Knot& k) { k.position.y += 8.0f; }},
      {"a kink made", 2, false, [](Knot& k) { k.type = Knot::Kink; }},
      {"a segment made straight", 3, false, [](Knot& k) { k.smoothing = Knot::Linear; }},
      {"a rotation turned", 3, true, [](Knot& k) { k.rotation = QuatF(Point3F(0.0f, 0.7f, -0.2f)); }},
      {"a rotation turned past a position-only knot", 6, true,
       [](Knot& k) { k.rotation = QuatF(Point3F(1.0f, 0.0f, 0.0f)); }},
      {"a speed changed", 3, true, [](Knot& k) { k.speed = 40.0f; }},
      {"a knot made position-only", 3, true, [](Knot& k) { k.type = Knot::PositionOnly; }},
      {"a knot past a position-only one made position-only", 6, true, [](Knot& k) { k.type = Knot::PositionOnly; }},
      {"a position-only knot given its own rotation back", 5, true, [](Knot& k) { k.type = Knot::Normal; }},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      CameraSpline spline;
      eightKnots(spline);
      walkEverySegment(spline);
      // The segment evaluated last first, then the rest.
      Knot out;
      // 0.31 lies on the segment where EverySegment begins, so the first comparison asks again
      // about the segment just answered.
      spline.value(0.31f, &out);
      // The edit goes straight to the knot through its pointer; no method of the spline is called
      // that could announce it.
      c.edit(*spline.getKnot(c.knot));
      // Copied after the edit, so both rings hold the same knots and differ just in what they have
      // answered before.
      CameraSpline fresh;
      copyKnots(spline, fresh);
      expectSameValues(spline, fresh, c.sameShape);
   }
}

TEST_F(CameraSplineTest, AddingOrRemovingKnotsBetweenValuesRebuildsWhatSegmentsKept)
{
   struct Case
   {
      const char* what;
      void (*change)(CameraSpline&);
   };
   // Removing a knot leaves seven, so parameters above 6 then lie past the back and are compared
   // there too. Removing the front also shifts every index down by one. Replacing all the knots
   // ends with eight again, so a check of the count alone would miss the change.
   const Case cases[] = {
      {"a knot added at the back",
       [](CameraSpline& s) {
          s.pushBack(new Knot(Point3F(75, 30, 2), QuatF(Point3F(0, 0, 2.0f)), 9.0f, Knot::Normal, Knot::Spline));
       }},
      {"a knot added at the front",
       [](CameraSpline& s) {
          s.pushFront(new Knot(Point3F(-10, 5, 0), QuatF(Point3F(0, 0, -0.5f)), 3.0f, Knot::Normal, Knot::Spline));
       }},
      {"a middle knot removed", [](CameraSpline& s) { delete s.remove(s.getKnot(3)); }},
      {"the front removed", [](CameraSpline& s) { delete s.remove(s.front()); }},
      {"every knot replaced",
       [](CameraSpline& s) {
          s.removeAll();
          for (S32 i = 0; i < 8; i++)
             s.pushBack(new Knot(Point3F(0, F32(i) * 7.0f, F32(i)), QuatF(Point3F(0, 0, 0.2f * F32(i))), 4.0f,
                                 Knot::Normal, Knot::Spline));
       }},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      CameraSpline spline;
      eightKnots(spline);
      walkEverySegment(spline);
      c.change(spline);
      CameraSpline fresh;
      copyKnots(spline, fresh);
      // The shape does change here, but through the spline's own calls, which rebuild the table.
      // Everything must therefore match, not just the positions.
      expectSameValues(spline, fresh, true);
   }
}
} // namespace
