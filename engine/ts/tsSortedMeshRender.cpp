// Drawing a sorted mesh: its clusters walked from the frame's start cluster, the next one
// chosen by the side of the cluster's plane the camera is on, so that translucent geometry
// draws back to front.
#include "ts/tsSortedMesh.h"

#include "dgl/dgl.h"
#include "platform/glApi.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMeshRender.h"

void TSSortedMesh::render(S32 frame, S32 matFrame, TSMaterialList* materials)
{
   // All the checks that can refuse the draw come before the first GL call, so an early return
   // leaves the matrix stack and arrays alone.
   if (mClusters.empty() || frame < 0 || U32(frame) >= mStartCluster.size() || U32(frame) >= mFirstVerts.size() ||
       U32(frame) >= mNumVerts.size())
      return;
   const S32 firstVert = mFirstVerts[U32(frame)];
   const S32 vertCount = mNumVerts[U32(frame)];
   // The 64-bit sum cannot wrap around and slip under the size test. Normals must cover the
   // vertices because both arrays are read from the same offset.
   if (firstVert < 0 || vertCount < 1 || U64(firstVert) + U64(vertCount) > mVerts.size() ||
       mNorms.size() < mVerts.size())
      return;
   // Material frame 0 defers to the vertex frame: matFrame 0 with frame 3 uses block 3, while
   // matFrame 2 uses block 2.
   const S32 tvertBlock = matFrame ? matFrame : frame;
   const S32 firstTVert =
      tvertBlock >= 0 && U32(tvertBlock) < mFirstTVerts.size() ? mFirstTVerts[U32(tvertBlock)] : -1;
   const Point2F* tverts =
      firstTVert >= 0 && U64(firstTVert) + U64(vertCount) <= mTVerts.size() ? mTVerts.address() + firstTVert : nullptr;

   const bool billboard = getFlag(Billboard);
   if (billboard)
   {
      glPushMatrix();
      setupBillboard();
   }
   MatrixF modelview;
   // Read after the billboard setup, because the camera must be found in the space the vertices
   // are drawn in. The inverse's position is the camera in mesh space, where the cluster planes
   // lie.
   dglGetModelview(&modelview);
   modelview.inverse();
   const Point3F camera = modelview.getPosition();

   TSMeshRender::State& s = TSMeshRender::state();
   // The pointers start at the frame's first vertex, so the indices count from there and the lock
   // below covers 0 to vertCount.
   glVertexPointer(3, GL_FLOAT, 0, mVerts.address() + firstVert);
   glNormalPointer(GL_FLOAT, 0, mNorms.address() + firstVert);
   TSMeshRender::activeUnit(s.baseUnit);
   glTexCoordPointer(2, GL_FLOAT, 0, tverts);
   if ((s.detailMethod == TSMeshRender::DetailMapOneUnit || s.detailMethod == TSMeshRender::DetailMapTwoUnits) &&
       TSMeshRender::multitextureUsable())
   {
      TSMeshRender::activeUnit(s.detailUnit);
      glTexCoordPointer(2, GL_FLOAT, 0, tverts);
   }
   if (s.environmentMethod == TSMeshRender::EnvironmentMapThreeUnits && TSMeshRender::combineUsable())
   {
      // As on a plain mesh, the reflectance map and the environment chain's base texture take
      // the base texture's coordinates on their units.
      for (const S32 unit : {s.environmentUnit, s.environmentUnit + 2})
      {
         TSMeshRender::activeUnit(unit);
         glEnableClientState(GL_TEXTURE_COORD_ARRAY);
         glTexCoordPointer(2, GL_FLOAT, 0, tverts);
      }
   }
   if (s.lightMapMethod == TSMeshRender::LightMapOneUnit && TSMeshRender::multitextureUsable())
   {
      TSMeshRender::activeUnit(s.lightMapUnit);
      // Light map coordinates use the same offset as the base ones, and the base coordinates stand
      // in when the array is too short.
      const bool has = firstTVert >= 0 && U64(firstTVert) + U64(vertCount) <= mLightMapTVerts.size();
      glTexCoordPointer(2, GL_FLOAT, 0, has ? mLightMapTVerts.address() + firstTVert : tverts);
   }
   TSMeshRender::activeUnit(s.baseUnit);
   const bool lock = TSMeshRender::lockArraysUsable();
   if (lock)
      glLockArraysEXT(0, vertCount);
   if (mAlwaysWriteDepth)
      glDepthMask(GL_TRUE);

   // Each cluster at most once: the walk is bounded by the cluster count.
   S32 c = mStartCluster[U32(frame)];
   for (U32 steps = 0; c >= 0 && U32(c) < mClusters.size() && steps < mClusters.size(); steps++)
   {
      const Cluster& cluster = mClusters[U32(c)];
      for (S32 p = cluster.startPrimitive; p < cluster.endPrimitive && p >= 0 && U32(p) < mPrimitives.size(); p++)
      {
         const Primitive& prim = mPrimitives[U32(p)];
         // Primitives that differ only in the top three bits of the word share a selected
         // material, so a run of them needs no new selection.
         if ((prim.matIndex & 0x1FFFFFFF) != (s.materialWord & 0x1FFFFFFF))
         {
            TSMeshRender::selectMaterial(prim.matIndex, materials);
            // Repeated in case the selection switched depth writes off.
            if (mAlwaysWriteDepth)
               glDepthMask(GL_TRUE);
         }
         const GLenum mode = (prim.matIndex & Primitive::TypeMask) == Primitive::Triangles ? GL_TRIANGLES
                                                                                          : GL_TRIANGLE_STRIP;
         glDrawElements(mode, prim.numElements, GL_UNSIGNED_SHORT, mIndices.address() + prim.start);
      }
      // With normal (0, 0, 1) and k = 2, a camera at z = 5 gives 2 < 5 and goes on to the front
      // cluster; one at z = 1 goes to the back cluster.
      const bool inFront = cluster.k < mDot(cluster.normal, camera);
      c = cluster.frontCluster != cluster.backCluster && inFront ? cluster.frontCluster : cluster.backCluster;
   }
   if (lock)
      glUnlockArraysEXT();
   // Undoes the forced depth writes when the last material was translucent.
   if ((s.materialFlags & TSMaterialList::Translucent) && mAlwaysWriteDepth)
      glDepthMask(GL_FALSE);
   if (billboard)
      glPopMatrix();
}
