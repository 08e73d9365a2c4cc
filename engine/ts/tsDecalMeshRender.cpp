// Drawing a decal mesh over its target: texture coordinates generated from the decal frame's
// planes into frame scratch, the target's vertices and normals, and the decal's primitives.
// The set-up around a detail's decals offsets them toward the viewer and keeps them out of
// the fog unit.
#include "ts/tsDecalMesh.h"

#include "core/frameAllocator.h"
#include "platform/glApi.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMeshRender.h"

namespace
{
/// What the decal set-up changed and its reset puts back.
struct SavedDecalState
{
   F32 fade = 1.0f;
   S32 fogMethod = TSMeshRender::NoFog;
   F32 lastAlpha = -1.0f;
};
SavedDecalState sSaved;
} // namespace

void TSDecalMesh::render(S32 frame, S32 decalFrame, TSMaterialList* materials)
{
   if (!mTargetMesh || mIndices.empty() || decalFrame < 0 || U32(decalFrame) >= mTexGenS.size() ||
       U32(decalFrame) >= mTexGenT.size() || U32(decalFrame) >= mStartPrimitive.size())
      return;
   const S32 vertsPerFrame = mTargetMesh->mVertsPerFrame;
   const Point3F* verts = nullptr;
   const Point3F* norms = nullptr;
   if (vertsPerFrame < 1 || !mTargetMesh->getDrawArrays(frame, &verts, &norms))
      return;
   const bool billboard = mTargetMesh->getFlag(Billboard);
   if (billboard)
   {
      glPushMatrix();
      mTargetMesh->setupBillboard();
   }
   FrameAllocatorMarker marker;
   Point2F* tverts = static_cast<Point2F*>(marker.alloc(U32(vertsPerFrame) * sizeof(Point2F)));
   if (!tverts)
   {
      if (billboard)
         glPopMatrix();
      return;
   }
   const Point4F& s = mTexGenS[U32(decalFrame)];
   const Point4F& t = mTexGenT[U32(decalFrame)];
   for (U16 n : mIndices)
   {
      if (n >= vertsPerFrame)
         continue;
      const Point3F& p = verts[n];
      tverts[n].set(s.x * p.x + s.y * p.y + s.z * p.z + s.w, t.x * p.x + t.y * p.y + t.z * p.z + t.w);
   }
   glVertexPointer(3, GL_FLOAT, 0, verts);
   glNormalPointer(GL_FLOAT, 0, norms);
   glTexCoordPointer(2, GL_FLOAT, 0, tverts);
   if (U32(mMaterialIndex) != TSMeshRender::state().materialWord)
      TSMeshRender::selectMaterial(U32(mMaterialIndex), materials);
   const S32 first = mStartPrimitive[U32(decalFrame)];
   const S32 end = U32(decalFrame + 1) < mStartPrimitive.size() ? mStartPrimitive[U32(decalFrame + 1)]
                                                                : S32(mPrimitives.size());
   for (S32 i = first; i < end && i >= 0 && U32(i) < mPrimitives.size(); i++)
   {
      const Primitive& p = mPrimitives[U32(i)];
      if (U64(p.start) + p.numElements > mIndices.size())
         continue;
      const GLenum mode = (p.matIndex & Primitive::TypeMask) == Primitive::Triangles ? GL_TRIANGLES : GL_TRIANGLE_STRIP;
      glDrawElements(mode, p.numElements, GL_UNSIGNED_SHORT, mIndices.address() + p.start);
   }
   if (billboard)
      glPopMatrix();
}

void TSDecalMesh::setupDecals()
{
   TSMeshRender::State& s = TSMeshRender::state();
   // The fade moves into the render state's factor, so that it dims the decal without making
   // every decal material count as translucent.
   sSaved.fade = TSMeshRender::getFade();
   TSMeshRender::setFade(1.0f);
   s.fadeFactor = sSaved.fade;
   s.materialFlags = TSMaterialList::S_Wrap | TSMaterialList::T_Wrap;
   s.materialWord = Primitive::NoMaterial;
   s.environmentMethod = TSMeshRender::NoEnvironmentMap;
   s.detailMethod = TSMeshRender::NoDetailMap;
   s.lightMapMethod = TSMeshRender::NoLightMap;
   s.baseUnit = 0;

   glEnable(GL_CULL_FACE);
   glFrontFace(GL_CW);
   glEnableClientState(GL_VERTEX_ARRAY);
   glEnableClientState(GL_NORMAL_ARRAY);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glEnable(GL_POLYGON_OFFSET_FILL);
   glPolygonOffset(-2.0f, -2.0f);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glDisable(GL_BLEND);
   glDepthMask(GL_TRUE);
   glDisable(GL_TEXTURE_2D);

   // Decals never take a fog unit: they fade by the fog factor as translucent surfaces do.
   sSaved.fogMethod = s.fogMethod;
   s.fogMethod = TSMeshRender::FogTwoPass;
   if (sSaved.fogMethod != TSMeshRender::NoFog)
      sSaved.lastAlpha = s.lastAlpha;
}

void TSDecalMesh::resetDecals()
{
   TSMeshRender::State& s = TSMeshRender::state();
   glDisableClientState(GL_VERTEX_ARRAY);
   glDisableClientState(GL_NORMAL_ARRAY);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glDisable(GL_POLYGON_OFFSET_FILL);
   glDisable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
   glBlendFunc(GL_ONE, GL_ZERO);
   glDepthMask(GL_TRUE);
   glDisable(GL_CULL_FACE);
   glFrontFace(GL_CCW);
   TSMeshRender::setFade(sSaved.fade);
   s.fadeFactor = 1.0f;
   s.fogMethod = sSaved.fogMethod;
   if (sSaved.fogMethod != TSMeshRender::NoFog)
      s.lastAlpha = sSaved.lastAlpha;
}
