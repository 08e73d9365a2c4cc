// TSShapeRenderScope: the per-draw set-up and clean-up around one detail of an instance, for
// drawing, collision queries, part bounds and shadow rasterising alike. While it lives, the
// instance's node transforms are the pose that skinned meshes and the object records use, the
// render state carries the instance's alpha, render scale and override texture, and the merge
// vertices of the drawn objects are blended by the intra-detail value (put back at the end).
//
// The object records push their node transform on the GL matrix stack only when it differs
// from the one already there; pushNodeTransform and popNodeTransform keep that one remembered.
// Main thread only; one scope at a time.
#pragma once

#include "core/vector.h"
#include "math/mMatrix.h"
#include "platform/glApi.h"
#include "ts/tsMeshRender.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsSkinMesh.h"

class TSShapeInstance;

struct TSShapeRenderScope
{
   /// The set-up for the detail with the intra-detail value (the merge blend factor).
   TSShapeRenderScope(TSShapeInstance& instance, S32 detail, F32 intraDetail, const Point3F* objectScale);
   /// The clean-up: merges restored, override reference and node transforms released.
   ~TSShapeRenderScope();
   TSShapeRenderScope(const TSShapeRenderScope&) = delete;
   TSShapeRenderScope& operator=(const TSShapeRenderScope&) = delete;

   /// The objects of the detail's sub-shape that the base pass draws (the draw-solid-only and
   /// draw-translucent-only switches decide); an empty range for a billboard.
   static void drawnRange(const TSShapeInstance& instance, S32 subShape, S32* start, S32* end);

   /// Makes transform (null: none) the one on the GL matrix stack.
   static void pushNodeTransform(const MatrixF* transform);
   /// Pops a node transform left on the stack.
   static void popNodeTransform();

   /// The separate passes the chosen methods ask for (detail map, environment map, light map),
   /// each drawing every object through eachObject(slot) between its set-up and reset.
   template <class Each> static void separatePasses(Each eachObject);
   /// The fog pass (the separate fog method): lighting off, the fog colour blended over every
   /// object's fog slot, then back.
   template <class Each> static void fogPass(Each eachObject);

   /// The object scale of the draw in progress (null for none).
   static const Point3F* getObjectScale() { return smObjectScale; }
   /// The drawn instance's transform of a node (null for -1 or outside the pose).
   static const MatrixF* nodeTransform(S32 node)
   {
      return node >= 0 && U32(node) < smNodeCount ? smNodeTransforms + node : nullptr;
   }

private:
   TSShapeInstance& mInstance;
   TSSkinMesh::NodeTransforms mPose;
   S32 mObjectDetail = -1;
   S32 mStart = 0;
   S32 mEnd = 0;
   const MatrixF* mSavedNodeTransforms;
   U32 mSavedNodeCount;

   static const MatrixF* smOnStack;
   static const MatrixF* smNodeTransforms;
   static U32 smNodeCount;
   static const Point3F* smObjectScale;
};

template <class Each> void TSShapeRenderScope::separatePasses(Each eachObject)
{
   typedef TSShapeInstance::MeshObjectInstance Object;
   const TSMeshRender::State& s = TSMeshRender::state();
   const auto pass = [&](void (*setup)(), void (Object::*draw)(S32, TSMaterialList*), void (*reset)()) {
      setup();
      eachObject(draw);
      popNodeTransform();
      reset();
   };
   if (s.detailMethod == TSMeshRender::DetailMapTwoPass)
      pass(TSMeshRender::setupDetailMapPass, &Object::renderDetailMap, TSMeshRender::resetDetailMapPass);
   if (s.environmentMethod == TSMeshRender::EnvironmentMapTwoPass)
      pass(TSMeshRender::setupEnvironmentMapPass, &Object::renderEnvironmentMap,
           TSMeshRender::resetEnvironmentMapPass);
   if (s.lightMapMethod == TSMeshRender::LightMapTwoPass)
      pass(TSMeshRender::setupLightMapPass, &Object::renderLightMap, TSMeshRender::resetLightMapPass);
}

template <class Each> void TSShapeRenderScope::fogPass(Each eachObject)
{
   const bool lighting = glIsEnabled(GL_LIGHTING) != 0;
   glDisable(GL_LIGHTING);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glEnableClientState(GL_VERTEX_ARRAY);
   const ColorF& fog = TSShapeInstance::getFogColor();
   glColor4f(fog.red, fog.green, fog.blue, fog.alpha);
   eachObject(&TSShapeInstance::MeshObjectInstance::renderFog);
   popNodeTransform();
   glDisable(GL_BLEND);
   glDisable(GL_TEXTURE_2D);
   glBlendFunc(GL_ONE, GL_ZERO);
   glDisableClientState(GL_VERTEX_ARRAY);
   if (lighting)
      glEnable(GL_LIGHTING);
}
