/*
 * Checks the triangle meshes that Sphere subdivides from a tetrahedron, octahedron or icosahedron,
 * chosen by facet count. Facets hold corner positions rather than indices, so shapeOf recovers
 * vertices and edges by matching coordinates, and the tests compare them with what a closed sphere
 * must have. The other tests cover how getMesh makes, clamps and shares levels, and the length,
 * winding and position of the corners.
 */
#include "collision/sphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace
{
typedef std::tuple<F32, F32, F32> Key;

// Corners match only if their floats are equal, so facets sharing an edge must compute the same
// midpoint whichever end they start from. Zero and negative zero still match, as neither orders
// before the other.
Key key(const Point3F& p) { return Key(p.x, p.y, p.z); }

struct MeshShape
{
   size_t vertices = 0;
   size_t edges = 0;
   bool closedAndConsistent = true; // every directed edge once, and its reverse once
};

MeshShape shapeOf(const Sphere::LevelMesh& mesh)
{
   std::map<std::pair<Key, Key>, int> directed;
   std::map<Key, int> vertices;
   for (U32 i = 0; i < mesh.facetCount; i++)
      for (U32 k = 0; k < 3; k++)
      {
         const Point3F& a = mesh.facets[i].p[k];
         const Point3F& b = mesh.facets[i].p[(k + 1) % 3];
         directed[{key(a), key(b)}]++;
         vertices[key(a)]++;
      }
   MeshShape s;
   s.vertices = vertices.size();
   // Each edge of a closed mesh is entered once in both directions, so the base octahedron's 8 * 3
   // = 24 entries make 12 edges. With holes the half is no true count, but closedAndConsistent is
   // then false.
   s.edges = directed.size() / 2;
   for (const auto& e : directed)
   {
      // Neighbours with the same winding run along their shared edge in opposite directions. A
      // missing reverse means a hole or a flipped facet, and a count above one a repeated facet.
      const auto reverse = directed.find({e.first.second, e.first.first});
      if (e.second != 1 || reverse == directed.end() || reverse->second != 1)
         s.closedAndConsistent = false;
   }
   return s;
}
} // namespace

TEST(Sphere, FacetCountsPerLevelAndClosedMeshes)
{
   for (U32 type : {4u, 8u, 20u})
   {
      Sphere sphere(type);
      U32 expect = type;
      for (U32 level = 0; level <= 5; level++, expect *= 4)
      {
         const Sphere::LevelMesh* mesh = sphere.getMesh(level);
         ASSERT_EQ(expect, mesh->facetCount) << "type " << type << " level " << level;
         const MeshShape shape = shapeOf(*mesh);
         // A closed triangle mesh of a sphere: E = 3F / 2 and V - E + F = 2.
         EXPECT_TRUE(shape.closedAndConsistent) << "type " << type << " level " << level;
         EXPECT_EQ(size_t(expect) * 3 / 2, shape.edges);
         // Follows from V = 2 + E - F: 32 facets have 48 edges and 18 vertices.
         EXPECT_EQ(size_t(expect) / 2 + 2, shape.vertices);
      }
   }
}

TEST(Sphere, KnownVertexCounts)
{
   Sphere octahedron(8), icosahedron(20);
   EXPECT_EQ(6u, shapeOf(*octahedron.getMesh(0)).vertices);
   // Every edge gains one midpoint per level, so 6 vertices + 12 edges give 18, then 18 + 48 give
   // 66.
   EXPECT_EQ(18u, shapeOf(*octahedron.getMesh(1)).vertices);
   EXPECT_EQ(66u, shapeOf(*octahedron.getMesh(2)).vertices);
   EXPECT_EQ(12u, shapeOf(*icosahedron.getMesh(0)).vertices);
   EXPECT_EQ(42u, shapeOf(*icosahedron.getMesh(1)).vertices);
}

TEST(Sphere, LevelsAreMadeOnceAndClamped)
{
   Sphere sphere(8);
   EXPECT_EQ(1u, sphere.getLevelCount());
   // Level 9 is clamped to 5, which fills levels 0 to 5 and holds 8 * 4^5 facets.
   Sphere::LevelMesh* top = sphere.getMesh(9);
   EXPECT_EQ(6u, sphere.getLevelCount());
   EXPECT_EQ(8u * 1024u, top->facetCount);
   EXPECT_EQ(top, sphere.getMesh(9));
   EXPECT_EQ(top, sphere.getMesh(5));
   EXPECT_EQ(6u, sphere.getLevelCount());
}

TEST(Sphere, BaseMeshIsSharedAndHigherLevelsAreNot)
{
   Sphere a(20), b(20);
   // Spheres of one type share the base mesh, so a change made through one would show in the
   // other.
   EXPECT_EQ(a.getMesh(0), b.getMesh(0));
   EXPECT_NE(a.getMesh(1), b.getMesh(1));
}

TEST(Sphere, CornersLieOnTheUnitSphere)
{
   for (U32 type : {4u, 8u, 20u})
   {
      Sphere sphere(type);
      for (U32 level = 0; level <= 5; level++)
      {
         const Sphere::LevelMesh* mesh = sphere.getMesh(level);
         for (U32 i = 0; i < mesh->facetCount; i++)
            for (U32 k = 0; k < 3; k++)
               ASSERT_NEAR(1.0, mesh->facets[i].p[k].len(), 1e-6)
                  << "type " << type << " level " << level << " facet " << i;
      }
   }
}

TEST(Sphere, NormalsPointInForTetrahedronAndOctahedronOutForIcosahedron)
{
   for (U32 type : {4u, 8u, 20u})
   {
      Sphere sphere(type);
      const F32 sign = type == 20 ? 1.0f : -1.0f;
      for (U32 level = 0; level <= 3; level++)
      {
         const Sphere::LevelMesh* mesh = sphere.getMesh(level);
         for (U32 i = 0; i < mesh->facetCount; i++)
         {
            const Sphere::Facet& f = mesh->facets[i];
            const Point3F expect = mCross(f.p[1] - f.p[0], f.p[2] - f.p[0]);
            // The stored normal is the raw cross product, not a unit vector; its length is twice
            // the facet's area.
            ASSERT_TRUE(f.normal.equal(expect));
            // The corner sum points from the centre towards the facet, so the sign of the dot
            // product tells outward from inward.
            ASSERT_GT(sign * mDot(f.normal, f.p[0] + f.p[1] + f.p[2]), 0.0f)
               << "type " << type << " level " << level << " facet " << i;
         }
      }
   }
}

TEST(Sphere, FirstFacetOfOctahedronLevelOne)
{
   Sphere sphere(8);
   const Sphere::LevelMesh* mesh = sphere.getMesh(1);
   ASSERT_EQ(32u, mesh->facetCount);
   const Sphere::Facet& f = mesh->facets[0];
   // The midpoint of (1, 0, 0) and (0, 0, 1) is (0.5, 0, 0.5); scaled to unit length, each 0.5
   // becomes 0.707107.
   const F32 h = 0.707107f;
   EXPECT_TRUE(f.p[0].equal(Point3F(1, 0, 0)));
   EXPECT_NEAR(h, f.p[1].x, 1e-6);
   EXPECT_EQ(0.0f, f.p[1].y);
   EXPECT_NEAR(h, f.p[1].z, 1e-6);
   EXPECT_NEAR(h, f.p[2].x, 1e-6);
   EXPECT_NEAR(h, f.p[2].y, 1e-6);
   EXPECT_EQ(0.0f, f.p[2].z);
}

TEST(Sphere, UnknownTypeGivesTheOctahedron)
{
   // A type other than 4, 8 or 20, here 6, falls back to 8 facets.
   Sphere sphere(6);
   EXPECT_EQ(8u, sphere.getMesh(0)->facetCount);
}
