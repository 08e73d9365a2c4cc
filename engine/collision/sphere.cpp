/*
 * Approximates a unit sphere by triangles, starting from a regular solid and splitting every facet
 * into four for each further level. The three base meshes are shared by all spheres, while each
 * sphere builds and owns its finer levels. Levels are made on demand from the one before, so
 * mLevels has no gaps and its index is the level.
 */
#include "collision/sphere.h"

#include "console/console.h"

namespace
{
constexpr F32 K = 0.577350259f; // tetrahedron corner component, 1 / sqrt(3)
constexpr F32 A = 0.525731087f; // icosahedron corner components
constexpr F32 B = 0.850650787f;

// Plain F32 and index tables, so that a sphere made during static initialisation finds them
// filled.
typedef F32 Corner[3];

const Corner sTetraCorner[4] = {{K, K, K}, {-K, -K, K}, {-K, K, -K}, {K, -K, -K}};
const U8 sTetraTriangle[4][3] = {{0, 1, 2}, {0, 3, 1}, {2, 1, 3}, {3, 0, 2}};

// +x, -x, +y, -y, +z, -z
const Corner sOctaCorner[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
const U8 sOctaTriangle[8][3] = {{0, 4, 2}, {2, 4, 1}, {1, 4, 3}, {3, 4, 0},
                                {0, 2, 5}, {2, 1, 5}, {1, 3, 5}, {3, 0, 5}};

// A and B satisfy A * A + B * B = 1, so these corners already lie on the unit sphere and makeBase
// need not normalise them.
const Corner sIcoCorner[12] = {
   {B, A, 0},  {-B, A, 0},  {-B, -A, 0}, {B, -A, 0}, {A, 0, B},  {A, 0, -B},
   {-A, 0, -B}, {-A, 0, B}, {0, B, A},   {0, -B, A}, {0, -B, -A}, {0, B, -A},
};
const U8 sIcoTriangle[20][3] = {
   {4, 8, 7},  {4, 7, 9},  {5, 6, 11}, {5, 10, 6}, {0, 4, 3},  {0, 3, 5},  {2, 7, 1},
   {2, 1, 6},  {8, 0, 11}, {8, 11, 1}, {9, 10, 3}, {9, 2, 10}, {8, 4, 0},  {11, 0, 5},
   {4, 9, 3},  {5, 3, 10}, {7, 8, 1},  {6, 1, 11}, {7, 2, 9},  {6, 10, 2},
};

// The facets are left for the caller to fill in, and the array has to be freed separately from the
// LevelMesh.
Sphere::LevelMesh makeMesh(U32 count)
{
   Sphere::LevelMesh mesh;
   mesh.facetCount = count;
   mesh.facets = new Sphere::Facet[count];
   return mesh;
}

void setFacet(Sphere::Facet& f, const Point3F& p0, const Point3F& p1, const Point3F& p2)
{
   f.p[0] = p0;
   f.p[1] = p1;
   f.p[2] = p2;
}

/// The midpoint of a and b pushed out onto the unit sphere.
Point3F sphereMidpoint(const Point3F& a, const Point3F& b)
{
   Point3F m = (a + b) * 0.5f;
   m.normalize();
   return m;
}
} // namespace

Sphere::LevelMesh Sphere::makeBase(const F32 (*corners)[3], const U8 (*triangles)[3], U32 count)
{
   LevelMesh mesh = makeMesh(count);
   for (U32 i = 0; i < count; i++)
      for (U32 k = 0; k < 3; k++)
      {
         const F32* c = corners[triangles[i][k]];
         mesh.facets[i].p[k].set(c[0], c[1], c[2]);
      }
   computeNormals(&mesh);
   return mesh;
}

Sphere::LevelMesh* Sphere::baseMesh(U32 type)
{
   // Filled in on first use and kept for the life of the process.
   static LevelMesh tetrahedron = makeBase(sTetraCorner, sTetraTriangle, 4);
   // The first call builds all three solids, whichever type is asked for.
   static LevelMesh octahedron = makeBase(sOctaCorner, sOctaTriangle, 8);
   static LevelMesh icosahedron = makeBase(sIcoCorner, sIcoTriangle, 20);

   switch (type)
   {
   case Tetrahedron:
      return &tetrahedron;
   case Icosahedron:
      return &icosahedron;
   default:
      return &octahedron;
   }
}

Sphere::Sphere(U32 type)
{
   if (type != Tetrahedron && type != Octahedron && type != Icosahedron)
   {
      Con::errorf("Sphere::Sphere - unknown base type %u, using the octahedron", type);
      type = Octahedron;
   }
   // Level 0 is present from here on, which getMesh relies on when it calls last().
   mLevels.push_back(baseMesh(type));
}

Sphere::~Sphere()
{
   // Starts at 1 because level 0 is the shared static mesh, which other spheres may still use.
   for (U32 i = 1; i < mLevels.size(); i++)
   {
      delete[] mLevels[i]->facets;
      delete mLevels[i];
   }
}

Sphere::LevelMesh* Sphere::getMesh(U32 level)
{
   if (level > MaxLevel)
      level = MaxLevel;
   // On a new octahedron sphere, level 2 builds 32 and then 128 facets; a later request for level
   // 1 builds nothing. mLevels holds pointers, so meshes handed out earlier stay put when it
   // grows.
   while (mLevels.size() <= level)
      mLevels.push_back(subdivide(mLevels.last()));
   return mLevels[level];
}

Sphere::LevelMesh* Sphere::subdivide(const LevelMesh* mesh)
{
   LevelMesh* result = new LevelMesh(makeMesh(mesh->facetCount * 4));
   Facet* out = result->facets;
   for (U32 i = 0; i < mesh->facetCount; i++)
   {
      const Point3F& p0 = mesh->facets[i].p[0];
      const Point3F& p1 = mesh->facets[i].p[1];
      const Point3F& p2 = mesh->facets[i].p[2];
      // A neighbouring facet may meet the same edge with its ends swapped, but the sum is the same
      // either way, so both get an identical midpoint and no crack opens.
      const Point3F a = sphereMidpoint(p0, p2);
      const Point3F b = sphereMidpoint(p0, p1);
      const Point3F c = sphereMidpoint(p1, p2);
      // All four children keep the corner order of the parent, so their normals fall on the same
      // side as its own.
      setFacet(*out++, p0, b, a);
      setFacet(*out++, b, p1, c);
      setFacet(*out++, a, b, c);
      setFacet(*out++, a, c, p2);
   }
   computeNormals(result);
   return result;
}

void Sphere::computeNormals(LevelMesh* mesh)
{
   for (U32 i = 0; i < mesh->facetCount; i++)
   {
      Facet& f = mesh->facets[i];
      // Not normalised: the length is twice the facet's area, and swapping two corners would
      // reverse the direction.
      f.normal = mCross(f.p[1] - f.p[0], f.p[2] - f.p[0]);
   }
}
