// Terrain collision: rays against a brute-force double-precision oracle of the test's own (every
// triangle near the ray, tried one by one), holes only in the block itself, the repeated copies
// only while the block tiles; the polygons, convexes and BSP of the squares under a box; a box
// convex meeting the ground.
#include "terrainOracle.h"
#include "terrainTestFixture.h"

#include "collision/boxConvex.h"
#include "collision/bspTree.h"
#include "collision/collision.h"
#include "collision/concretePolyList.h"
#include "sim/container.h"
#include "terrain/terrCollision.h"

#include <cmath>
#include <random>
#include <set>
#include <sstream>

using namespace terrainOracle;

namespace
{
const U32 TerrainMask = 1 << 2;

std::vector<F64> numbers(const std::string& text)
{
   std::istringstream in(text);
   std::vector<F64> out;
   for (F64 v; in >> v;)
      out.push_back(v);
   return out;
}

class TerrainCollisionTest : public TerrainTest
{
protected:
   TerrainOracle oracle(const TerrainBlock* block) const
   {
      return TerrainOracle(*block->getTerrainFile(), block->getSquareSize(), block->getPosition().x,
                           block->getPosition().y, block->isTiling());
   }

   static std::string rayCast(const std::string& start, const std::string& end)
   {
      return eval("containerRayCast(\"" + start + "\", \"" + end + "\", " + std::to_string(TerrainMask) + ")");
   }
};

struct ScriptRay
{
   const char* name;
   const char* start;
   const char* end;
   bool tile;
};
} // namespace

// containerRayCast over the hills: the object and six numbers (point and normal) as the oracle
// gives them, or "0" for a miss.
TEST_F(TerrainCollisionTest, ScriptRaysHitWhereTheOracleSays)
{
   eval("makeTestTerrain(\"" + at("mt1") + "\")");
   const ScriptRay rays[] = {
      {"into a hill's flank", "-700 -512 700", "-400 -500 200", true},
      {"down onto a hill top", "-512 -512 1000", "-512 -512 -1000", true},
      {"slanting across the top", "-530 -470 700", "-480 -540 500", true},
      {"a repeated hill", "1600 1536 700", "1450 1530 200", true},
      {"a repeated hill without tiling", "1600 1536 700", "1450 1530 200", false},
      {"a hill in the block without tiling", "-700 -512 700", "-400 -500 200", false},
      {"above every hill", "-2000 -2000 700", "2000 2000 650", true},
      {"from the block into the next", "900 -512 300", "1300 -512 100", true},
      {"the same point twice", "-512 -512 700", "-512 -512 700", true},
   };
   for (const ScriptRay& ray : rays)
   {
      SCOPED_TRACE(ray.name);
      TerrainBlock* block = makeBlock(at("mt1.ter"), ray.tile ? "" : "tile = false;");
      ASSERT_NE(block, nullptr);
      const std::vector<F64> s = numbers(ray.start), e = numbers(ray.end);
      const OracleHit expected = oracle(block).cast({s[0], s[1], s[2]}, {e[0], e[1], e[2]});
      const std::string got = rayCast(ray.start, ray.end);
      if (!expected.hit)
         EXPECT_EQ(got, "0");
      else
      {
         const std::vector<F64> n = numbers(got);
         ASSERT_EQ(n.size(), 7u) << got;
         EXPECT_EQ(S32(n[0]), S32(block->getId()));
         const Vec point = Vec{s[0], s[1], s[2]} + (Vec{e[0], e[1], e[2]} - Vec{s[0], s[1], s[2]}) * expected.t;
         const F64 want[6] = {point.x, point.y, point.z, expected.normal.x, expected.normal.y, expected.normal.z};
         // Where triangles meet the oracle's choice of normal is its own; the point is not.
         const U32 checked = (expected.nextT - expected.t) > 1e-6 ? 6 : 3;
         for (U32 k = 0; k < checked; k++)
            EXPECT_NEAR(n[k + 1], want[k], 1e-4 * std::max(1.0, std::fabs(want[k]))) << k << ": " << got;
      }
      eval("Terrain.delete();");
   }
}

// A vertical ray takes the triangle its square's split gives the point: on the hill top, grid
// point (64, 64), that is A-B-C of square (64, 64).
TEST_F(TerrainCollisionTest, AVerticalRayOnAGridPointTakesItsSquaresTriangle)
{
   eval("makeTestTerrain(\"" + at("mt1") + "\")");
   ASSERT_NE(makeBlock(at("mt1.ter")), nullptr);
   const std::vector<F64> n = numbers(rayCast("-512 -512 1000", "-512 -512 -1000"));
   ASSERT_EQ(n.size(), 7u);
   const F64 want[6] = {-512, -512, 625, 0.353702, 0.864761, 0.356488};
   for (U32 k = 0; k < 6; k++)
      EXPECT_NEAR(n[k + 1], want[k], 1e-4 * std::max(1.0, std::fabs(want[k]))) << k;
}

// A vertical ray from 1000 to -1000 over ground 100 high meets it at t = 0.45, straight up.
TEST_F(TerrainCollisionTest, AVerticalRayMeetsTheGroundBelowItsStart)
{
   TerrainBlock* block = makeBlock(useFixture("flat100"));
   ASSERT_NE(block, nullptr);
   RayInfo info;
   ASSERT_TRUE(block->castRay(Point3F(300, 400, 1000), Point3F(300, 400, -1000), &info));
   EXPECT_EQ(info.t, 0.45f);
   EXPECT_EQ(info.normal, Point3F(0, 0, 1));
   EXPECT_EQ(info.object, block);
   EXPECT_FALSE(block->castRay(Point3F(300, 400, 1000), Point3F(300, 400, 1000), &info));
   EXPECT_FALSE(block->castRay(Point3F(300, 400, 1000), Point3F(300, 400, 200), &info));
}

// A ray that starts on the surface of the first triangle of a square and crosses its diagonal
// does not hit that triangle at t = 0; one that stays on its side does.
TEST_F(TerrainCollisionTest, ARayStartingOnTheSurfaceOfItsFirstTriangle)
{
   TerrainBlock* block = makeBlock(useFixture("flat100"));
   ASSERT_NE(block, nullptr);
   RayInfo info;
   // Square (10, 10) splits along A-C; (86, 82) lies on its A-C-D side.
   EXPECT_FALSE(block->castRay(Point3F(86, 82, 100), Point3F(82, 86, 90), &info));
   ASSERT_TRUE(block->castRay(Point3F(86, 82, 100), Point3F(87, 81, 90), &info));
   EXPECT_EQ(info.t, 0.0f);
}

// An empty square is a hole in the block and solid in its copies; the editor's walk ignores holes.
TEST_F(TerrainCollisionTest, HolesAreHolesOnlyInTheBlockItself)
{
   // Square (100, 100) is index 25700.
   TerrainBlock* block = makeBlock(useFixture("flat100"), "emptySquares = \"" + std::to_string(25700 | (1 << 16)) + "\";");
   ASSERT_NE(block, nullptr);
   RayInfo info;
   const F32 inside = 100 * 8 + 4;
   EXPECT_FALSE(block->castRay(Point3F(inside, inside, 500), Point3F(inside, inside, -500), &info));
   EXPECT_FALSE(block->castRay(Point3F(inside - 2, inside, 500), Point3F(inside + 2, inside + 1, -500), &info));
   EXPECT_TRUE(block->castRayWalk(Point3F(inside, inside, 500), Point3F(inside, inside, -500), &info, true));
   EXPECT_TRUE(block->castRay(Point3F(inside + 2048, inside, 500), Point3F(inside + 2048, inside, -500), &info));
   EXPECT_TRUE(block->castRay(Point3F(inside - 2, inside + 2048, 500), Point3F(inside + 2, inside + 2049, -500), &info));

   eval("Terrain.delete();");
   block = makeBlock(at("flat100.ter"), "tile = false;");
   ASSERT_NE(block, nullptr);
   EXPECT_FALSE(block->castRay(Point3F(inside + 2048, inside, 500), Point3F(inside + 2048, inside, -500), &info));
   EXPECT_FALSE(block->castRay(Point3F(-100, 50, 500), Point3F(-90, 60, -500), &info));
   EXPECT_TRUE(block->castRay(Point3F(-100, 50, 500), Point3F(100, 60, -100), &info)) << "it meets the ground in the block";
}

namespace
{
struct SeededRays
{
   const char* name;
   bool tile;
   bool holes;
};

void PrintTo(const SeededRays& c, std::ostream* out)
{
   *out << c.name;
}

class TerrainSeededRayTest : public TerrainCollisionTest, public ::testing::WithParamInterface<SeededRays>
{
};
} // namespace

// A thousand slanted rays over the plasma ground per case, many crossing the block's edges: hit
// or miss, point and normal as the oracle says.
TEST_P(TerrainSeededRayTest, AgreeWithTheOracle)
{
   const SeededRays& c = GetParam();
   std::string fields = c.tile ? "" : "tile = false;";
   if (c.holes)
      fields += " emptySquares = \"" + std::to_string(0 | (2000 << 16)) + " " + std::to_string(30000 | (700 << 16)) + " " +
                std::to_string(65000 | (536 << 16)) + "\";";
   TerrainBlock* block = makeBlock(useFixture("plasma"), fields);
   ASSERT_NE(block, nullptr);
   const TerrainOracle terrain = oracle(block);
   const F64 top = block->getMaxHeight() / 32.0;
   std::mt19937 random(c.tile * 2 + c.holes + 52);
   auto uniform = [&](F64 lo, F64 hi) { return std::uniform_real_distribution<F64>(lo, hi)(random); };
   U32 hits = 0, edgeCrossings = 0;
   for (U32 i = 0; i < 1000; i++)
   {
      const Point3F start(F32(uniform(-1300, 1300)), F32(uniform(-1300, 1300)), F32(top + uniform(5, 300)));
      const Point3F end(start.x + F32(uniform(-400, 400)), start.y + F32(uniform(-400, 400)), F32(uniform(-50, top + 50)));
      edgeCrossings += (std::fabs(start.x) < 1024) != (std::fabs(end.x) < 1024) || (std::fabs(start.y) < 1024) != (std::fabs(end.y) < 1024);
      const OracleHit expected = terrain.cast({start.x, start.y, start.z}, {end.x, end.y, end.z});
      RayInfo info;
      const bool hit = gServerContainer.castRay(start, end, TerrainMask, &info);
      ASSERT_EQ(hit, expected.hit) << "ray " << i << " t " << expected.t;
      if (!hit)
         continue;
      hits++;
      const F64 length = std::sqrt(dot(Vec{end.x - start.x, end.y - start.y, end.z - start.z}, Vec{end.x - start.x, end.y - start.y, end.z - start.z}));
      ASSERT_NEAR(info.t, expected.t, 1e-3 / length) << "ray " << i;
      // Near an edge the other triangle is as near; then either normal is right.
      if ((expected.nextT - expected.t) * length > 1e-2)
      {
         ASSERT_NEAR(info.normal.x, expected.normal.x, 1e-4) << "ray " << i;
         ASSERT_NEAR(info.normal.y, expected.normal.y, 1e-4) << "ray " << i;
         ASSERT_NEAR(info.normal.z, expected.normal.z, 1e-4) << "ray " << i;
      }
   }
   EXPECT_GT(hits, 250u);
   EXPECT_GT(edgeCrossings, 100u);
}

INSTANTIATE_TEST_SUITE_P(Plasma, TerrainSeededRayTest,
                         ::testing::Values(SeededRays{"tiled", true, false}, SeededRays{"tiledWithHoles", true, true},
                                           SeededRays{"single", false, false}, SeededRays{"singleWithHoles", false, true}),
                         [](const ::testing::TestParamInfo<SeededRays>& info) { return std::string(info.param.name); });

// Hostile sizes end at once: a box as wide as a country or as the float range (more squares than
// an S32 counts), a ray from one end of the float range to the other, rays of NaN.
TEST_F(TerrainCollisionTest, HugeAndBrokenQueriesEnd)
{
   eval("makeTestTerrain(\"" + at("mt1") + "\")");
   ASSERT_NE(makeBlock(at("mt1.ter")), nullptr);
   EXPECT_EQ(eval("containerBoxEmpty(4, \"-512 -512 700\", 10)"), "1");
   EXPECT_EQ(eval("containerBoxEmpty(4, \"-512 -512 620\", 10)"), "0");
   EXPECT_EQ(eval("containerBoxEmpty(4, \"0 0 0\", 100000)"), "0");
   EXPECT_EQ(eval("containerBoxEmpty(4, \"0 0 0\", 1e30)"), "0");
   EXPECT_NE(rayCast("-1e30 0 100", "1e30 0 100"), "");
   EXPECT_EQ(rayCast("nan 0 100", "0 0 -100"), "0");
   EXPECT_EQ(rayCast("0 0 100", "0 nan -100"), "0");
   EXPECT_EQ(rayCast("-1e30 0 1e30", "1e30 0 -1e30"), rayCast("-1e30 0 1e30", "1e30 0 -1e30"));
}

// One square under a box: its two triangles, keys k and k + 1 with k even, four shared corners,
// facing up; A-B-C and A-C-D where the square splits along A-C, B-C-D and B-D-A elsewhere.
TEST_F(TerrainCollisionTest, PolygonsOfOneSquare)
{
   TerrainBlock* block = makeBlock(useFixture("split"));
   ASSERT_NE(block, nullptr);
   for (const S32 squareX : {10, 21})
   {
      SCOPED_TRACE(squareX);
      ConcretePolyList list;
      const F32 x = -1024.0f + squareX * 8, y = -1024.0f + 10 * 8;
      ASSERT_TRUE(block->buildPolyList(&list, Box3F(x + 1, y + 1, -1, x + 7, y + 7, 5), SphereF()));
      ASSERT_EQ(list.mPolyList.size(), 2u);
      ASSERT_EQ(list.mVertexList.size(), 4u);
      const U32 k = ((U32(squareX) << 16) | 10) * 2;
      EXPECT_EQ(list.mPolyList[0].surfaceId, k);
      EXPECT_EQ(list.mPolyList[1].surfaceId, k + 1);
      EXPECT_EQ(list.mPolyList[0].object, block);
      // Corners A, B, C, D come in that order; their world heights follow the fixture.
      EXPECT_EQ(list.mVertexList[0], Point3F(x, y, 0));
      EXPECT_EQ(list.mVertexList[1], Point3F(x, y + 8, 1));
      EXPECT_EQ(list.mVertexList[2], Point3F(x + 8, y + 8, 0));
      EXPECT_EQ(list.mVertexList[3], Point3F(x + 8, y, 1));
      const std::vector<U32> corners(list.mIndexList.begin(), list.mIndexList.end());
      const std::vector<U32> split = {0, 1, 2, 0, 2, 3}, unsplit = {1, 2, 3, 1, 3, 0};
      EXPECT_EQ(corners, squareX == 10 ? split : unsplit);
      for (const ConcretePolyList::Poly& poly : list.mPolyList)
         EXPECT_GT(poly.plane.z, 0.9f);
   }
}

// Wide boxes: rows of shared corners however wide (here 150 squares), clamped to the block
// without tiling, nothing above the highest point.
TEST_F(TerrainCollisionTest, PolygonsOfWideBoxes)
{
   TerrainBlock* block = makeBlock(useFixture("ramp"));
   ASSERT_NE(block, nullptr);
   ConcretePolyList list;
   ASSERT_TRUE(block->buildPolyList(&list, Box3F(-1024 + 8 * 50 + 1, -1024 + 1, -5, -1024 + 8 * 200 - 1, -1024 + 15, 300), SphereF()));
   EXPECT_EQ(list.mPolyList.size(), 150u * 2 * 2);
   EXPECT_EQ(list.mVertexList.size(), 151u * 3);

   ConcretePolyList above;
   EXPECT_FALSE(block->buildPolyList(&above, Box3F(-100, -100, 300, 100, 100, 400), SphereF()));
   eval("Terrain.delete();");

   block = makeBlock(at("ramp.ter"), "tile = false;");
   ConcretePolyList edge;
   ASSERT_TRUE(block->buildPolyList(&edge, Box3F(1024 - 15, -1024 + 1, -5, 1024 + 15, -1024 + 7, 300), SphereF()));
   EXPECT_EQ(edge.mPolyList.size(), 2u * 2);
   ConcretePolyList outside;
   EXPECT_FALSE(block->buildPolyList(&outside, Box3F(1100, 0, -5, 1200, 10, 300), SphereF()));
}

namespace
{
/// A box that moves over the terrain: its convex asks the container for the convexes around it.
class Mover : public SceneObject
{
public:
   explicit Mover(const Box3F& box)
   {
      mObjectBox = box;
      mTypeMask = 1 << 8;
      convex.mCenter = box.getCenter();
      convex.mHalfSize = box.getExtents() * 0.5f;
      convex.setObject(this);
      gServerContainer.addObject(this);
   }
   ~Mover() override { gServerContainer.removeObject(this); }

   void place(const Point3F& position)
   {
      MatrixF m(true);
      m.setPosition(position);
      setTransform(m);
   }

   std::vector<TerrainConvex*> terrainConvexes()
   {
      std::vector<TerrainConvex*> found;
      CollisionWorkingList& head = convex.getWorkingList();
      for (CollisionWorkingList* node = head.workingLink.next; node != &head; node = node->workingLink.next)
         if (node->convex->getType() == Convex::TerrainConvexType)
            found.push_back(static_cast<TerrainConvex*>(node->convex));
      return found;
   }

   BoxConvex convex;
};

TerrainConvex* convexOfSquare(const std::vector<TerrainConvex*>& list, U32 squareId, bool halfA)
{
   for (TerrainConvex* c : list)
      if (c->squareId == squareId && c->halfA == halfA)
         return c;
   return nullptr;
}
} // namespace

// A valley square (D above the plane of A-B-C) is two sibling convexes of three corners; the
// other square of the fixture bends down and stays one convex of four; a second pass adds
// nothing it already has.
TEST_F(TerrainCollisionTest, ConvexesFollowTheSquaresShape)
{
   TerrainBlock* block = makeBlock(useFixture("split"));
   ASSERT_NE(block, nullptr);
   Mover mover(Box3F(-1, -1, -1, 1, 1, 1));
   for (const S32 squareX : {10, 21})
      block->buildConvex(Box3F(-1024 + squareX * 8 + 2, -1024 + 82, -2, -1024 + squareX * 8 + 6, -1024 + 86, 2), &mover.convex);
   block->buildConvex(Box3F(-1024 + 82, -1024 + 82, -2, -1024 + 86, -1024 + 86, 2), &mover.convex);
   const std::vector<TerrainConvex*> convexes = mover.terrainConvexes();
   ASSERT_EQ(convexes.size(), 3u);

   TerrainConvex* first = convexOfSquare(convexes, 10 << 16 | 10, true);
   TerrainConvex* second = convexOfSquare(convexes, 10 << 16 | 10, false);
   ASSERT_TRUE(first && second);
   EXPECT_EQ(first->sibling, second);
   EXPECT_EQ(second->sibling, first);
   EXPECT_TRUE(first->split45);
   TerrainConvex* ridge = convexOfSquare(convexes, 21 << 16 | 10, true);
   ASSERT_TRUE(ridge);
   EXPECT_EQ(ridge->sibling, nullptr);
   EXPECT_FALSE(ridge->split45);

   // Features in the block's object space: the first half is A-B-C with edges A-B and B-C, the
   // second A-C-D with its diagonal only; the whole square reports A-B, B-C and B-D.
   struct Expected
   {
      TerrainConvex* convex;
      U32 vertices, edges, faces;
   };
   for (const Expected& e : {Expected{first, 3, 2, 1}, Expected{second, 3, 1, 1}, Expected{ridge, 4, 3, 2}})
   {
      ConvexFeature feature;
      feature.vertexList.push_back(Point3F(0, 0, 0)); // edges and faces count from what was there
      e.convex->getFeatures(MatrixF(true), Point3F(0, 0, -1), &feature);
      EXPECT_EQ(feature.vertexList.size(), e.vertices + 1);
      EXPECT_EQ(feature.edgeList.size(), e.edges);
      EXPECT_EQ(feature.faceList.size(), e.faces);
      EXPECT_EQ(feature.object, block);
      for (const ConvexFeature::Face& face : feature.faceList)
         for (const S32 v : face.vertex)
            EXPECT_GE(v, 1);
   }
   ConvexFeature whole;
   ridge->getFeatures(MatrixF(true), Point3F(0, 0, -1), &whole);
   EXPECT_EQ(whole.vertexList[whole.edgeList[2].vertex[0]], ridge->point[TerrainConvex::B]);
   EXPECT_EQ(whole.vertexList[whole.edgeList[2].vertex[1]], ridge->point[TerrainConvex::D]);

   // Support: the corner furthest along a direction, among the convex's own corners only; the
   // first of equal ones.
   EXPECT_EQ(first->support(Point3F(1, 0, 0)), first->point[TerrainConvex::C]);
   EXPECT_EQ(first->support(Point3F(1, -1, 0)), first->point[TerrainConvex::A]);
   EXPECT_EQ(second->support(Point3F(-1, 0, 0)), second->point[TerrainConvex::A]);
   EXPECT_EQ(ridge->support(Point3F(0, 0, 1)), ridge->point[TerrainConvex::B]);
   EXPECT_EQ(ridge->support(Point3F(1, -1, 1)), ridge->point[TerrainConvex::D]);
   Point3F up(1, -1, 8);
   up.normalize();
   EXPECT_EQ(first->normal[0], up);

   // Squares 10 to 22 of row 10: one first convex each, those already there not again.
   block->buildConvex(Box3F(-1024 + 80, -1024 + 80, -2, -1024 + 180, -1024 + 88, 2), &mover.convex);
   std::set<U32> ids;
   U32 firsts = 0;
   for (TerrainConvex* c : mover.terrainConvexes())
   {
      ids.insert(c->squareId);
      firsts += c->halfA;
   }
   EXPECT_EQ(firsts, 13u);
   EXPECT_EQ(ids.size(), 13u);
}

// Convex square ids keep the unwrapped coordinates: x in the high half, y in the low 16 bits.
TEST_F(TerrainCollisionTest, ConvexIdsKeepUnwrappedSquares)
{
   TerrainBlock* block = makeBlock(useFixture("flat"));
   ASSERT_NE(block, nullptr);
   Mover mover(Box3F(-1, -1, -1, 1, 1, 1));
   block->buildConvex(Box3F(-1024 - 6, -1024 - 6, -1, -1024 - 2, -1024 - 2, 1), &mover.convex);
   const std::vector<TerrainConvex*> convexes = mover.terrainConvexes();
   ASSERT_EQ(convexes.size(), 1u);
   EXPECT_EQ(convexes[0]->squareId, (U32(-1) << 16) + 0xFFFF);
   EXPECT_EQ(convexes[0]->point[TerrainConvex::A], Point3F(-8, -8, 0));
   EXPECT_EQ(convexes[0]->box.min, Point3F(-1024 - 8, -1024 - 8, 0));
   EXPECT_EQ(convexes[0]->box.max, Point3F(-1024, -1024, 0));
}

// A box resting 0.1 above flat ground 100 high finds the terrain convexes and contacts facing up.
TEST_F(TerrainCollisionTest, ABoxFindsContactsOnTheGround)
{
   ASSERT_NE(makeBlock(useFixture("flat100")), nullptr);
   Mover mover(Box3F(-1, -1, -1, 1, 1, 1));
   mover.place(Point3F(3, 5, 101.1f));
   Box3F query = mover.getWorldBox();
   query.min -= Point3F(1, 1, 1);
   query.max += Point3F(1, 1, 1);
   mover.disableCollision();
   mover.convex.updateWorkingList(query, TerrainMask);
   mover.enableCollision();
   ASSERT_FALSE(mover.terrainConvexes().empty());
   mover.convex.updateStateList(mover.getTransform(), mover.getScale(), nullptr);
   const CollisionState* closest = mover.convex.findClosestState(mover.getTransform(), mover.getScale(), 1.0f);
   ASSERT_NE(closest, nullptr);
   EXPECT_NEAR(closest->dist, 0.1f, 1e-4f);
   CollisionList contacts;
   ASSERT_TRUE(mover.convex.getCollisionInfo(mover.getTransform(), mover.getScale(), &contacts, 0.5f));
   for (S32 i = 0; i < contacts.count; i++)
   {
      EXPECT_NEAR(contacts.collision[i].normal.z, 1.0f, 1e-5f);
      EXPECT_NEAR(contacts.collision[i].distance, 0.1f, 1e-3f);
   }
}

// The BSP of one planar square: one plane over its solid leaf, capped half a unit below the square
// when the box reaches down to it; a valley square: the diagonal's vertical plane between its two
// triangles; squares joined by x planes.
TEST_F(TerrainCollisionTest, TheCollisionBspFollowsTheTriangles)
{
   TerrainBlock* block = makeBlock(useFixture("split"));
   ASSERT_NE(block, nullptr);
   BSPTree tree;
   auto expectPlane = [](const BSPNode* node, const PlaneF& plane) {
      ASSERT_NE(node, nullptr);
      EXPECT_NEAR(node->plane.x, plane.x, 1e-6f);
      EXPECT_NEAR(node->plane.y, plane.y, 1e-6f);
      EXPECT_NEAR(node->plane.z, plane.z, 1e-6f);
      EXPECT_NEAR(node->plane.d, plane.d, 1e-5f);
   };
   // Block space: this BSP takes the box without transforming it.
   BSPNode* flat = block->buildCollisionBSP(&tree, Box3F(42, 42, -0.25f, 46, 46, 3), SphereF());
   expectPlane(flat, PlaneF(0, 0, -1, -0.5f));
   EXPECT_EQ(flat->front, nullptr);
   expectPlane(flat->back, PlaneF(0, 0, 1, 0));
   EXPECT_EQ(flat->back->front, nullptr);
   ASSERT_NE(flat->back->back, nullptr);
   EXPECT_TRUE(flat->back->back->isLeaf());

   BSPNode* valley = block->buildCollisionBSP(&tree, Box3F(82, 82, 0.5f, 86, 86, 3), SphereF());
   expectPlane(valley, PlaneF(-0.70710678f, 0.70710678f, 0, 0));
   ASSERT_TRUE(valley->front && valley->back);
   EXPECT_EQ(valley->front->back, valley->back->back) << "one solid leaf under both triangles";
   EXPECT_TRUE(valley->front->back->isLeaf());

   BSPNode* row = block->buildCollisionBSP(&tree, Box3F(81, 81, 0.5f, 94, 86, 3), SphereF());
   expectPlane(row, PlaneF(1, 0, 0, -88));
   EXPECT_EQ(block->buildCollisionBSP(&tree, Box3F(81, 81, 50, 94, 86, 60), SphereF()), nullptr);
}
