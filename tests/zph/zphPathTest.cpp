// The 3D curve and the paths: the curve's ends and its single key, a path's time by length and
// its loop rules, the path datablock's lists, warnings and network form. The figures of a path
// by length come from data/pathReference.py, a float32 model of the same steps.
#include "kitTest.h"
#include "zph/ce/zphCurve3D.h"
#include "zph/ce/zphPath3D.h"
#include "zph/ce/zphPathData.h"
#include <cmath>

namespace
{
class PathTest : public KitTest
{
protected:
   static zphPathData* path(const char* name) { return dynamic_cast<zphPathData*>(Sim::findObject(name)); }

   /// The datablock's network form read into a fresh client copy.
   static bool receive(zphPathData* source, zphPathData& received, char error[256])
   {
      // The client copy is filled from these bytes alone, so whatever it holds afterwards has
      // travelled through the packet.
      std::vector<U8> bytes(4096);
      BitStream out(bytes.data(), S32(bytes.size()));
      source->packData(&out);
      // The reading stream ends at the last byte written, counting a partly used one, so reading
      // more than was sent is not hidden by the spare buffer.
      BitStream in(bytes.data(), S32(out.getPosition() + 1));
      received.unpackData(&in);
      return received.preload(false, error);
   }
};

// A right-angled path with legs of 10 and 30, 40 units in all. The expected times and tangents
// below are worked out from these lengths.
const Point3F Corner[3] = {Point3F(0, 0, 0), Point3F(10, 0, 0), Point3F(10, 30, 0)};

void expectNear(const Point3F& got, const Point3F& expected, F32 tolerance, const char* what)
{
   EXPECT_NEAR(got.x, expected.x, tolerance) << what;
   EXPECT_NEAR(got.y, expected.y, tolerance) << what;
   EXPECT_NEAR(got.z, expected.z, tolerance) << what;
}
} // namespace

TEST_F(PathTest, A3DCurveStaysWithinItsKeys)
{
   zphCurve3D curve;
   // The working order is addPoint, computeTangents, prepare, then evaluate; evaluating before
   // prepare gives zero.
   curve.addPoint(0.2f, Point3F(1, 2, 3));
   curve.addPoint(0.8f, Point3F(4, 5, 6));
   curve.addPoint(1.5f, Point3F(9, 9, 9));
   curve.addPoint(-0.1f, Point3F(9, 9, 9));
   EXPECT_EQ(curve.getPointCount(), 2u) << "parameters outside 0 .. 1 are ignored";
   EXPECT_EQ(curve.evaluate(0.5f), Point3F(0, 0, 0)) << "unprepared";
   curve.computeTangents();
   curve.prepare();
   EXPECT_EQ(curve.evaluate(0.1f), Point3F(1, 2, 3)) << "below the first key";
   EXPECT_EQ(curve.evaluate(0.9f), Point3F(4, 5, 6)) << "past the last key";
   // Comparisons with NaN are false, so it needs a defined result of its own: the first key, and
   // for the tangent below the first key's tangent.
   EXPECT_EQ(curve.evaluate(std::nanf("")), Point3F(1, 2, 3));
   // The mean of the two keys. Their tangents are equal, so at the midpoint the two tangent terms
   // cancel.
   EXPECT_EQ(curve.evaluate(0.5f), Point3F(2.5f, 3.5f, 4.5f));
   // Both keys' tangents are (1.5, 1.5, 1.5), half the difference; the slope midway is
   // 1.5 * 3 - 0.25 * 1.5 * 2 = 3.75 in each component, at the ends the keys' tangents.
   EXPECT_EQ(curve.evaluateTangent(0.5f), Point3F(3.75f, 3.75f, 3.75f));
   // Slopes are measured per segment, whose own parameter runs from 0 to 1; they are not divided
   // by the 0.6 between the keys. Past the last key the end tangent is held.
   EXPECT_EQ(curve.evaluateTangent(0.95f), Point3F(1.5f, 1.5f, 1.5f)) << "the end tangent";
   EXPECT_EQ(curve.evaluateTangent(std::nanf("")), Point3F(1.5f, 1.5f, 1.5f));

   // Moving a key needs no new prepare, unlike adding one.
   curve.setPoint(1, Point3F(7, 7, 7));
   EXPECT_EQ(curve.evaluate(1.0f), Point3F(7, 7, 7)) << "the end point follows setPoint";
   // There are two keys, so index 2 names none; the call must do no harm.
   curve.setPoint(2, Point3F(0, 0, 0));
   curve.addPoint(1.0f, Point3F(8, 8, 8));
   // Adding a key returns the curve to the unprepared state, so it gives zero again until it is
   // prepared.
   EXPECT_EQ(curve.evaluate(0.9f), Point3F(0, 0, 0)) << "a key added after preparing";

   zphCurve3D single;
   // One key has no segment: the curve is that point for any parameter, with zero slope.
   single.addPoint(0.4f, Point3F(3, 4, 5));
   single.computeTangents();
   single.prepare();
   for (const F32 p : {-1.0f, 0.0f, 0.4f, 0.7f, 1.0f, 2.0f})
   {
      EXPECT_EQ(single.evaluate(p), Point3F(3, 4, 5)) << p;
      EXPECT_EQ(single.evaluateTangent(p), Point3F(0, 0, 0)) << p;
   }
}

TEST_F(PathTest, TheTangentAtTheLastKeyIsTheLastSegments)
{
   zphCurve3D curve;
   // Places the three corner points at 0, 0.5 and 1, telling them apart by their coordinates.
   for (const Point3F& point : Corner)
      curve.addPoint(point.x == 0 ? 0.0f : point.y == 0 ? 0.5f : 1.0f, point);
   curve.computeTangents();
   curve.prepare();
   // The last segment's derivative at t = 1 is its end tangent: (10, 30, 0) - (10, 0, 0), halved.
   EXPECT_EQ(curve.evaluateTangent(1.0f), Point3F(0, 15, 0));
   EXPECT_EQ(curve.evaluateTangent(3.0f), Point3F(0, 15, 0));
   // The first key's tangent is half the step to the second key: (10, 0, 0) halved.
   EXPECT_EQ(curve.evaluateTangent(0.0f), Point3F(5, 0, 0));
}

TEST_F(PathTest, APathByLengthMovesEvenlyAlongItsLines)
{
   zphPath3D path;
   path.buildByLength(3, Corner, 0.0f, 2.0f);
   EXPECT_EQ(path.getCount(), 3u);
   // The time span is shared out by length: 10 / 40 of 2 s is 0.5 s.
   EXPECT_EQ(path.getPointTime(1), 0.5f) << "10 of the 40 units";
   EXPECT_EQ(path.getPointTime(2), 2.0f);
   // The parameter is itself a smooth curve over time, through 0, 0.5 and 1 at the three points.
   // Midway in the first segment, with end tangents 0.25 and 0.5, it is 0.25 + (0.25 - 0.5) / 8 =
   // 0.21875.
   EXPECT_EQ(path.getParameter(0.25f), 0.21875f);
   // That parameter is 0.4375 of the way through the first segment. The y is negative because the
   // tangent at the corner, (5, 15, 0), already points along the second leg, and the curve swings
   // out before it.
   expectNear(path.evaluate(0.25f), Point3F(4.22119140625f, -1.614990234375f, 0), 1e-5f, "0.25 s");
   EXPECT_EQ(path.evaluate(0.5f), Point3F(10, 0, 0));
   expectNear(path.evaluate(1.0f), Point3F(10.734136581420898f, 10.20423698425293f, 0), 1e-5f, "1 s");
   for (const F32 t : {2.0f, 2.5f, 100.0f})
      EXPECT_EQ(path.evaluate(t), Point3F(10, 30, 0)) << "constant holds the end at " << t;
   // A displacement is the difference between the positions at the two times.
   EXPECT_EQ(path.displacement(0.0f, 0.5f), Point3F(10, 0, 0));
}

struct LoopRow
{
   S32 type;
   // The local time is counted from the start of the span, not from zero: a cycle over 1 .. 3 at
   // 4.5 is 3.5 into the path, and 3.5 less one span of 2 is 1.5.
   F32 start, end, t, local;
};

TEST_F(PathTest, LoopRulesPickTheTimeWithinTheSpan)
{
   // Oscillation runs backward on odd runs: at 2.5 over 0 .. 2 it is 0.5 into the second run, so 2
   // - 0.5 = 1.5. A time before the start gives 0. When the end is not after the start, the end
   // value itself is returned, as in the last row.
   const LoopRow rows[] = {
      {zphPath3D::LoopOscillate, 0, 2, 3, 1},   // the second run, backward
      {zphPath3D::LoopOscillate, 0, 2, 5, 1},   // the third, forward
      {zphPath3D::LoopOscillate, 0, 2, 2.5f, 1.5f},
      {zphPath3D::LoopOscillate, 0, 2, 1e30f, 0}, // far beyond: still an even run, no integer overflow
      {zphPath3D::LoopCycle, 0, 2, 5, 1},
      {zphPath3D::LoopCycle, 1, 3, 4.5f, 1.5f},
      {zphPath3D::LoopConstant, 0, 2, 9, 2},
      {7, 0, 2, 9, 2},                          // an unknown rule holds the end
      {zphPath3D::LoopCycle, 0, 2, -1, 0},
      {zphPath3D::LoopCycle, 1, 3, 2, 1},
      {zphPath3D::LoopCycle, 2, 2, 5, 2},       // no span: the end
      {zphPath3D::LoopOscillate, 2, 1, 5, 1},
   };
   for (const LoopRow& row : rows)
   {
      zphPath3D path;
      path.buildByLength(3, Corner, row.start, row.end);
      path.setLoopType(row.type);
      EXPECT_EQ(path.getLocalTime(row.t), row.local) << "rule " << row.type << " over " << row.start << " .. "
                                                     << row.end << " at " << row.t;
   }
}

TEST_F(PathTest, PathsWithoutLengthOrSpanStayFinite)
{
   const Point3F same[3] = {Point3F(1, 2, 3), Point3F(1, 2, 3), Point3F(1, 2, 3)};
   zphPath3D coincident;
   // The total length is zero here, so sharing time out by length would divide zero by zero.
   coincident.buildByLength(3, same, 0.0f, 2.0f);
   coincident.setLoopType(zphPath3D::LoopCycle);
   zphPath3D single;
   // Corner + 2 points at the last corner, read as an array of one, so this path is (10, 30, 0)
   // throughout.
   single.buildByLength(1, Corner + 2, 0.0f, 2.0f);
   zphPath3D spanless;
   spanless.buildByLength(3, Corner, 1.0f, 1.0f);
   spanless.setLoopType(zphPath3D::LoopCycle);
   const F32 timed[3] = {0, 0, 0};
   zphPath3D sameTimes;
   sameTimes.buildWithTimes(3, Corner, timed, 0.0f, 1.0f);
   sameTimes.setLoopType(zphPath3D::LoopOscillate);
   // NaN and infinity are among the times, since a loop rule that takes a remainder would pass
   // either on as NaN.
   for (const F32 t : {-1.0f, 0.0f, 0.7f, 2.0f, 5.0f, std::nanf(""), INFINITY})
   {
      EXPECT_EQ(coincident.evaluate(t), Point3F(1, 2, 3)) << t;
      EXPECT_EQ(single.evaluate(t), Point3F(10, 30, 0)) << t;
      const Point3F a = spanless.evaluate(t), b = sameTimes.evaluate(t), c = coincident.evaluateTangent(t);
      // One NaN or infinite component makes the whole sum not finite, so a single check covers all
      // nine.
      EXPECT_TRUE(std::isfinite(a.x + a.y + a.z + b.x + b.y + b.z + c.x + c.y + c.z)) << t;
   }
}

TEST_F(PathTest, APathWithTimesTakesThemScaledAndOffset)
{
   const F32 times[3] = {0, 1, 3};
   zphPath3D path;
   // The offset is added before scaling: times 0, 1 and 3 become (0 + 1) * 2 = 2, (1 + 1) * 2 = 4
   // and (3 + 1) * 2 = 8.
   path.buildWithTimes(3, Corner, times, 1.0f, 2.0f);
   EXPECT_EQ(path.getPointTime(0), 2.0f);
   EXPECT_EQ(path.getPointTime(1), 4.0f);
   EXPECT_EQ(path.getEndTime(), 8.0f);
   EXPECT_EQ(path.evaluate(4.0f), Point3F(10, 0, 0));
   // Outside the span the path holds its ends: the first point before 2, the last after 8.
   EXPECT_EQ(path.evaluate(1.0f), Point3F(0, 0, 0));
   EXPECT_EQ(path.evaluate(9.0f), Point3F(10, 30, 0));
}

TEST_F(PathTest, TheDatablockParsesItsListsAndSaysWhatIsWrong)
{
   // The lists mix tabs and double spaces as separators, and the loop name is in capitals; all
   // must be accepted.
   run("datablock zphPathData(Back) { points = \"0 0 0\t10 0 0  10 10 0\"; roll = \"1 2 3\"; times = \"0 1 2\";"
       " reverse = true; offset = \"0 0 5\"; loop = \"OSCILLATE\"; };");
   zphPathData* back = path("Back");
   ASSERT_TRUE(back);
   ASSERT_EQ(back->getPointCount(), 3u);
   // Reversal turns the points, rolls and times around together, so entry 0 holds the last point
   // written, with the offset of 5 added to its z.
   EXPECT_EQ(back->getPoints()[0], Point3F(10, 10, 5));
   EXPECT_EQ(back->getPoints()[1], Point3F(10, 0, 5));
   EXPECT_EQ(back->getPoints()[2], Point3F(0, 0, 5));
   EXPECT_EQ(back->getRolls()[0], 3.0f);
   EXPECT_EQ(back->getTimes()[2], 0.0f);
   EXPECT_EQ(back->getLoopType(), 2);

   struct Row
   {
      const char* fields;
      const char* warning; // "" for none
      U32 points;
      bool rolls, times;
   };
   // Bad points leave the datablock without any, whereas a roll or time list of the wrong length
   // is dropped and the points stay. 1e39 is past the float limit. In the row with the bad time,
   // the point is kept because points are parsed before times.
   const Row rows[] = {
      {"points = \" \t \";", "zphPathData(P) empty points field, datablock is invalid.", 0, false, false},
      {"points = \"1 2 3 4\";", "zphPathData(P) total points values is not a multiple of 3, datablock is invalid.", 0,
       false, false},
      {"points = \"1 2 3 4 5 6\"; roll = \"1\";",
       "zphPathData(P) total roll values is not equal to total points, rolls ignored.", 2, false, false},
      {"points = \"1 2 3 4 5 6\"; times = \"1 2 3\";",
       "zphPathData(P) total time values is not equal to total points, times ignored", 2, false, false},
      {"points = \"1 2 1e39\";", "zphPathData(P) points value out of range, datablock is invalid.", 0, false, false},
      {"points = \"1 2 3\"; times = \"-1e39\";", "zphPathData(P) times value out of range, datablock is invalid.", 1,
       false, false},
      {"points = \"1 2 3\"; roll = \"\"; times = \"\";", "", 1, false, false},
      {"points = \"1 2 3 4 5 6\"; roll = \"0.5 1\"; times = \"0 2\";", "", 2, true, true},
   };
   for (const Row& row : rows)
   {
      // The captured lines are cleared so that a warning from an earlier row cannot satisfy this
      // one.
      sLines.clear();
      if (zphPathData* old = path("P"))
         old->deleteObject();
      run(std::string("datablock zphPathData(P) { ") + row.fields + " };");
      zphPathData* data = path("P");
      ASSERT_TRUE(data) << row.fields;
      EXPECT_EQ(data->getPointCount(), row.points) << row.fields;
      EXPECT_EQ(data->getRolls() != nullptr, row.rolls) << row.fields;
      EXPECT_EQ(data->getTimes() != nullptr, row.times) << row.fields;
      EXPECT_EQ(data->getLoopType(), 0) << row.fields;
      if (row.warning[0])
         EXPECT_TRUE(printed(row.warning, ConsoleLogEntry::Warning)) << row.fields;
      else
         EXPECT_FALSE(printedPrefix("zphPathData(P)")) << row.fields;
   }
   // P is the datablock of the last row, which sets no loop; the script sees the default rule by
   // its name.
   EXPECT_EQ(eval("P.loop"), "constant");
}

TEST_F(PathTest, OnlyAChangedListIsParsedAgainButSubstitutionsParseAll)
{
   run("datablock zphPathData(Live) { points = \"1 1 1 2 2 2\"; };");
   zphPathData* live = path("Live");
   ASSERT_TRUE(live);
   // Setting the field from script only marks the list as changed; the old two points stay until
   // resolve() runs.
   run("Live.points = \"3 3 3\";");
   EXPECT_EQ(live->getPointCount(), 2u) << "parsed at the next resolve";
   live->resolve();
   ASSERT_EQ(live->getPointCount(), 1u);
   EXPECT_EQ(live->getPoints()[0], Point3F(3, 3, 3));
   // A field changed without a notification (as a substitution writes a copy's field) is parsed
   // only by the substitution pass.
   live->offset.set(0, 0, 1);
   live->resolve();
   EXPECT_EQ(live->getPoints()[0], Point3F(3, 3, 3));
   // This pass parses all the lists whether marked or not, so the offset finally reaches the
   // point: z becomes 3 + 1 = 4.
   live->onPerformSubstitutions();
   EXPECT_EQ(live->getPoints()[0], Point3F(3, 3, 4));
   // The copy has the parsed arrays at once, without a resolve of its own.
   zphPathData copy(*live, true);
   EXPECT_EQ(copy.getPointCount(), 1u);
   EXPECT_EQ(copy.getPoints()[0], Point3F(3, 3, 4));
}

TEST_F(PathTest, AClientGetsTheArraysWithoutTheText)
{
   // The numeric fields all have different values, so two that were swapped between writing and
   // reading would show.
   run("datablock zphPathData(Sent) { points = \"0 0 0 10 0 0 10 30 0\"; times = \"0 1 2\"; loop = \"cycle\";"
       " mult = 2; delay = 0.5; lifetime = 3; timeOffset = 0.25; echo = true; };");
   zphPathData received;
   char error[256] = "";
   ASSERT_TRUE(receive(path("Sent"), received, error)) << error;
   EXPECT_STREQ(received.points, "") << "the text is not sent";
   ASSERT_EQ(received.getPointCount(), 3u);
   EXPECT_EQ(received.getPoints()[2], Point3F(10, 30, 0));
   // An absent list arrives as null and not as an array of zeros.
   EXPECT_EQ(received.getRolls(), nullptr);
   ASSERT_NE(received.getTimes(), nullptr);
   EXPECT_EQ(received.getTimes()[1], 1.0f);
   EXPECT_EQ(received.getLoopType(), 1) << "the rule is looked up at preload";
   EXPECT_EQ(received.mult, 2.0f);
   EXPECT_EQ(received.delay, 0.5f);
   EXPECT_EQ(received.lifetime, 3.0f);
   EXPECT_EQ(received.timeOffset, 0.25f);
   EXPECT_TRUE(received.echo);
   // A flag that was not set stays clear next to one that was, so the two are not mixed up in the
   // packet.
   EXPECT_FALSE(received.concentric);
}

TEST_F(PathTest, ACraftedPathIsRefusedBeforeAnythingIsMade)
{
   run("datablock zphPathData(Real) { points = \"0 0 0 10 0 0\"; roll = \"1 2\"; };");
   zphPathData* real = path("Real");
   std::vector<U8> bytes(4096);
   // Where the point count sits: after the base datablock's part.
   BitStream base(bytes.data(), S32(bytes.size()));
   // Written just to measure the base part; the full pack below starts over in the same buffer.
   real->GameBaseData::packData(&base);
   const S32 countAt = base.getBitPosition();
   BitStream out(bytes.data(), S32(bytes.size()));
   real->packData(&out);
   const S32 size = out.getPosition() + 1;

   // Overwrites 32 bits from any bit position, lowest bit first as the stream stores them. Bit 35,
   // for instance, is bit 3 of byte 4. Whole-byte writes would not do, because single flag bits
   // leave later values unaligned.
   auto patchFloat = [&](S32 bit, U32 value) {
      for (S32 i = 0; i < 32; i++)
      {
         const S32 at = bit + i;
         bytes[at >> 3] = U8((bytes[at >> 3] & ~(1 << (at & 7))) | (((value >> i) & 1) << (at & 7)));
      }
   };
   const std::vector<U8> good = bytes;
   struct Craft
   {
      const char* what;
      S32 bit;
      U32 value;
   };
   // After the 32-bit count come two points of three floats, 96 bits each, then one flag bit and
   // the rolls, so the first roll is 32 + 192 + 1 = 225 bits after the count. A count of 1000
   // would need 12,000 bytes of points, far more than the packet has.
   const Craft crafts[] = {
      {"a count of 0xFFFFFFFF", countAt, 0xFFFFFFFFu},
      {"a count past the packet", countAt, 1000u},
      {"a NaN point", countAt + 32, 0x7FC00000u},
      {"an infinite roll", countAt + 32 + 2 * 96 + 1, 0x7F800000u},
   };
   for (const Craft& craft : crafts)
   {
      // Starts again from the intact packet, so each case has exactly one wrong value.
      bytes = good;
      patchFloat(craft.bit, craft.value);
      zphPathData received;
      BitStream in(bytes.data(), size);
      received.unpackData(&in);
      char error[256] = "";
      EXPECT_FALSE(received.preload(false, error)) << craft.what;
      EXPECT_STREQ(error, "Invalid packet zphPathData::unpackData()") << craft.what;
      // A refused packet leaves no points behind, even when the bad value comes after points that
      // were read correctly, as with the roll.
      EXPECT_EQ(received.getPointCount(), 0u) << craft.what;
   }
}
