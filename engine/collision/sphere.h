// Sphere: triangle meshes of the unit sphere at detail levels 0 to 5. Level 0 is a regular
// solid (tetrahedron, octahedron or icosahedron, chosen by its triangle count 4, 8 or 20);
// each further level splits every triangle of the level before into four and pushes the new
// corners onto the sphere. Levels are made on first request and kept until the sphere dies.
//
// The three base meshes are process-wide, filled in on first use and never freed; levels 1 and
// up belong to their sphere. Facet normals are (p1 - p0) x (p2 - p0), not normalised: with the
// base windings they point into the sphere for the tetrahedron and octahedron and out of it for
// the icosahedron, and subdivision keeps that direction.
#pragma once

#include "core/vector.h"
#include "math/mPoint.h"

class Sphere
{
public:
   enum
   {
      Tetrahedron = 4,
      Octahedron = 8,
      Icosahedron = 20,
      MaxLevel = 5,
   };

   struct Facet
   {
      Point3F p[3]; // corners in winding order
      Point3F normal;
   };

   struct LevelMesh
   {
      U32 facetCount;
      Facet* facets;
   };

   /// type is the base's triangle count: 4, 8 or 20. Any other value is reported and gives the
   /// octahedron base.
   explicit Sphere(U32 type = Octahedron);
   ~Sphere();
   Sphere(const Sphere&) = delete;
   Sphere& operator=(const Sphere&) = delete;

   /// The mesh of level min(level, 5), making the missing levels up to it first.
   LevelMesh* getMesh(U32 level);

   /// Number of levels made so far (level 0 included).
   U32 getLevelCount() const { return mLevels.size(); }

private:
   static LevelMesh* subdivide(const LevelMesh* mesh);
   static void computeNormals(LevelMesh* mesh);
   static LevelMesh* baseMesh(U32 type);
   static LevelMesh makeBase(const F32 (*corners)[3], const U8 (*triangles)[3], U32 count);

   Vector<LevelMesh*> mLevels; // entry n is level n
};
