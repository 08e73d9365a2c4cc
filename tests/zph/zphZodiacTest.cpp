// The zodiac datablock (declared values after preload, the flags word, the gradient cosines,
// the network form and its refusals, copies, the rotation angle) and the zodiac manager's
// terrain side without GL: the distance fade, texture coordinates, the per-square narrowing
// and the polygon reservations read back from the chain.
#include "kitTest.h"
#include "core/frameAllocator.h"
#include "zph/ce/zphZodiac.h"
#include "zph/ce/zphZodiacMgr.h"
#include "zph/ce/zphZodiacPlane.h"
#include <cmath>
#include <cstring>

namespace
{
/// Bits of a stream's bytes from a bit position, lowest bit first, as the stream writes them.
U32 bitsAt(const U8* bytes, U32 bit, U32 count = 32)
{
   // Bit n lives in byte n >> 3 at place n & 7, so bit 10 is bit 2 of byte 1. The word may
   // therefore start anywhere, not just on a byte boundary.
   U32 value = 0;
   for (U32 i = 0; i < count; i++)
      value |= U32((bytes[(bit + i) >> 3] >> ((bit + i) & 7)) & 1) << i;
   return value;
}

// The inverse of bitsAt. Each target bit is cleared before the new one is put in, so old ones do
// not survive and the neighbouring bits of the same byte stay as they were.
void setBitsAt(U8* bytes, U32 bit, U32 value, U32 count = 32)
{
   for (U32 i = 0; i < count; i++)
   {
      const U32 at = bit + i;
      bytes[at >> 3] = U8((bytes[at >> 3] & ~(1u << (at & 7))) | (((value >> i) & 1) << (at & 7)));
   }
}

class ZodiacTest : public KitTest
{
protected:
   void TearDown() override
   {
      // The lists and the polygon chain are static, and some tests fill them from datablocks on
      // their own stack, so they are emptied before the next test starts.
      zphZodiacMgr::clear();
      KitTest::TearDown();
   }

   static zphZodiacData* zodiac(const char* name) { return dynamic_cast<zphZodiacData*>(Sim::findObject(name)); }

   /// A client's preload of the datablock; the error text when it fails, else "".
   static std::string clientPreload(zphZodiacData* data)
   {
      // The buffer starts empty and is returned as a std::string, so the text outlives this frame.
      // A preload that fails without writing a message would look like success here.
      char error[256] = "";
      return data->preload(false, error) ? "" : error;
   }

   /// The datablock sent and read back into a fresh one.
   static void transfer(zphZodiacData* sent, zphZodiacData& received)
   {
      // Both streams share one buffer, so unpackData must read the fields in the order and widths
      // packData wrote them. Errors found while unpacking show up only in a later preload, which
      // is why callers follow with clientPreload.
      U8 bytes[1024];
      BitStream out(bytes, sizeof(bytes));
      sent->packData(&out);
      BitStream in(bytes, S32(out.getPosition() + 1));
      received.unpackData(&in);
   }

   /// The polygons of the chain, in order.
   static std::vector<const zphZodiacMgr::TerrainPoly*> polys()
   {
      // Collects pointers into the manager's chain, not copies, so the list must be used before
      // the chain is cleared.
      std::vector<const zphZodiacMgr::TerrainPoly*> list;
      for (const zphZodiacMgr::TerrainPoly* poly = zphZodiacMgr::getTerrainPolys(); poly; poly = poly->next)
         list.push_back(poly);
      return list;
   }
};

TEST_F(ZodiacTest, PreloadFillsTheVerticalRangeAndAddClampsTheFalloffs)
{
   // RuneRing leaves distanceFalloff undeclared, and the default still comes down to its
   // distanceMax of 30. The declared altitudeFalloff of 10 is cut to altitudeMax, 5.
   run("datablock zphZodiacData(RuneRing) { radius = 3; distanceMax = 30; altitudeMax = 5; altitudeFalloff = 10; };"
       "datablock zphZodiacData(LowRing) { radius = 3; verticalRange = \"0 2\"; };");
   zphZodiacData* ring = zodiac("RuneRing");
   zphZodiacData* low = zodiac("LowRing");
   ASSERT_TRUE(ring && low);
   // Preload has to run before the vertical range is read, since it puts the radius into an
   // undeclared range: radius 3 gives "3 3". LowRing's "0 2" stays, so a zero in one component
   // alone does not count as undeclared.
   EXPECT_EQ(clientPreload(ring), "");
   EXPECT_EQ(clientPreload(low), "");
   EXPECT_EQ(eval("RuneRing.verticalRange"), "3 3");
   EXPECT_EQ(eval("RuneRing.distanceFalloff"), "30");
   EXPECT_EQ(eval("RuneRing.altitudeFalloff"), "5");
   EXPECT_EQ(eval("LowRing.verticalRange"), "0 2");
}

TEST_F(ZodiacTest, FlagsWordFollowsTheFields)
{
   run("datablock zphZodiacData(PlainRing) { radius = 1; };"
       "datablock zphZodiacData(SwitchedRing) { blend = additive; showOnTerrain = false; interiorIgnoreBackfaces = true;"
       " useGradientRange = true; interiorIgnoreTransparent = false; };");
   ASSERT_TRUE(zodiac("PlainRing") && zodiac("SwitchedRing"));
   EXPECT_EQ(zodiac("PlainRing")->getFlags(), 0x2024Cu);
   // Against the plain word this one loses 0x4 and 0x20000 and gains 0x1, 0x800 and 0x8000,
   // matching the two fields switched off and the three settings turned on.
   EXPECT_EQ(zodiac("SwitchedRing")->getFlags(), 0x1u | 0x8u | 0x40u | 0x200u | 0x800u | 0x8000u);
   // A per-effect copy spreads the word back into its fields.
   zphZodiacData copy(*zodiac("SwitchedRing"), true);
   EXPECT_EQ(copy.blend, zphZodiacData::BlendAdditive);
   EXPECT_FALSE(copy.showOnTerrain);
   EXPECT_TRUE(copy.interiorIgnoreBackfaces);
   // Closes the round trip: word to fields in the copy, then a word equal to the source's.
   EXPECT_EQ(copy.getFlags(), zodiac("SwitchedRing")->getFlags());
}

TEST_F(ZodiacTest, GradientRangeKeepsSortedCosines)
{
   run("datablock zphZodiacData(SlopeRing) { gradientRange = \"45 0\"; };"
       "datablock zphZodiacData(SteepRing) { gradientRange = \"60 90\"; };");
   ASSERT_TRUE(zodiac("SlopeRing") && zodiac("SteepRing"));
   // The smaller cosine always goes in x. Degrees "45 0" already give 0.7071 and 1 in that order,
   // while "60 90" gives 0.5 and 0 and has to be swapped, because cosine falls as the angle grows.
   EXPECT_EQ(zodiac("SlopeRing")->gradientCos, Point2F(0.70710677f, 1.0f));
   EXPECT_EQ(zphZodiacData().gradientCos, Point2F(0.70710677f, 1.0f)) << "computed at construction";
   // Compared with a tolerance because the cosine of 90 degrees in floating point is a tiny
   // number, not exactly 0.
   EXPECT_NEAR(zodiac("SteepRing")->gradientCos.x, 0.0f, 1e-6f);
   EXPECT_NEAR(zodiac("SteepRing")->gradientCos.y, 0.5f, 1e-6f);
}

TEST_F(ZodiacTest, PreferenceSetsTheDefaultAtConstruction)
{
   run("$pref::zphZodiac::preferDestinationGradients = true;");
   // Built while the preference is true and checked after it has turned false, so the value must
   // have been taken at construction and not looked up on each read.
   zphZodiacData preferring;
   run("$pref::zphZodiac::preferDestinationGradients = false;");
   EXPECT_TRUE(preferring.preferDestinationGradients);
   EXPECT_FALSE(zphZodiacData().preferDestinationGradients);
}

TEST_F(ZodiacTest, WireCarriesQuantisedColourFlagsAndCosinesButNotDegrees)
{
   run("datablock zphZodiacData(SentRing) { color = \"0.5 0.25 1 0.3\"; blend = subtractive; gradientRange = \"10 30\";"
       " interiorHorizontalOnly = true; altitudeFades = true; distanceMax = 80; rotationRate = 12; };");
   zphZodiacData* sent = zodiac("SentRing");
   ASSERT_TRUE(sent);
   zphZodiacData received;
   transfer(sent, received);
   EXPECT_EQ(clientPreload(&received), "");
   // Colour channels travel as bytes: 0.5 * 255 = 127.5 becomes 128, 0.25 gives 64 and 0.3 gives
   // 77. The received value is the byte divided by 255, so it differs slightly from the declared
   // one.
   EXPECT_EQ(received.color.red, 128 / 255.0f);
   EXPECT_EQ(received.color.green, 64 / 255.0f);
   EXPECT_EQ(received.color.alpha, 77 / 255.0f);
   EXPECT_EQ(received.getFlags(), sent->getFlags());
   EXPECT_EQ(received.blend, zphZodiacData::BlendSubtractive);
   EXPECT_TRUE(received.interiorHorizontalOnly);
   EXPECT_TRUE(received.altitudeFades);
   // Exact equality, so the cosines are not quantised as the colour is. A client filters slopes by
   // them, as its own gradientRange still holds the constructor's default.
   EXPECT_EQ(received.gradientCos, sent->gradientCos);
   EXPECT_EQ(received.gradientRange, Point2F(0, 45)) << "the degrees stay on the server";
   EXPECT_EQ(received.distanceMax, 80.0f);
   EXPECT_EQ(received.rotationRate, 12.0f);
}

TEST_F(ZodiacTest, FlagsWordTheTableCannotHoldMarksTheDatablockBad)
{
   run("datablock zphZodiacData(CraftedRing) { radius = 1; };");
   zphZodiacData* sent = zodiac("CraftedRing");
   ASSERT_TRUE(sent);
   U8 bytes[1024];
   BitStream out(bytes, sizeof(bytes));
   sent->packData(&out);
   const U32 length = out.getPosition() + 1;
   // The flags word, found by its value at any bit position: no float or colour byte before it
   // repeats it.
   const U32 plain = sent->getFlags();
   U32 at = 0;
   // Steps one bit at a time because the fields before the word need not end on a byte boundary.
   // The bound keeps all 32 bits inside the packed length, and running past it is what the next
   // assertion catches.
   while (at + 32 <= length * 8 && bitsAt(bytes, at) != plain)
      at++;
   ASSERT_LE(at + 32, length * 8) << "the flags word";
   // The plain word has none of these bits set, so each OR really changes it: one case fills both
   // blend bits, the others each raise a single extra bit.
   for (U32 crafted : {plain | 0x3u, plain | 0x10u, plain | 0x40000u})
   {
      U8 copy[1024];
      // A fresh copy for each case, so that one crafted word is tested at a time and the rest of
      // the packet stays valid.
      std::memcpy(copy, bytes, length);
      setBitsAt(copy, at, crafted);
      zphZodiacData received;
      BitStream in(copy, S32(length));
      received.unpackData(&in);
      EXPECT_EQ(clientPreload(&received), "Invalid packet zphZodiacData::unpackData()") << std::hex << crafted;
   }
}

TEST_F(ZodiacTest, RotationAngleWrapsAndConsoleTypeRefusesOtherDatablocks)
{
   zphZodiacData spinning;
   spinning.rotationRate = 100;
   spinning.startAngle = 30;
   // 100 degrees a second for 4 seconds plus the start angle 30 is 430, which wraps to 70. Below,
   // the second argument scales the rotation but not the start: 100 * 2 * 0.5 + 30 = 130.
   EXPECT_EQ(spinning.calcRotationAngle(4.0f, 1.0f), 70.0f);
   EXPECT_EQ(spinning.calcRotationAngle(2.0f, 0.5f), 130.0f);

   zphZodiacData* pointer = nullptr;
   Con::addVariable("$test::zodiacRef", TypezphZodiacDataPtr, &pointer);
   run("datablock zphChoreographerData(NotARing) { category = \"kit\"; }; $test::zodiacRef = NotARing;");
   EXPECT_TRUE(printed("Object 'NotARing' is not a member of the 'zphZodiacData' data block class"));
   // The refused assignment leaves the bound pointer as it was, without storing an object of the
   // wrong class.
   EXPECT_EQ(pointer, nullptr);
}

struct FadeCase
{
   const char* name;
   // Distances are in plain units here; the test squares them for the call, since distanceFade
   // works on squared distance.
   F32 falloff, max, distance;
   bool drawn;
   // Compared only when the zodiac is drawn, so the zeros of the refused cases are placeholders.
   F32 fade;
};

TEST_F(ZodiacTest, DistanceFadeOverTheSquaredSpan)
{
   // The fade is (max² - d²) / (max² - falloff²). At distance 100 that is (14400 - 10000) / (14400
   // - 2025) = 0.355556, and at 119.9 about 0.002, under the one percent needed to draw. Equal
   // falloff and maximum leave a span of zero, so those cases check a hard edge: full just inside,
   // nothing at the maximum itself.
   const FadeCase cases[] = {
      {"InsideFalloff", 45, 120, 40, true, 1.0f},
      {"MidSpan", 45, 120, 100, true, 0.355556f},
      {"BelowOnePercent", 45, 120, 119.9f, false, 0},
      {"AtMax", 45, 120, 120, false, 0},
      {"EqualUpTo", 50, 50, 49.9f, true, 1.0f},
      {"EqualAt", 50, 50, 50, false, 0},
      {"MaxZeroAtCentre", 0, 0, 0, false, 0},
   };
   for (const FadeCase& c : cases)
   {
      zphZodiacData data;
      data.distanceFalloff = c.falloff;
      data.distanceMax = c.max;
      // Emptied on each pass so that index 0 is this case's zodiac.
      zphZodiacMgr::clear();
      zphZodiacMgr::addTerrainZodiac(Point3F(0, 0, 0), 1.0f, ColorF(1, 0, 0, 1), 0, &data);
      ASSERT_EQ(zphZodiacMgr::getTerrainZodiacCount(), 1u);
      F32 fade = -1;
      EXPECT_EQ(zphZodiacMgr::distanceFade(zphZodiacMgr::getTerrainZodiac(0), c.distance * c.distance, fade), c.drawn)
         << c.name;
      if (c.drawn)
      {
         EXPECT_NEAR(fade, c.fade, 1e-6f) << c.name;
      }
   }
}

TEST_F(ZodiacTest, TerrainPolygonsTakeTextureCoordinatesAndFadedAlpha)
{
   zphZodiacData data;
   zphZodiacMgr::addTerrainZodiac(Point3F(0, 0, 0), 2.0f, ColorF(1, 0, 0, 1), 0, &data);
   // Same place and size as the first but turned by 90 degrees, with red and green outside 0 to 1
   // to exercise the clamping.
   zphZodiacMgr::addTerrainZodiac(Point3F(0, 0, 0), 2.0f, ColorF(2, -1, 0, 1), 90, &data);
   zphZodiacMgr::transformZodiacs(MatrixF(true));
   // One reservation serves polygons of different zodiacs; the index passed with each polygon
   // picks the record it takes colour and coordinates from.
   zphZodiacMgr::allocTerrainPolys(2);
   zphZodiacMgr::addTerrainPoly(Point3F(2, 0, 0), Point3F(0, 2, 0), Point3F(-2, -2, 0), 0, 0.355556f);
   zphZodiacMgr::addTerrainPoly(Point3F(2, 0, 0), Point3F(0, 2, 0), Point3F(-2, -2, 0), 1, 1.0f);
   const auto list = polys();
   ASSERT_EQ(list.size(), 2u);
   const zphZodiacMgr::TerrainPoly& level = *list[0];
   // 0.355556 * 255 is 90.67 and the expected byte is 90: the faded alpha is cut down, not rounded
   // to nearest.
   EXPECT_EQ(level.color.alpha, 90);
   // With radius 2 and no rotation, u = 0.5 + x / 4 and v = 0.5 - y / 4. The vertex (2, 0) gives
   // (1, 0.5), and (-2, -2) gives (0, 1), so v runs against y.
   const F32 expected[3][2] = {{1, 0.5f}, {0.5f, 0}, {0, 1}};
   for (U32 i = 0; i < 3; i++)
   {
      EXPECT_NEAR(level.vertices[i].u, expected[i][0], 1e-6f) << i;
      EXPECT_NEAR(level.vertices[i].v, expected[i][1], 1e-6f) << i;
   }
   const zphZodiacMgr::TerrainPoly& turned = *list[1];
   // Turned by 90 degrees, the vertex (2, 0) gets the coordinates that (0, 2) has in the level
   // zodiac.
   EXPECT_NEAR(turned.vertices[0].u, 0.5f, 1e-6f);
   EXPECT_NEAR(turned.vertices[0].v, 0.0f, 1e-6f);
   EXPECT_EQ(turned.color.red, 255) << "colours clamp to bytes";
   EXPECT_EQ(turned.color.green, 0);
}

TEST_F(ZodiacTest, SquareNarrowingKeepsZodiacsThatTouch)
{
   zphZodiacData data;
   zphZodiacMgr::addTerrainZodiac(Point3F(0, 0, 0), 2.0f, ColorF(1, 1, 1, 1), 0, &data);
   zphZodiacMgr::addTerrainZodiac(Point3F(0, 0, 0), 1.999f, ColorF(1, 1, 1, 1), 0, &data);
   zphZodiacMgr::addTerrainZodiac(Point3F(5, 1, 0), 0.5f, ColorF(1, 1, 1, 1), 0, &data);
   zphZodiacMgr::transformZodiacs(MatrixF(true));
   zphZodiacMgr::ZodiacSet set;
   // All three zodiacs start as candidates. The square test only has to take out those that miss,
   // so a zodiac not marked beforehand is outside what this checks.
   set.setFirst(3);
   // The square from (2, 0) to (10, 8): the first zodiac's edge reaches it exactly.
   zphZodiacMgr::testTerrainSquare(0, 0, 0, 8, Point2F(2, 0), set);
   EXPECT_TRUE(set.test(0));
   // Radius 1.999 ends just short of x = 2, while radius 2 touches it and stays: the comparison
   // includes the edge.
   EXPECT_FALSE(set.test(1));
   EXPECT_TRUE(set.test(2));
   EXPECT_EQ(zphZodiacMgr::findLastSetBit(set, 255), 2);
   set.clear();
   EXPECT_EQ(zphZodiacMgr::findLastSetBit(set, 255), -1);
   // Bit 31 of word 7 is index 7 * 32 + 31 = 255, and bit 4 of word 1 is 32 + 4 = 36. Searching
   // down from 200 must pass over the higher one and return 36.
   set.bits[7] = 0x80000000u;
   set.bits[1] = 0x10u;
   EXPECT_EQ(zphZodiacMgr::findLastSetBit(set, 255), 255);
   EXPECT_EQ(zphZodiacMgr::findLastSetBit(set, 200), 36);
}

TEST_F(ZodiacTest, UnfilledReservationsLeaveTheChain)
{
   zphZodiacData data;
   zphZodiacMgr::addTerrainZodiac(Point3F(0, 0, 0), 2.0f, ColorF(1, 1, 1, 1), 0, &data);
   zphZodiacMgr::transformZodiacs(MatrixF(true));
   const Point3F a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
   // Of the 4 reserved one is filled, of the 3 none. The 2 reserved last receive three polygons,
   // and the third is dropped for want of room, so the chain holds 1 + 0 + 2 = 3.
   zphZodiacMgr::allocTerrainPolys(4);
   zphZodiacMgr::addTerrainPoly(a, b, c, 0, 1);
   zphZodiacMgr::allocTerrainPolys(3);
   zphZodiacMgr::allocTerrainPolys(2);
   zphZodiacMgr::addTerrainPoly(a, b, c, 0, 1);
   zphZodiacMgr::addTerrainPoly(a, b, c, 0, 1);
   zphZodiacMgr::addTerrainPoly(a, b, c, 0, 1);
   // A reservation of nothing closes the one before it, so the chain is read with no reservation
   // still open.
   zphZodiacMgr::allocTerrainPolys(0);
   EXPECT_EQ(polys().size(), 3u);
   zphZodiacMgr::clear();
   EXPECT_TRUE(polys().empty()) << "the chain goes with the lists";
}

TEST_F(ZodiacTest, ReservationBeyondTheFrameAllocatorReservesNothingWithOneWarning)
{
   zphZodiacData data;
   zphZodiacMgr::addTerrainZodiac(Point3F(0, 0, 0), 2.0f, ColorF(1, 1, 1, 1), 0, &data);
   zphZodiacMgr::transformZodiacs(MatrixF(true));
   if (FrameAllocator::getSize() == 0)
      FrameAllocator::init(); // as the manager does on its first reservation
   const U32 mark = FrameAllocator::getWaterMark();
   // One more than the allocator's whole size can hold, so the request fails however little is in
   // use.
   const U32 tooMany = FrameAllocator::getSize() / sizeof(zphZodiacMgr::TerrainPoly) + 1;
   zphZodiacMgr::allocTerrainPolys(tooMany);
   zphZodiacMgr::addTerrainPoly(Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0), 0, 1);
   // The same request again must stay silent, since the message is expected exactly once.
   zphZodiacMgr::allocTerrainPolys(tooMany);
   EXPECT_TRUE(polys().empty());
   EXPECT_EQ(countPrinted("zphZodiacMgr::allocTerrainPolys: no frame memory for " + std::to_string(tooMany) +
                          " zodiac polygons"),
             1u);
   // A refused reservation takes no frame memory at all, so the next one that fits starts from the
   // same mark.
   EXPECT_EQ(FrameAllocator::getWaterMark(), mark);
   zphZodiacMgr::allocTerrainPolys(1);
   zphZodiacMgr::addTerrainPoly(Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0), 0, 1);
   EXPECT_EQ(polys().size(), 1u) << "a reservation that fits still works";
   FrameAllocator::setWaterMark(mark);
}

TEST_F(ZodiacTest, RecordsOutliveAPerEffectCopy)
{
   run("datablock zphZodiacData(CopiedRing) { blend = additive; distanceMax = 60; };");
   ASSERT_TRUE(zodiac("CopiedRing"));
   zphZodiacData* copy = new zphZodiacData(*zodiac("CopiedRing"), true);
   zphZodiacMgr::addTerrainZodiac(Point3F(0, 0, 0), 2.0f, ColorF(1, 1, 1, 1), 0, copy);
   zphZodiacMgr::addInteriorZodiac(Point3F(0, 0, 0), 2.0f, Point2F(2, 2), ColorF(1, 1, 1, 1), 0, copy);
   // The records are used only after the copy is gone, so everything read below must have been
   // taken from it when they were added.
   delete copy;
   zphZodiacMgr::transformZodiacs(MatrixF(true));
   zphZodiacMgr::allocTerrainPolys(1);
   zphZodiacMgr::addTerrainPoly(Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0), 0, 1);
   ASSERT_EQ(polys().size(), 1u);
   EXPECT_EQ(polys()[0]->flags & zphZodiacData::BlendBits, U32(zphZodiacData::BlendAdditive));
   // The record keeps the distance already squared: 60 * 60 = 3600.
   EXPECT_EQ(zphZodiacMgr::getInteriorZodiac(0).distanceMaxSquared, 3600.0f);
}
} // namespace

namespace
{
class ZodiacPlaneTest : public KitTest
{
protected:
   /// A registered plane of the datablock, placed at the position.
   static zphZodiacPlane* plane(const char* data, const Point3F& position = Point3F(0, 0, 0))
   {
      // The datablock and transform are set before registration. The caller owns the plane and
      // ends it with deleteObject.
      zphZodiacPlane* object = new zphZodiacPlane;
      object->setDataBlock(dynamic_cast<zphZodiacPlaneData*>(Sim::findObject(data)));
      MatrixF transform(true);
      transform.setPosition(position);
      object->setTransform(transform);
      // An EXPECT because gtest's fatal assertions cannot be used in a function that returns a
      // value.
      EXPECT_TRUE(object->registerObject());
      return object;
   }
};

struct PlaneBoxCase
{
   const char* face;
   Point3F min, max;
};

TEST_F(ZodiacPlaneTest, BoxFollowsTheFacingWhileTheQuadFollowsTheRadius)
{
   // The box spans the radius along the two axes of the quad and 0.01 to each side along the axis
   // it faces: z for up and down, y for front and back, x for left. Opposite facings share a box.
   const PlaneBoxCase cases[] = {
      {"up", Point3F(-2, -2, -0.01f), Point3F(2, 2, 0.01f)},
      {"down", Point3F(-2, -2, -0.01f), Point3F(2, 2, 0.01f)},
      {"front", Point3F(-2, -0.01f, -2), Point3F(2, 0.01f, 2)},
      {"back", Point3F(-2, -0.01f, -2), Point3F(2, 0.01f, 2)},
      {"left", Point3F(-0.01f, -2, -2), Point3F(0.01f, 2, 2)},
   };
   for (const PlaneBoxCase& c : cases)
   {
      // Each facing gets its own datablock name, as they are all declared within the same test.
      const std::string name = std::string("Glyph") + c.face;
      run("datablock zphZodiacPlaneData(" + name + ") { radius = 2; faceDir = " + c.face + "; };");
      zphZodiacPlane* object = plane(name.c_str());
      EXPECT_TRUE(object->isGhost()) << "client only";
      EXPECT_EQ(object->getObjBox().min, c.min) << c.face;
      EXPECT_EQ(object->getObjBox().max, c.max) << c.face;
      // Only the quad grows to 3; the box must still end at the declared radius of 2.
      object->currentRadius = 3;
      EXPECT_EQ(object->getObjBox().max, c.max) << "the box keeps the datablock's radius";
      object->deleteObject();
   }
}

TEST_F(ZodiacPlaneTest, ScriptFieldsRebuildTheFlagsWordThatDrawingReads)
{
   // A local game draws the declared datablock itself, never a received copy.
   run("datablock zphZodiacPlaneData(GlyphDark) { blend = subtractive; trackOrientConstraint = true; };");
   zphZodiacPlaneData* data = dynamic_cast<zphZodiacPlaneData*>(Sim::findObject("GlyphDark"));
   ASSERT_TRUE(data);
   EXPECT_EQ(data->getFlags() & zphZodiacPlaneData::BlendBits, 2u);
   EXPECT_NE(data->getFlags() & zphZodiacPlaneData::TrackOrientConstraint, 0u);
   run("GlyphDark.blend = additive;");
   // The old blend bits have to be cleared before the new ones go in: 2 with 1 merely added would
   // read 3.
   EXPECT_EQ(data->getFlags() & zphZodiacPlaneData::BlendBits, 1u);
}

TEST_F(ZodiacPlaneTest, SortPointIsTheNearestPointOfTheQuad)
{
   run("datablock zphZodiacPlaneData(GlyphSort) { radius = 2; faceDir = up; };");
   zphZodiacPlane* object = plane("GlyphSort", Point3F(0, 0, 100));
   // Set by hand, as no effect is driving the plane's radius here.
   object->currentRadius = 2;
   // Above the disc: straight down onto the plane; beside it: the rim towards the camera.
   const Point3F above = object->sortPoint(Point3F(1, 0.5f, 110));
   EXPECT_NEAR(above.x, 1.0f, 1e-5f);
   EXPECT_NEAR(above.y, 0.5f, 1e-5f);
   EXPECT_NEAR(above.z, 100.0f, 1e-5f);
   const Point3F rim = object->sortPoint(Point3F(30, 0, 120));
   EXPECT_NEAR(rim.x, 2.0f, 1e-5f);
   EXPECT_NEAR(rim.y, 0.0f, 1e-5f);
   EXPECT_NEAR(rim.z, 100.0f, 1e-5f);
   // Scaled to nothing: the nearest point of its box, no division by zero.
   object->setScale(Point3F(0, 0, 0));
   const Point3F flat = object->sortPoint(Point3F(30, 0, 120));
   EXPECT_TRUE(std::isfinite(flat.x) && std::isfinite(flat.y) && std::isfinite(flat.z));
   object->deleteObject();
}

TEST_F(ZodiacPlaneTest, WireCarriesTheLookAndRefusesAFacingBeyondTheTable)
{
   run("datablock zphZodiacPlaneData(GlyphSent) { radius = 2.5; faceDir = right; doubleSided = false;"
       " useFullTransform = true; blend = additive; trackOrientConstraint = true; color = \"1 0 0 0.5\"; };");
   zphZodiacPlaneData* sent = dynamic_cast<zphZodiacPlaneData*>(Sim::findObject("GlyphSent"));
   ASSERT_TRUE(sent);
   // Zeroed because the crafted cases below copy the whole buffer, including the bytes beyond the
   // packed data.
   U8 bytes[1024] = {};
   BitStream out(bytes, sizeof(bytes));
   sent->packData(&out);
   // Taken in bits, since the last field need not end on a byte boundary and the crafted facing is
   // placed by counting back from here.
   const U32 endBit = U32(out.getBitPosition());
   {
      zphZodiacPlaneData received;
      BitStream in(bytes, S32(out.getPosition() + 1));
      received.unpackData(&in);
      char error[256] = "";
      EXPECT_TRUE(received.preload(false, error)) << error;
      EXPECT_EQ(received.radius, 2.5f);
      EXPECT_EQ(received.faceDir, zphZodiacPlaneData::FaceRight);
      EXPECT_FALSE(received.doubleSided);
      EXPECT_TRUE(received.useFullTransform);
      EXPECT_EQ(received.blend, 1);
      EXPECT_TRUE(received.trackOrientConstraint);
      EXPECT_EQ(received.color.alpha, 128 / 255.0f);
   }
   // The facing is the last three bits.
   for (U32 face : {6u, 7u})
   {
      U8 copy[1024];
      std::memcpy(copy, bytes, sizeof(copy));
      // Only the three facing bits change, so a refusal can come from nothing else in the packet.
      // Three bits can carry 0 to 7, and 6 and 7 are the values that must be refused.
      setBitsAt(copy, endBit - 3, face, 3);
      zphZodiacPlaneData received;
      BitStream in(copy, S32(out.getPosition() + 1));
      received.unpackData(&in);
      char error[256] = "";
      EXPECT_FALSE(received.preload(false, error)) << face;
      EXPECT_STREQ(error, "Invalid packet zphZodiacPlaneData::unpackData()");
   }
}
} // namespace
