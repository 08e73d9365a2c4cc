// The mirror as a transform portal: the reflection, the render request and portal, the frustum
// through its surfaces, and the stencil work around the reflected view.
#include "interior/mirrorSubObject.h"

#include "console/console.h"
#include "dgl/dgl.h"
#include "dgl/gTexManager.h"
#include "dgl/materialList.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "math/mathKernels.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sgUtil.h"

namespace
{
/// The polygons of the mirror last asked for a frustum, one per surface.
Vector<Winding> sPortalPolygons;
/// The traversal in which the stencil buffer was last cleared.
U32 sStencilClearKey = 0;
// Lets the first clear happen even if the traversal key then equals the initial 0 of the stored
// key.
bool sStencilClearedOnce = false;
bool sNoStencilReported = false;

/// Whether a GL context with a stencil buffer draws; reported once when it has none.
bool haveStencil()
{
   // Leaves before the GL query and without the report, so the message is kept for a context that
   // was really asked.
   if (!TextureManager::uploadsAllowed())
      return false;
   GLint bits = 0;
   glGetIntegerv(GL_STENCIL_BITS, &bits);
   if (bits > 0)
      return true;
   if (!sNoStencilReported)
      Con::printf("MirrorSubObject: the GL context has no stencil buffer; mirrors show no reflection");
   sNoStencilReported = true;
   return false;
}

void setObjectPlanes(const Interior::TexGenPlanes& planes)
{
   // With object-linear generation a coordinate is x * a + y * b + z * c + d of the untransformed
   // vertex, so the instance's transform and scale don't shift the texture. The planes go to
   // whichever texture unit is active.
   const GLfloat s[4] = {planes.planeX.x, planes.planeX.y, planes.planeX.z, planes.planeX.d};
   const GLfloat t[4] = {planes.planeY.x, planes.planeY.y, planes.planeY.z, planes.planeY.d};
   glTexGenfv(GL_S, GL_OBJECT_PLANE, s);
   glTexGenfv(GL_T, GL_OBJECT_PLANE, t);
}

void drawSurface(const Interior& itr, U32 surface)
{
   const Interior::Surface& s = itr.mSurfaces[surface];
   // The indices refer to the interior's point array, so the caller must have set it as the vertex
   // array before.
   glDrawElements(GL_TRIANGLE_STRIP, GLsizei(s.windingCount), GL_UNSIGNED_INT, &itr.mWindings[s.windingStart]);
}
} // namespace

PlaneF MirrorSubObject::getMirrorPlane() const
{
   const Interior* itr = mInstance && mDetailLevel < mInstance->getNumDetailLevels()
                            ? mInstance->getDetailInterior(mDetailLevel)
                            : nullptr;
   // Without an instance, a matching detail level or a surface, the horizontal plane z = 0 stands
   // in, so callers always get a usable normal.
   if (!itr || mSurfaceStart >= itr->getNumSurfaces())
      return PlaneF(0, 0, 1, 0);
   return itr->getFlippedPlane(itr->mSurfaces[mSurfaceStart].planeIndex);
}

void MirrorSubObject::getPortalPlane(U32, PlaneF* plane)
{
   mTransformPlane(getInstanceTransform(), getInstanceScale(), getMirrorPlane(), *plane);
}

void MirrorSubObject::computeReflection()
{
   PlaneF plane;
   getPortalPlane(0, &plane);
   // The instance scale can leave the plane's normal at another length than 1, and the formula
   // below holds only for a unit normal. Dividing d by the same length keeps the plane where it
   // is; a zero normal falls back to z = 0.
   const F32 length = plane.len();
   const Point3F n = length > 0.0f ? Point3F(plane.x, plane.y, plane.z) / length : Point3F(0, 0, 1);
   const F32 d = length > 0.0f ? plane.d / length : 0.0f;
   MatrixF& r = mReflectionMatrix;
   // Builds I - 2nn^T with the translation -2dn in the fourth column. For the plane z = 5, n = (0,
   // 0, 1) and d = -5 give z' = -z + 10, so a point at height 7 lands at 3.
   for (U32 i = 0; i < 3; i++)
   {
      for (U32 j = 0; j < 3; j++)
         r[i * 4 + j] = (i == j ? 1.0f : 0.0f) - 2.0f * n[i] * n[j];
      r[i * 4 + 3] = -2.0f * d * n[i];
   }
   r[12] = r[13] = r[14] = 0.0f;
   r[15] = 1.0f;
   mReflectionValid = true;
}

S32 MirrorSubObject::portalZone() const
{
   // Local zone 1 is the instance's first scene zone: first zone 20 and local zone 3 give 22.
   // Local zone 0, or a first zone of -1, takes the zone of the instance's first reference
   // instead.
   if (mInstance->getFirstZone() != -1 && mZone != 0)
      return mInstance->getFirstZone() + S32(mZone) - 1;
   return mInstance->getZoneOfRef(0);
}

SubObjectRenderImage* MirrorSubObject::getRenderImage(SceneState* state, const Point3F& camera)
{
   if (!mInstance)
      return nullptr;
   if (!mReflectionValid)
      computeReflection();
   const PlaneF plane = getMirrorPlane();
   // A camera on the plane or behind it gets no portal. The stencil is asked about last, so its
   // message appears only once a mirror is faced.
   if (plane.whichSide(camera) != PlaneF::Front || !haveStencil())
      return nullptr;
   const S32 zone = portalZone();
   // Must come before the cast to U32 below, which would turn a negative zone into a huge index.
   if (zone < 0)
      return nullptr;

   SubObjectRenderImage* image = new SubObjectRenderImage;
   image->obj = this;
   image->sortType = SceneRenderImage::SortNormal;
   // The traversal behind the mirror starts just in front of its centre, in world space.
   Point3F start = mCentroid + plane.getNormal() * 0.01f;
   // Scale goes before the transform, as in the modelview; the other way round the instance's
   // position would be scaled too.
   start.convolve(getInstanceScale());
   getInstanceTransform().mulP(start);
   // Kept for computeNewFrustum, which gets no scene state of its own. A later request overwrites
   // it.
   mPortalModelview = state->getWorldToCamera();
   state->insertTransformPortal(this, 0, U32(zone), start, true);
   return image;
}

void MirrorSubObject::transformModelview(U32, const MatrixF& oldMV, MatrixF* newMV)
{
   if (!mReflectionValid)
      computeReflection();
   // The reflection is the right-hand factor: world points are mirrored first and then seen
   // through the old view. The product has the opposite handedness, which turns the apparent
   // winding of polygons.
   newMV->mul(oldMV, mReflectionMatrix);
}

void MirrorSubObject::transformPosition(U32, Point3F& point)
{
   if (!mReflectionValid)
      computeReflection();
   mReflectionMatrix.mulP(point);
}

bool MirrorSubObject::computeNewFrustum(U32, const F64* oldFrustum, F64 nearPlane, F64 farPlane, const RectI& oldViewport,
                                        F64* newFrustum, RectI& newViewport, bool flippedMatrix)
{
   const Interior& itr = *mInstance->getDetailInterior(mDetailLevel);
   // The list is shared by all mirrors and refilled on each call, so its contents hold only until
   // the next one.
   sPortalPolygons.setSize(mSurfaceCount);
   for (U32 i = 0; i < mSurfaceCount; i++)
   {
      U32 points[Interior::MaxSurfaceWindings];
      Winding& polygon = sPortalPolygons[i];
      polygon.numPoints = itr.collectFanPoints(mSurfaceStart + i, points);
      for (U32 k = 0; k < polygon.numPoints; k++)
         polygon.points[k] = itr.mPoints[points[k]].point;
   }
   // The view the portal was queued in, which the traversal has not loaded into GL.
   MatrixF modelview = mPortalModelview;
   // Object-space points are scaled, then placed in the world, then viewed, matching
   // pushInstanceModelview.
   modelview.mul(getInstanceTransform());
   modelview.scale(getInstanceScale());
   // A zone's frustum holds its four sides; the portal routine takes the distances after them.
   const F64 frustum[6] = {oldFrustum[0], oldFrustum[1], oldFrustum[2], oldFrustum[3], nearPlane, farPlane};
   return SGUtil::computeNewFrustum(frustum, oldViewport, sPortalPolygons.address(), mSurfaceCount, modelview,
                                    flippedMatrix, newFrustum, newViewport);
}

void MirrorSubObject::pushInstanceModelview(const SceneState* state) const
{
   // Leaves a matrix pushed and modelview mode current; each caller has to pop it when its drawing
   // is done.
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   dglLoadMatrix(state->getWorldToCamera());
   dglMultMatrix(getInstanceTransform());
   const Point3F scale = getInstanceScale();
   glScalef(scale.x, scale.y, scale.z);
}

void MirrorSubObject::openPortal(U32, SceneState*, SceneState* parentState)
{
   const Interior& itr = *mInstance->getDetailInterior(mDetailLevel);
   // The mirror's own surfaces belong to the view that looks at it, so the parent's projection and
   // camera are used, not the reflected ones.
   parentState->setupZoneProjection(U32(portalZone()));
   pushInstanceModelview(parentState);

   // The first mirror opened in a traversal clears the stencil buffer.
   glClearStencil(0);
   // glClear obeys the stencil mask, so all bits must be writable before the clear below.
   glStencilMask(~0u);
   glEnable(GL_STENCIL_TEST);
   if (!sStencilClearedOnce || sStencilClearKey != SceneGraph::getTraversalKey())
   {
      glClear(GL_STENCIL_BUFFER_BIT);
      sStencilClearKey = SceneGraph::getTraversalKey();
      sStencilClearedOnce = true;
   }

   // The area is filled untextured.
   dglSetCanonicalState();
   const ColorF fog = gClientSceneGraph ? gClientSceneGraph->getFogColor() : ColorF(0, 0, 0, 1);
   glColor3f(fog.red, fog.green, fog.blue);
   glEnableClientState(GL_VERTEX_ARRAY);
   glVertexPointer(3, GL_FLOAT, sizeof(Interior::PointRecord), &itr.mPoints[0].point);

   // The mirror's area takes stencil 1 and the fog colour ...
   glStencilFunc(GL_ALWAYS, 1, ~0u);
   // Only pixels that pass the depth test are marked; where something nearer hides the mirror, the
   // stencil keeps its value and no reflection appears.
   glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
   for (U32 i = 0; i < mSurfaceCount; i++)
      drawSurface(itr, mSurfaceStart + i);

   // ... and the far depth, so that the reflected world draws over the wall behind it.
   glDepthRange(1, 1);
   // The first pass left the mirror's own depth here, against which the far value would fail an
   // ordinary test. Colour writes are off so that the fog fill survives.
   glDepthFunc(GL_ALWAYS);
   glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
   glStencilFunc(GL_EQUAL, 1, ~0u);
   glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
   for (U32 i = 0; i < mSurfaceCount; i++)
      drawSurface(itr, mSurfaceStart + i);

   // Depth and colour writing return to normal for the reflected view, while the stencil test
   // stays enabled with EQUAL 1 and KEEP to confine that view until closePortal.
   glDepthFunc(GL_LEQUAL);
   glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
   glDepthRange(0, 1);
   glDisableClientState(GL_VERTEX_ARRAY);
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   dglSetCanonicalState();
}

void MirrorSubObject::closePortal(U32, SceneState*, SceneState* parentState)
{
   const Interior& itr = *mInstance->getDetailInterior(mDetailLevel);
   parentState->setupZoneProjection(U32(portalZone()));
   pushInstanceModelview(parentState);
   glEnableClientState(GL_VERTEX_ARRAY);
   glVertexPointer(3, GL_FLOAT, sizeof(Interior::PointRecord), &itr.mPoints[0].point);

   // The mirror's area is drawn once more and cleared from the stencil while it is.
   glStencilFunc(GL_EQUAL, 1, ~0u);
   // Zeroing on the first drawn fragment also means that a pixel covered by two of the mirror's
   // surfaces is blended once: the second finds 0 and fails EQUAL 1.
   glStencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

   const bool twoUnits = gGLCaps.multitexture && !gGLCaps.disableARBMultitexture;
   // Unit 0 carries the base texture and unit 1 the light map, multiplied together. With a single
   // unit the mirror is drawn without its light map.
   for (U32 unit = 0; unit < (twoUnits ? 2u : 1u); unit++)
   {
      glActiveTextureARB(unit ? GL_TEXTURE1_ARB : GL_TEXTURE0_ARB);
      glEnable(GL_TEXTURE_2D);
      glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
      glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
      glEnable(GL_TEXTURE_GEN_S);
      glEnable(GL_TEXTURE_GEN_T);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   }

   const Interior::Surface& first = itr.mSurfaces[mSurfaceStart];
   glActiveTextureARB(GL_TEXTURE0_ARB);
   MaterialList* materials = mInstance->getMaterialMap(mDetailLevel);
   // No material list, or an index past its end, binds texture 0 instead of reading outside the
   // list.
   glBindTexture(GL_TEXTURE_2D, materials && first.textureIndex < materials->size()
                                   ? materials->getMaterial(first.textureIndex).getGLName()
                                   : 0);
   setObjectPlanes(itr.mTexGens[first.texGenIndex]);
   if (twoUnits)
   {
      glActiveTextureARB(GL_TEXTURE1_ARB);
      glBindTexture(GL_TEXTURE_2D, gInteriorLMManager
                                      .lightMapTexture(itr.mLightMapHandle, mInstance->getLightMapHandle(),
                                                       itr.mNormalLMapIndices[mSurfaceStart])
                                      .getGLName());
   }

   // The alpha weighs surface against reflection: with opaque texels, 0.25 shows a quarter of the
   // surface and three quarters of what lies behind it.
   glColor4f(1, 1, 1, mAlphaLevel);
   for (U32 i = 0; i < mSurfaceCount; i++)
   {
      // Unit 1 is still active here, so these planes move the light map only; the base texture
      // keeps the first surface's planes throughout the run.
      if (twoUnits)
         setObjectPlanes(itr.mLightMapTexGens[mSurfaceStart + i]);
      drawSurface(itr, mSurfaceStart + i);
   }

   glDisableClientState(GL_VERTEX_ARRAY);
   // Texture generation and texturing are per-unit state, so each unit used is switched off
   // separately, and unit 0 is made active again afterwards.
   for (U32 unit = 0; unit < (twoUnits ? 2u : 1u); unit++)
   {
      glActiveTextureARB(unit ? GL_TEXTURE1_ARB : GL_TEXTURE0_ARB);
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      glDisable(GL_TEXTURE_2D);
   }
   glActiveTextureARB(GL_TEXTURE0_ARB);
   glDisable(GL_BLEND);
   glDepthFunc(GL_LEQUAL);
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   // Ends the confinement begun in openPortal; left on, later drawing would still be limited by
   // the stencil.
   glDisable(GL_STENCIL_TEST);
   dglSetCanonicalState();
}
