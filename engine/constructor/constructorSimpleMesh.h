// ConstructorSimpleMesh: a static mesh inside an interior record (record version 10 on): a set
// of triangle-strip primitives over its own vertices, normals and two sets of texture
// coordinates, with its own shape-form material list whose textures the file may replace with
// embedded pictures, lit by the interior's light maps. The interior reads it with its record;
// the interior renderer places it and calls render for each pass.
//
// The file is outside input: the read checks that the four vertex lists are equally long, every
// index names a vertex, every strip lies inside the indices, materials exist, wrap modes are GL
// wrap modes, and embedded pictures replace existing materials only.
#pragma once

#include "core/vector.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"

class TSMaterialList;
class TSReadCursor;

class ConstructorSimpleMesh
{
public:
   struct Primitive
   {
      bool alpha;         ///< drawn in the translucent pass
      U32 wrapS;          ///< GL wrap mode of s
      U32 wrapT;
      U32 diffuseIndex;   ///< material
      U32 lightMapIndex;  ///< the interior's light map
      U32 start;          ///< first index of the strip
      U32 count;          ///< indices of the strip
      PlaneF lightMapTexGenS;
      PlaneF lightMapTexGenT;
      U32 lightMapData[4]; ///< carried with the light-map data
   };

   ConstructorSimpleMesh();
   ~ConstructorSimpleMesh();
   ConstructorSimpleMesh(const ConstructorSimpleMesh&) = delete;
   ConstructorSimpleMesh& operator=(const ConstructorSimpleMesh&) = delete;

   /// Reads one mesh at the cursor; a failed check fails the cursor with its text.
   bool read(TSReadCursor& cursor);
   /// The bounds of the vertices (an inverted empty box without vertices).
   void calculateBounds();
   /// Whether every primitive's light map is below count.
   bool lightMapsFit(U32 count) const;
   /// Drops every list and the material list.
   void clear();
   /// Draws the primitives of one pass (translucent or opaque) as 16-bit triangle strips from
   /// client arrays: base textures on unit 0, light maps (the interior's, through the light-map
   /// manager) on unit 1, the two exchanged with swapUnits. Nothing without a material list.
   void render(bool alphaPass, bool useTextures, bool useLightMaps, bool swapUnits, S32 lightMapHandle,
               S32 instanceHandle) const;

   bool mFlagA = false;
   bool mFlagB = false;
   Box3F mBounds;
   MatrixF mTransform;
   Point3F mScale;
   Vector<Primitive> mPrimitives;
   Vector<U16> mIndices;
   Vector<Point3F> mVertices;
   Vector<Point3F> mNormals;
   Vector<Point2F> mDiffuseUVs;
   Vector<Point2F> mLightMapUVs;
   TSMaterialList* mMaterialList = nullptr;

private:
   void readMaterials(TSReadCursor& cursor);
   /// The failure's text, or null.
   const char* check() const;
};
