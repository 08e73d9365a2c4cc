// qfDecalProjector: the server's projection ray, the ghost update with the hit, the client's
// decal and the editor's line.
#include "lightingSystem/qfDecalProjector.h"

#include "console/consoleFunctions.h"
#include "core/bitStream.h"
#include "dgl/dgl.h"
#include "game/fx/fxWire.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"
#include "sim/container.h"
#include "sim/fxDecalManager.h"
#include "sim/missionEditor.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include <cmath>

IMPLEMENT_CO_NETOBJECT(qfDecalProjector);

namespace
{
const char* const InvalidUpdate = "Invalid packet qfDecalProjector::unpackUpdate()";

bool isFinitePoint3(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

qfDecalProjector::qfDecalProjector()
{
   mTypeMask |= StaticObjectType | StaticTSObjectType | StaticRenderedObjectType;
   mNetFlags |= Ghostable | ScopeAlways;
   mObjectBox.set(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f));
}

bool qfDecalProjector::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // World box and render transform are brought up to date before the object enters the scene;
   // onRemove leaves the scene first, in the reverse order.
   resetWorldBox();
   setRenderTransform(mObjectToWorld);
   addToScene();
   return true;
}

void qfDecalProjector::onRemove()
{
   removeFromScene();
   Parent::onRemove();
}

bool qfDecalProjector::onNewDataBlock(GameBaseData* dataBlock)
{
   DecalData* data = dynamic_cast<DecalData*>(dataBlock);
   // A datablock of another type is refused before the parent sees it, and mDecalData changes only
   // once the parent has accepted the new one.
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   mDecalData = data;
   scriptOnNewDataBlock();
   return true;
}

void qfDecalProjector::setTransform(const MatrixF& transform)
{
   Parent::setTransform(transform);
   // Clients come through here too, from unpackUpdate, and must not cast: their hit arrives with
   // the update. A transform set before the object is added casts nothing either; packUpdate makes
   // up for it with the pending projection.
   if (isServerObject() && isProperlyAdded())
      project();
}

void qfDecalProjector::afterInspectorApply()
{
   Parent::afterInspectorApply();
   if (isServerObject())
      project();
}

void qfDecalProjector::project()
{
   const Point3F position = getPosition();
   if (mHasProjected && position == mLastProjectionPosition)
      return;
   // Kept because mProjected is cleared before the ray: the test at the end needs both results,
   // and a miss that follows a miss sends nothing.
   const bool wasProjected = mProjected;
   mProjected = false;
   mHitPoint.set(0.0f, 0.0f, 0.0f);
   mHitNormal.set(0.0f, 0.0f, 0.0f);
   Point3F axis;
   // Column 2 is the local Z axis: from (0, 0, 50) with the axis pointing straight down, the ray
   // ends at (0, 0, -50).
   getTransform().getColumn(2, &axis);
   RayInfo hit;
   if (gServerContainer.castRay(position, position + axis * F32(ReachRay), ProjectionTypes, &hit))
   {
      mHasProjected = true;
      mLastProjectionPosition = position;
      mHitPoint = hit.point;
      mHitNormal = hit.normal;
      mProjected = true;
   }
   // Clients hear of a new hit, and of a hit that is gone.
   if (mProjected || wasProjected)
      setMaskBits(0xFFFFFFFF);
}

U32 qfDecalProjector::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   // The first update packed for any client casts the ray before the hit is written, so that
   // packet already carries the result. The flag belongs to the object, not to the connection, so
   // this happens once.
   if (mProjectionPending)
   {
      mProjectionPending = false;
      project();
   }
   const U32 result = Parent::packUpdate(connection, mask, stream);
   // No mask bit is tested: each update carries the transform, the flag and, with a hit, six
   // floats, point before normal. unpackUpdate must read them in just this order, or the rest of
   // the stream is misread.
   stream->writeAffineTransform(mObjectToWorld);
   if (stream->writeFlag(mProjected))
   {
      for (const Point3F* p : {&mHitPoint, &mHitNormal})
      {
         stream->write(p->x);
         stream->write(p->y);
         stream->write(p->z);
      }
   }
   return result;
}

void qfDecalProjector::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   MatrixF transform;
   const bool placed = fxReadAffineTransform(stream, &transform);
   const bool projected = stream->readFlag();
   Point3F point, normal;
   if (projected)
      for (Point3F* p : {&point, &normal})
      {
         stream->read(&p->x);
         stream->read(&p->y);
         stream->read(&p->z);
      }
   // The values were read into locals, so a bad transform, a spent stream or a NaN leaves this
   // class's earlier transform and hit as they were.
   if (!placed || !stream->isValid() || !isFinitePoint3(point) || !isFinitePoint3(normal))
   {
      NetConnection::setLastError(InvalidUpdate);
      return;
   }
   setTransform(transform);
   setRenderTransform(transform);
   mProjected = projected;
   mHitPoint = point;
   mHitNormal = normal;
   // Comes last because it reads the transform and the hit stored just above; it runs for each
   // accepted update, even one that repeats the same hit.
   placeDecal();
}

void qfDecalProjector::placeDecal()
{
   if (!mProjected || !mDecalData || !gFxDecalManager)
      return;
   Point3F up;
   getTransform().getColumn(0, &up);
   gFxDecalManager->addDecal(mHitPoint, up, mHitNormal, getScale(), mDecalData);
}

// ---- The editor's line --------------------------------------------------------------------------------

bool qfDecalProjector::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   // The state and traversal key mark a visit already made, so being asked again in the same
   // traversal adds no second image.
   if (!gMissionEditorActive || (mLastRenderState == state && mLastTraversalKey == traversalKey))
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (!state->isObjectRendered(this))
      return false;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   image->isTranslucent = true;
   image->sortType = SceneRenderImage::SortLast;
   state->insertRenderImage(image);
   return false;
}

void qfDecalProjector::renderObject(SceneState*, SceneRenderImage*)
{
   glBlendFunc(GL_ONE, GL_ZERO);
   glEnable(GL_DEPTH_TEST);
   glDisable(GL_TEXTURE_2D);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   dglMultMatrix(getRenderTransform());
   glColor3f(0.0f, 1.0f, 0.0f);
   glBegin(GL_LINES);
   glVertex3f(0.0f, 0.0f, 0.0f);
   // The line runs 10 units along local Z, the axis project casts along, and so shows the
   // direction but not the ray's full reach.
   glVertex3f(0.0f, 0.0f, 10.0f);
   glEnd();
   glPopMatrix();
}

ConsoleMethod(qfDecalProjector, isProjecting, bool, 2, 2)
{
   // On the server this is the outcome of the last ray, on a client that of the last accepted
   // update.
   return object->isProjecting();
}
