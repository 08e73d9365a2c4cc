// Precipitation drawing: the render image, the ambient sound it starts, and the two batched
// passes (drops, then splashes) from the vertex and index arrays every object shares.
#include "game/fx/precipitation.h"
#include "audio/audioDataBlock.h"
#include "dgl/dgl.h"
#include "game/fx/weatherCommon.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneGraph.h"
#include "terrain/sky.h"

namespace
{
/// Unit length; a zero vector stays zero.
Point3F normalizedSafe(const Point3F& v)
{
   const F32 length = v.len();
   // A NaN length fails the comparison too, so such a vector comes back undivided.
   return length > 0.0f ? v / length : v;
}

/// The camera's right and up axes (the first and third rows of the world-to-camera matrix),
/// unit length, scaled by size.
void cameraAxes(const SceneState* state, F32 size, Point3F& right, Point3F& up)
{
   Point3F row;
   // The rows of the rotation part are the camera's axes in world space, so no matrix inverse is
   // needed.
   state->getWorldToCamera().getRow(0, &row);
   right = normalizedSafe(row) * size;
   state->getWorldToCamera().getRow(2, &row);
   up = normalizedSafe(row) * size;
}
} // namespace

Vector<PrecipitationVertex>& Precipitation::vertexBatch()
{
   // Created on first use and kept for the whole run. The drop and splash passes share the
   // storage, so each must clear, fill and draw before the other begins.
   static Vector<PrecipitationVertex> vertices;
   return vertices;
}

Vector<U32>& Precipitation::indexBatch()
{
   static Vector<U32> indices;
   return indices;
}

bool Precipitation::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   // The object can be reached more than once in one traversal; this keeps it from submitting a
   // second image.
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   submitWeatherImage(this, state, traversalKey, mLastRenderState, mLastTraversalKey);
   // Sound start is retried from here, so an ambient sound that has ended, or that could not start
   // in onAdd, begins when the object is next drawn.
   if (!alxIsPlaying(mAmbientSound))
      startAmbientSound();
   return false;
}

void Precipitation::renderObject(SceneState* state, SceneRenderImage*)
{
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   RectI viewport;
   // Saved because the projection setup may change the viewport, which the matrix stack does not
   // cover.
   dglGetViewport(&viewport);
   state->setupObjectProjection(this);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();

   drawDrops(state);
   drawSplashes(state);

   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   // Each pop must act on the stack it was pushed on, so the mode is chosen before both, and
   // modelview is left current.
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   dglSetViewport(viewport);
}

void Precipitation::appendQuad(const Point3F& p, const Point3F& h, const Point3F& v, const F32 cell[4][2])
{
   Vector<PrecipitationVertex>& vertices = vertexBatch();
   Vector<U32>& indices = indexBatch();
   // Indices count from the vertices already present: the second quad starts at 4 and adds 4, 5,
   // 6, 6, 7, 4.
   const U32 n = vertices.size();
   const Point3F corners[4] = {p + h - v, p - h - v, p - h + v, p + h + v};
   // The texture corners (umin, vmax), (umax, vmax), (umax, vmin), (umin, vmin) of the cell.
   static const U32 CellCorner[4] = {3, 2, 1, 0};
   for (U32 i = 0; i < 4; i++)
      vertices.push_back({corners[i].x, corners[i].y, corners[i].z, cell[CellCorner[i]][0], cell[CellCorner[i]][1]});
   const U32 quad[6] = {n, n + 1, n + 2, n + 2, n + 3, n};
   for (const U32 index : quad)
      indices.push_back(index);
}

// The batch must not be empty, since the address of its first vertex is taken; both callers return
// early in that case. The arrays must also stay unchanged until glDrawElements has read them.
void Precipitation::drawBatch(U32 texture)
{
   const Vector<PrecipitationVertex>& vertices = vertexBatch();
   const Vector<U32>& indices = indexBatch();
   glEnable(GL_TEXTURE_2D);
   glBindTexture(GL_TEXTURE_2D, texture);
   glEnableClientState(GL_VERTEX_ARRAY);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glVertexPointer(3, GL_FLOAT, sizeof(PrecipitationVertex), &vertices[0].x);
   // Position and texture coordinates are interleaved, so both pointers use the vertex size as
   // stride and differ only in their start.
   glTexCoordPointer(2, GL_FLOAT, sizeof(PrecipitationVertex), &vertices[0].u);
   glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
   glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT, indices.address());
   glDisableClientState(GL_VERTEX_ARRAY);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glDisable(GL_TEXTURE_2D);
}

void Precipitation::drawDrops(SceneState* state)
{
   GameConnection* connection = GameConnection::getServerConnection();
   ShapeBase* viewer = connection ? connection->getViewObject() : nullptr;
   if (!viewer || !mData)
      return;
   vertexBatch().clear();
   indexBatch().clear();
   const Point3F camera = state->getCameraPosition();
   const Point3F cameraVelocity = viewer->getVelocity();
   const Point3F wind = windForDrops();
   const F32 size = mData->dropSize;

   Point3F billboardRight, billboardUp;
   cameraAxes(state, size, billboardRight, billboardUp);
   for (const PrecipitationDrop* drop = mDropHead; drop; drop = drop->next)
   {
      if (!drop->toRender || !isFinitePoint(drop->renderPosition))
         continue;
      const Point3F& p = drop->renderPosition;
      Point3F h = billboardRight;
      Point3F v = billboardUp;
      if (!mData->useTrueBillboards)
      {
         // t.len() is used below as the distance to the camera, so t is normalised only after
         // that.
         Point3F t = camera - p;
         Point3F f = wind / drop->mass;
         if (rotateWithCamVel && !cameraVelocity.isZero())
            f -= cameraVelocity * (0.3f / getMax(t.len(), 2.0f));
         f.z -= drop->velocity;
         f = normalizedSafe(f);
         t = normalizedSafe(t);
         // The width axis is perpendicular to both the fall and the line to the camera. A drop
         // moving straight along that line gives a zero vector, so its quad has no width.
         h = normalizedSafe(mCross(-f, t));
         // The long axis averages the upright axis facing the camera with the reverse of the
         // motion, so the quad leans along the path of the drop.
         v = normalizedSafe(mCross(t, h) * 0.5f - f * 0.5f);
         h *= size;
         v *= size;
      }
      appendQuad(p, h, v, mDropCells[drop->texCell]);
   }
   // Returns before any blend or depth state has been changed, so nothing needs restoring.
   if (indexBatch().empty())
      return;
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   // Drops are still tested against the depth buffer but do not write to it, so a transparent quad
   // cannot cut out what is drawn behind it later.
   glDepthMask(GL_FALSE);
   drawBatch(mDropHandle.getGLName());
   glDepthMask(GL_TRUE);
   glDisable(GL_BLEND);
}

void Precipitation::drawSplashes(SceneState* state)
{
   if (!mData || !mSplashHead)
      return;
   vertexBatch().clear();
   indexBatch().clear();
   Point3F right, up;
   cameraAxes(state, mData->splashSize, right, up);
   // Walks the splash list and draws at the hit position, because the drop itself has been set
   // back and hidden.
   for (const PrecipitationDrop* drop = mSplashHead; drop; drop = drop->nextSplash)
      if (isFinitePoint(drop->hitPosition))
         appendQuad(drop->hitPosition, right, up, mSplashCells[getMin(drop->splashFrame, 3u)]);
   if (indexBatch().empty())
      return;
   // The splashes blend as the drops do, whatever blend the pass left.
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glDepthMask(GL_FALSE);
   drawBatch(mSplashHandle.getGLName());
   glDisable(GL_BLEND);
   glDepthMask(GL_TRUE);
}
