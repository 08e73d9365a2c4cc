// TSDecalMesh: a texture laid over another mesh of the same object. It has no vertices of its
// own, only primitives over the target mesh's vertices, and per decal frame a run of
// primitives and the two planes that map a target vertex to texture coordinates. Its
// primitives and indices are kept in the mesh fields of the same names; the target is the
// object's mesh at the same detail, tied by the instance.
//
// Stored form (file version v): below 20 a guard and 15 words passed over; the primitives
// (first index and count in the 16-bit part, the material word in the 32-bit part); the
// indices; below 20 three words passed over and a guard; the frame count and the start
// primitive of each frame; from 19 the S planes, then the T planes; the material and a guard.
#pragma once

#include "math/mPoint.h"
#include "ts/tsMesh.h"

class TSDecalMesh : public TSMesh
{
   typedef TSMesh Parent;

public:
   Type getMeshType() const override { return DecalMeshType; }
   /// A decal draws over its target and answers no query of its own.
   S32 getNumPolys() const override { return 0; }
   void assemble(TSMeshAssembly& in) override;
   void writeAssembly(TSShapeAlloc& out) const override;
   /// Draws the primitives of decal frame matFrame over the target's frame, with texture
   /// coordinates from the frame's planes (nothing without a target, planes or indices).
   void render(S32 frame, S32 matFrame, TSMaterialList* materials) override;
   /// Nothing: a decal casts no shadow of its own.
   void renderShadow(S32, const MatrixF&, S32, U32*, TSMaterialList*) override {}

   /// The GL and render state around the decals of a detail, and back.
   static void setupDecals();
   static void resetDecals();

   TSMesh* mTargetMesh = nullptr;
   TSFixedArray<S32> mStartPrimitive; ///< per decal frame
   TSFixedArray<Point4F> mTexGenS;     ///< per decal frame
   TSFixedArray<Point4F> mTexGenT;     ///< per decal frame
   S32 mMaterialIndex = 0;
};
